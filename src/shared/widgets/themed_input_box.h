#pragma once

#include "core/utils/color_utils.h"

#include <QColor>
#include <QFrame>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

// The rounded box shared by the themed text field and dropdown: its colour follows the keyboard
// focus of the input inside, with a thin border in the text colour and a floating label above
// the input.
class ThemedInputBox : public QFrame {
    Q_OBJECT

public:
    ThemedInputBox(const QString& label, const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                   const QColor& textColor, QWidget* parent = nullptr);

    void setColors(const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                   const QColor& textColor);
    void setLabel(const QString& label);
    QString label() const { return _label; }
    bool isFocused() const { return _focused; }
    QColor currentBackground() const { return _focused ? _focusedBackground : _background; }
    // The box's colour as it shows, resting and focused (a see-through box over the window's
    // colour under it): what its texts are read on.
    QList<QColor> grounds() const;
    QColor textColor() const { return _text; }
    QColor backgroundColor() const { return _background; }

protected:
    // Puts the input in the box and follows its focus.
    void setInput(QWidget* input);
    QHBoxLayout* inputRow() const { return _row; }
    // Whether the label floats above the input (else the input shows it as its placeholder).
    virtual bool labelFloats() const { return true; }
    // Told where the label is after every change: above the input (floating), or not shown
    // there, in which case the input may show it as its placeholder. Never both at once.
    virtual void labelPlaced(bool floating) { Q_UNUSED(floating); }
    void applyLabelColour();
    virtual void colorsChanged() {}
    void refreshLabel();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString _label;
    QColor _background;
    QColor _focusedBackground;
    QColor _text;
    bool _focused = false;
    QLabel* _floating;
    QHBoxLayout* _row;
    QWidget* _input = nullptr;
};
