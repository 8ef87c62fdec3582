#include "shared/widgets/themed_text_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

ThemedTextField::ThemedTextField(const QString& label, const QColor& backgroundColor,
                                 const QColor& focusedBackgroundColor, const QColor& textColor,
                                 std::optional<QFont> style, int maxLines, bool obscureText, QWidget* suffix,
                                 QWidget* parent)
    : ThemedInputBox(label, backgroundColor, focusedBackgroundColor, textColor, parent)
    , m_suffix(suffix)
    , m_style(std::move(style))
    , m_obscure(obscureText) {
    if (maxLines <= 1) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        // One height for every single-line field, whether or not it carries a suffix button.
        m_line->setFixedHeight(kSingleLineHeight);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString& t) {
            refreshLabel();
            Q_EMIT textChanged(t);
        });
        setInput(m_line);
    } else {
        m_multi = new QPlainTextEdit(this);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setTabChangesFocus(true);
        const QFontMetrics metrics(m_style.value_or(m_multi->font()));
        m_multi->setFixedHeight(metrics.lineSpacing() * maxLines + 12);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            refreshLabel();
            Q_EMIT textChanged(m_multi->toPlainText());
        });
        setInput(m_multi);
    }
    if (m_suffix) {
        if (m_line)
            m_suffix->setMaximumHeight(kSingleLineHeight);
        inputRow()->addWidget(m_suffix, 0, Qt::AlignVCenter);
    }
    styleEditor();
}

QString ThemedTextField::text() const {
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void ThemedTextField::setText(const QString& text) {
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void ThemedTextField::setObscureText(bool obscure) {
    m_obscure = obscure;
    styleEditor();
}

bool ThemedTextField::labelFloats() const {
    return !text().isEmpty();
}

void ThemedTextField::colorsChanged() {
    if (m_line || m_multi)
        styleEditor();
}

void ThemedTextField::styleEditor() {
    QWidget* editor = m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_multi);
    if (m_style)
        editor->setFont(*m_style);
    const QString type = m_line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
    // 8226 is the bullet "•" shown for each hidden character.
    editor->setStyleSheet(
        QStringLiteral("%1 { background: transparent; border: none; color: %2; "
                       "selection-background-color: %3; lineedit-password-character: 8226; }")
            .arg(type, cssColor(textColor()), cssColor(withOpacity(textColor(), 0.3))));
    QPalette p = editor->palette();
    p.setColor(QPalette::PlaceholderText, withOpacity(textColor(), 0.7));
    p.setColor(QPalette::Text, textColor());
    editor->setPalette(p);
    if (m_line)
        m_line->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
    refreshLabel();
}

void ThemedTextField::labelPlaced(bool floating) {
    // While the label floats above the input the placeholder would repeat it under it.
    const QString placeholder = floating ? QString() : label();
    if (m_line)
        m_line->setPlaceholderText(placeholder);
    else if (m_multi)
        m_multi->setPlaceholderText(placeholder);
}
