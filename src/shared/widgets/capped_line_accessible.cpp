/*
 * Lets a screen reader read and edit a line edit while holding what it writes to a length cap.
 * follow() stores the cap as a property on the input and registers one factory with Qt; that
 * factory builds a CappedLine for a line edit carrying the property and returns null for other
 * objects. Inserting, deleting, replacing and setting the value all end in replaceText(), which
 * cuts the new text, sets it and tells the user about a cut. The input's echo mode decides whether
 * reading gives out the real characters.
 */
#include "shared/widgets/capped_line_accessible.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace {
// The cap of an input followed here, kept on the input itself.
constexpr const char* kCapProperty = "_tolvane_accessible_cap";

class CappedLine final : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    CappedLine(QLineEdit* input, qsizetype cap)
        : QAccessibleWidget(input, QAccessible::EditableText)
        , _cap(cap) {}

    // Each text interface is a base of its own at its own address. The caller gets a bare void
    // pointer, so the cast to the right base has to happen here.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // Outside Normal echo the value is what the input displays: mask characters in Password
        // mode, nothing in NoEcho.
        if (kind == QAccessible::Value)
            return input()->echoMode() == QLineEdit::Normal ? input()->text() : input()->displayText();
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = input()->placeholderText();
        return text;
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        // validate() takes its text by reference and may rewrite it, so it works on a copy and the
        // rewritten copy is what goes in. Intermediate input is refused just as invalid input is.
        QString checked = text;
        int at = 0;
        if (input()->validator() && input()->validator()->validate(checked, at) != QValidator::Acceptable)
            return;
        replaceText(0, characterCount(), checked);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (input()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        s.selectableText = true;
        if (input()->echoMode() != QLineEdit::Normal)
            s.passwordEdit = true;
        return s;
    }

    // --- the text ---
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !input()->hasSelectedText())
            return;
        *start = input()->selectionStart();
        *end = input()->selectionEnd();
    }
    int selectionCount() const override { return input()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            input()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // The interface gives an end offset where the line edit wants a length: 2 to 5 becomes
        // start 2, length 3.
        if (index == 0)
            input()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return input()->cursorPosition(); }
    void setCursorPosition(int position) override { input()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        if (start > end || input()->echoMode() != QLineEdit::Normal)
            return QString();
        return input()->text().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        if (hidden(start, end))
            return QString();
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        if (hidden(start, end))
            return QString();
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        if (hidden(start, end))
            return QString();
        return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    }
    int characterCount() const override { return int(input()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString shown = input()->displayText();
        // The offset is checked against the displayed text, so with NoEcho, which displays
        // nothing, each offset gets an empty rectangle.
        if (offset < 0 || offset >= shown.size())
            return QRect();
        // Measured from where the cursor stands, as the input lays its text out.
        const QFontMetrics metrics(input()->font());
        const QRect cursor = input()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int position = input()->cursorPosition();
        // With the cursor at 3, offset 5 lies to its right by the width of characters 3 and 4, and
        // offset 1 to its left by the width of characters 1 and 2.
        const int x = cursor.center().x() +
                      (offset >= position ? metrics.horizontalAdvance(shown.mid(position, offset - position))
                                          : -metrics.horizontalAdvance(shown.mid(offset, position - offset)));
        const QRect box(x, cursor.top(), metrics.horizontalAdvance(shown.at(offset)), cursor.height());
        return QRect(input()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return input()->cursorPositionAt(input()->mapFromGlobal(point));
    }
    // A line edit keeps its cursor in view, so moving the cursor scrolls the text; the end of the
    // range is not used.
    void scrollToSubstring(int start, int) override { input()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

    // --- the editable text: held at the cap ---
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // The room for new text is what the cap leaves once the replaced range is gone. With a cap of
    // 10 and 8 characters present, inserting 5 lets 2 in. With 14 already present, replacing 4 of
    // them lets 4 in, so the length stays at 14.
    void replaceText(int start, int end, const QString& text) override {
        QLineEdit* line = input();
        if (line->isReadOnly())
            return;
        QString now = line->text();
        // The start is bounded first because it is the lower bound for the end. In a text of 8, a
        // reversed range of 6 to 2 becomes 6 to 6, a plain insertion.
        start = qBound(0, start, int(now.size()));
        end = qBound(start, end, int(now.size()));
        // A longer text the program filled in may be shortened, never lengthened.
        const qsizetype room = qMax(_cap, now.size()) - (now.size() - (end - start));
        QString in = text;
        const bool cut = in.size() > room;
        if (cut) {
            in.truncate(qMax<qsizetype>(0, room));
            // A cut between the two halves of a surrogate pair would leave half a character at the
            // end, so that half goes too.
            if (!in.isEmpty() && in.back().isHighSurrogate())
                in.chop(1);
        }
        now.replace(start, end - start, in);
        // setText() clears the modified flag and moves the cursor to the end, so both are put
        // right after it.
        line->setText(now);
        // The user's own text, as typed or pasted.
        line->setModified(true);
        line->setCursorPosition(int(start + in.size()));
        if (cut)
            EditorSupport::showMessage(line, t().fieldTooLong(qint64(_cap)));
    }

private:
    QLineEdit* input() const { return static_cast<QLineEdit*>(object()); }

    // A password's characters are not read out, one at a time or otherwise.
    bool hidden(int* start, int* end) const {
        // The offsets are written only when the text is withheld, with -1 for no range; otherwise
        // the base class's method fills them in.
        if (input()->echoMode() == QLineEdit::Normal)
            return false;
        *start = *end = -1;
        return true;
    }

    // Counted as QString counts its size, in UTF-16 units: a character stored as a surrogate pair
    // takes two.
    qsizetype _cap;
};

QAccessibleInterface* cappedLines(const QString&, QObject* object) {
    auto* input = qobject_cast<QLineEdit*>(object);
    if (!input)
        return nullptr;
    // An input that was not given to follow() has no such property. Null then leaves it to Qt's
    // other factories.
    const QVariant cap = input->property(kCapProperty);
    return cap.isValid() ? new CappedLine(input, cap.value<qsizetype>()) : nullptr;
}
} // namespace

namespace CappedLineAccessible {

// The static's initializer runs once, so further inputs add no second factory. CappedLine copies
// the cap when it is built, so a later call with another cap does not reach an interface that
// already exists.
void follow(QLineEdit* input, qsizetype cap) {
    static const bool installed = [] {
        QAccessible::installFactory(cappedLines);
        return true;
    }();
    Q_UNUSED(installed);
    input->setProperty(kCapProperty, QVariant::fromValue(cap));
}

} // namespace CappedLineAccessible
