#include "shared/widgets/input_cap.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/capped_line_accessible.h"
#include "shared/widgets/editor_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

void tellCap(QWidget* input, qsizetype cap) {
    EditorSupport::showMessage(input, t().fieldTooLong(qint64(cap)));
}

// A single-line input. A text set by the program resets the input's "modified" state; one typed
// or pasted sets it, and only that is held at the cap.
class LineCap final : public QObject {
public:
    LineCap(QLineEdit* input, qsizetype cap)
        : QObject(input)
        , _input(input)
        , _cap(cap)
        , _length(input->text().size()) {
        connect(input, &QLineEdit::textChanged, this, &LineCap::changed);
    }

private:
    void changed(const QString& text) {
        if (_trimming)
            return;
        const qsizetype allowed = qMax(_cap, _length);
        if (text.size() <= allowed || !_input->isModified()) {
            _length = text.size();
            return;
        }
        // What went in last ends at the cursor: its end beyond the cap is dropped.
        const qsizetype excess = text.size() - allowed;
        const qsizetype end = qBound(excess, qsizetype(_input->cursorPosition()), text.size());
        QString kept = text;
        kept.remove(end - excess, excess);
        // Set again, the text is told once more to those who follow the input.
        _trimming = true;
        _input->setText(kept);
        _input->setModified(true);
        _input->setCursorPosition(int(end - excess));
        _trimming = false;
        _length = kept.size();
        tellCap(_input, _cap);
    }

    QLineEdit* _input;
    qsizetype _cap;
    qsizetype _length;
    bool _trimming = false;
};

// A multi-line input (plain or rich). A text set by the program clears the input's undo history; one typed or
// pasted adds to it, and only that is held at the cap.
template <typename Input> class TextCap final : public QObject {
public:
    TextCap(Input* input, qsizetype cap)
        : QObject(input)
        , _input(input)
        , _cap(cap)
        , _length(length()) {
        connect(input->document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { _changeEnd = position + added; });
        connect(input, &Input::textChanged, this, &TextCap::changed);
    }

private:
    qsizetype length() const { return qMax(0, _input->document()->characterCount() - 1); }

    void changed() {
        if (_trimming)
            return;
        const qsizetype now = length();
        const qsizetype allowed = qMax(_cap, _length);
        if (now <= allowed || !_input->document()->isUndoAvailable()) {
            _length = now;
            return;
        }
        const qsizetype excess = now - allowed;
        const qsizetype end = qBound(excess, _changeEnd, now);
        QTextCursor cut(_input->document());
        cut.setPosition(int(end - excess));
        cut.setPosition(int(end), QTextCursor::KeepAnchor);
        // The cut is a change of its own: those who follow the input read the text as it stays.
        _trimming = true;
        cut.removeSelectedText();
        _trimming = false;
        _input->setTextCursor(cut);
        _length = length();
        tellCap(_input, _cap);
    }

    Input* _input;
    qsizetype _cap;
    qsizetype _length;
    qsizetype _changeEnd = 0;
    bool _trimming = false;
};

} // namespace

namespace InputCap {

void limit(QLineEdit* input, qsizetype cap) {
    new LineCap(input, cap);
    CappedLineAccessible::follow(input, cap);
}

void limit(QPlainTextEdit* input, qsizetype cap) {
    new TextCap<QPlainTextEdit>(input, cap);
}

void limit(QTextEdit* input, qsizetype cap) {
    new TextCap<QTextEdit>(input, cap);
}

} // namespace InputCap
