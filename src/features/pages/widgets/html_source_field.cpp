/*
 * Pairs an editable plain-text box with a read-only column of line numbers and keeps the two in
 * step. An edit raises the field's change signal, which first refreshes the numbers and the
 * gutter's width and then passes the change on to listeners. Scroll bar signals from both boxes
 * meet in one synchroniser, which compares each offset with the last one it recorded to tell which
 * side moved. Equal fonts, top insets and document margins are what make the same offset mean the
 * same line.
 */
#include "features/pages/widgets/html_source_field.h"

#include "features/pages/models/page_rules.h"
#include "i18n/locale_settings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// A text edit whose viewport can be inset, so the numbers and the source keep their spacing
// inside the box.
class InsetTextEdit final : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    using QTextEdit::setViewportMargins;
};

// Shared by both boxes, because a different font would give the gutter another line height. The
// style hint picks a fixed-width fallback where the named family does not exist.
QFont sourceFont() {
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    return font;
}
} // namespace

HtmlSourceField::HtmlSourceField(const Colors& colors, QWidget* parent)
    : QFrame(parent)
    , _gutter(new InsetTextEdit(this))
    , _field(new InsetTextEdit(this)) {
    // The style sheet selects by this name; a bare QFrame rule would also put the border on the
    // divider and the text edits, which are frames too.
    setObjectName(QStringLiteral("htmlSourceField"));
    QColor fill = colors.fill;
    fill.setAlphaF(0.08f);
    setStyleSheet(
        QStringLiteral("QFrame#htmlSourceField { border: 1px solid %1; border-radius: 8px; background: %2; }")
            .arg(colors.border.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    QColor dim = colors.text;
    dim.setAlphaF(0.5f);
    const QString editStyle =
        QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; }");
    _gutter->setReadOnly(true);
    _gutter->setFocusPolicy(Qt::NoFocus);
    _gutter->setLineWrapMode(QTextEdit::NoWrap);
    _gutter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _gutter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _gutter->setFont(sourceFont());
    _gutter->setStyleSheet(editStyle.arg(dim.name(QColor::HexArgb)));
    _gutter->setAttribute(Qt::WA_TransparentForMouseEvents);
    _gutter->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
    // The numbers start at the height of the first line of the source.
    _gutter->document()->setDocumentMargin(0);
    // The cast holds because the constructor builds both boxes as InsetTextEdit. The top and
    // bottom insets of 14 must equal the field's, or the numbers drift from their lines.
    static_cast<InsetTextEdit*>(_gutter)->setViewportMargins(8, 14, 8, 14);
    _gutter->setAccessibleName(t().htmlLineNumbers());
    row->addWidget(_gutter);

    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(colors.border.name(QColor::HexArgb)));
    row->addWidget(divider);

    _field->setAcceptRichText(false);
    _field->setLineWrapMode(QTextEdit::WidgetWidth);
    _field->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _field->setFont(sourceFont());
    _field->setTabChangesFocus(true);
    _field->setStyleSheet(editStyle.arg(colors.text.name(QColor::HexArgb)));
    _field->document()->setDocumentMargin(0);
    static_cast<InsetTextEdit*>(_field)->setViewportMargins(12, 14, 12, 14);
    row->addWidget(_field, 1);

    connect(_field, &QTextEdit::textChanged, this, [this] {
        _buildLineNumbers();
        Q_EMIT textChanged();
    });
    // The field's range is watched too, since a new layout can change how far it scrolls without
    // moving its value.
    connect(_field->verticalScrollBar(), &QScrollBar::valueChanged, this, &HtmlSourceField::_syncScroll);
    connect(_gutter->verticalScrollBar(), &QScrollBar::valueChanged, this, &HtmlSourceField::_syncScroll);
    connect(_field->verticalScrollBar(), &QScrollBar::rangeChanged, this, &HtmlSourceField::_syncScroll);
    _buildLineNumbers();
}

QString HtmlSourceField::text() const {
    return _field->toPlainText();
}

// setPlainText also clears the undo history; replaceText is the way to keep it.
void HtmlSourceField::setText(const QString& text) {
    _field->setPlainText(text);
}

void HtmlSourceField::replaceText(const QString& text) {
    QTextCursor cursor(_field->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The edit ran on a separate cursor, so the widget's own one is set afterwards, which brings
    // the start of the new text into view.
    cursor.movePosition(QTextCursor::Start);
    _field->setTextCursor(cursor);
}

int HtmlSourceField::gutterWidth() const {
    return PageRules::_getLineNumberWidth(text());
}

void HtmlSourceField::_buildLineNumbers() {
    const QString source = text();
    // Set before the early return, so the width follows the text even when the line count stays
    // the same.
    _gutter->setFixedWidth(PageRules::_getLineNumberWidth(source));
    const int lines = PageRules::_gutterLineCount(source);
    if (lines == _shownLines)
        return;
    _shownLines = lines;
    QStringList numbers;
    numbers.reserve(lines);
    for (int i = 1; i <= lines; ++i)
        numbers << QString::number(i);
    _gutter->setPlainText(numbers.join(QLatin1Char('\n')));
    _syncScroll();
}

// Example: the field moves from 0 to 40 while the gutter is at 0. 40 differs from the recorded 0,
// so it is stored and the gutter is set to 40. That raises this slot again, which finds equal
// offsets and stops, so the two signals cannot chase each other. The field is tested first and
// therefore wins when both have moved.
void HtmlSourceField::_syncScroll() {
    QScrollBar* fieldBar = _field->verticalScrollBar();
    QScrollBar* gutterBar = _gutter->verticalScrollBar();
    const bool laidOut = _field->isVisible() && _gutter->isVisible();
    const qreal e = laidOut ? fieldBar->value() : 0;
    const qreal g = laidOut ? gutterBar->value() : 0;
    if (qAbs(e - g) <= 0.5 || !laidOut)
        return;
    if (e != _lastEditorOffset) {
        _lastEditorOffset = e;
        gutterBar->setValue(int(qBound<qreal>(0, e, gutterBar->maximum())));
        return;
    }
    if (g != _lastGutterOffset) {
        _lastGutterOffset = g;
        fieldBar->setValue(int(qBound<qreal>(0, g, fieldBar->maximum())));
    }
}

void HtmlSourceField::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Enabling the widget makes the field writable again, even if it had been set read-only
    // through editor().
    if (event->type() == QEvent::EnabledChange)
        _field->setReadOnly(!isEnabled());
}
