#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

class QDialog;

// A square colour swatch with a pipette mark; a tap opens a plain dialog with an HSV picker and
// reports the chosen colour (nothing when cancelled).
class ColorPickerButton final : public QAbstractButton {
    Q_OBJECT

public:
    ColorPickerButton(const QColor& color, std::function<void(const QColor&)> onColorChanged, qreal size = 48,
                      QWidget* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;

    // Opens the picker dialog (non-blocking); returns it so callers and tests can follow it.
    QDialog* _openPicker();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    std::function<void(const QColor&)> _onColorChanged;
    qreal _size;
};
