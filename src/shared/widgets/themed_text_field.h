#pragma once

#include "shared/widgets/themed_input_box.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

// A text input in a themed box. The caller passes the colours from its palette; the text lives
// in the field (read it with text(), follow it with textChanged).
class ThemedTextField final : public ThemedInputBox {
    Q_OBJECT

public:
    ThemedTextField(const QString& label, const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                    const QColor& textColor, std::optional<QFont> style = std::nullopt, int maxLines = 1,
                    bool obscureText = false, QWidget* suffix = nullptr, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setObscureText(bool obscure);
    // Holds what the user types or pastes at `cap` characters, and says so (InputCap).
    void limitTo(qsizetype cap);
    bool obscureText() const { return _obscure; }
    // The single-line editor (null for a multi-line field) and the multi-line one.
    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* textEdit() const { return _multi; }
    QWidget* suffix() const { return _suffix; }

    // The height of a single-line input, suffix button included.
    static constexpr int kSingleLineHeight = 32;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool labelFloats() const override;
    void labelPlaced(bool floating) override;
    void colorsChanged() override;

private:
    void styleEditor();

    QLineEdit* _line = nullptr;
    QPlainTextEdit* _multi = nullptr;
    QWidget* _suffix;
    std::optional<QFont> _style;
    bool _obscure;
};
