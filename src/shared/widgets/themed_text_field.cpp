#include "shared/widgets/themed_text_field.h"

#include "core/utils/color_utils.h"
#include "shared/widgets/field_ink.h"
#include "shared/widgets/input_cap.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// How strongly the selection's tint (the field's text colour) lies on the box.
constexpr double kFieldSelectionOpacity = 0.3;
} // namespace

ThemedTextField::ThemedTextField(const QString& label, const QColor& backgroundColor,
                                 const QColor& focusedBackgroundColor, const QColor& textColor,
                                 std::optional<QFont> style, int maxLines, bool obscureText, QWidget* suffix,
                                 QWidget* parent)
    : ThemedInputBox(label, backgroundColor, focusedBackgroundColor, textColor, parent)
    , _suffix(suffix)
    , _style(std::move(style))
    , _obscure(obscureText) {
    if (maxLines <= 1) {
        _line = new QLineEdit(this);
        _line->setFrame(false);
        // One height for every single-line field, whether or not it carries a suffix button.
        _line->setFixedHeight(kSingleLineHeight);
        connect(_line, &QLineEdit::textChanged, this, [this](const QString& t) {
            refreshLabel();
            Q_EMIT textChanged(t);
        });
        setInput(_line);
    } else {
        _multi = new QPlainTextEdit(this);
        _multi->setFrameShape(QFrame::NoFrame);
        _multi->setTabChangesFocus(true);
        const QFontMetrics metrics(_style.value_or(_multi->font()));
        _multi->setFixedHeight(metrics.lineSpacing() * maxLines + 12);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            refreshLabel();
            Q_EMIT textChanged(_multi->toPlainText());
        });
        setInput(_multi);
    }
    if (_suffix) {
        if (_line)
            _suffix->setMaximumHeight(kSingleLineHeight);
        inputRow()->addWidget(_suffix, 0, Qt::AlignVCenter);
    }
    styleEditor();
}

QString ThemedTextField::text() const {
    return _line ? _line->text() : _multi->toPlainText();
}

void ThemedTextField::setText(const QString& text) {
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
}

void ThemedTextField::limitTo(qsizetype cap) {
    if (_line)
        InputCap::limit(_line, cap);
    else
        InputCap::limit(_multi, cap);
}

void ThemedTextField::setObscureText(bool obscure) {
    _obscure = obscure;
    styleEditor();
}

bool ThemedTextField::labelFloats() const {
    return !text().isEmpty();
}

void ThemedTextField::colorsChanged() {
    if (_line || _multi)
        styleEditor();
}

void ThemedTextField::styleEditor() {
    QWidget* editor = _line ? static_cast<QWidget*>(_line) : static_cast<QWidget*>(_multi);
    if (_style)
        editor->setFont(*_style);
    const QString type = _line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
    // Selected text (a refused sign-in selects the field's text for typing over) keeps the
    // field's ink; the selection's tint under it softens as far as that ink needs to read.
    const QColor ink = readableOn(grounds(), textColor());
    QColor selection = textColor();
    for (const QColor& ground : grounds())
        selection = fillUnderLines(ground, ink, selection, kFieldSelectionOpacity, 4.5);
    // 8226 is the bullet "•" shown for each hidden character.
    editor->setStyleSheet(
        QStringLiteral("%1 { background: transparent; border: none; selection-color: %2; "
                       "selection-background-color: %3; lineedit-password-character: 8226; }")
            .arg(type, cssColor(ink), cssColor(withOpacity(selection, kFieldSelectionOpacity))));
    // The text and the hint (the empty field's only label) read on the box, resting or focused.
    setFieldInk(editor, grounds(), textColor(), withOpacity(textColor(), 0.7));
    if (_line)
        _line->setEchoMode(_obscure ? QLineEdit::Password : QLineEdit::Normal);
    refreshLabel();
}

void ThemedTextField::labelPlaced(bool floating) {
    // While the label floats above the input the placeholder would repeat it under it.
    const QString placeholder = floating ? QString() : label();
    if (_line)
        _line->setPlaceholderText(placeholder);
    else if (_multi)
        _multi->setPlaceholderText(placeholder);
}
