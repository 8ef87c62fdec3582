#pragma once

#include "core/providers/registry.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QLineEdit;
class HsvColorPicker;

// One preset colour of the dialog: a circle, ringed in the accent colour while selected.
class PresetDot final : public QAbstractButton {
    Q_OBJECT

public:
    PresetDot(const QColor& color, const QColor& accentColor, QWidget* parent = nullptr);
    QColor color() const { return _color; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override { return QSize(34, 34); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    QColor _accent;
    bool _selected = false;
};

// The body of the ProColorPicker dialog: presets, an HSV picker and a hexadecimal field, all
// following one colour being chosen (tempColor).
class ColorPickerDialogContent final : public QWidget {
    Q_OBJECT

public:
    ColorPickerDialogContent(const QColor& initialColor, const QColor& textColor, const QColor& accentColor,
                             const QColor& borderColor, bool isDark, const QList<QColor>& presets,
                             std::function<void(const QColor&)> onApply, std::function<void()> onCancel,
                             QWidget* parent = nullptr);

    QColor tempColor() const { return _tempColor; }
    QLineEdit* hexController() const { return _hex; }
    HsvColorPicker* picker() const { return _picker; }
    QList<PresetDot*> presetDots() const { return _dots; }

    void _updateColorFromPicker(const QColor& color);
    void _onHexTextChanged();
    static std::optional<QColor> _parseHex(const QString& text);
    static QString _colorToHex(const QColor& color);

Q_SIGNALS:
    // Every time tempColor is set.
    void tempColorChanged(const QColor& color);

private:
    void setTempColor(const QColor& color);

    QColor _tempColor;
    QColor _accent;
    QLineEdit* _hex;
    HsvColorPicker* _picker;
    QWidget* _headerDot;
    QList<PresetDot*> _dots;
    bool _isUpdatingHex = false;
};

// A round colour swatch with an edit mark, coloured for the current palette; a tap opens the
// palette-coloured colour dialog and reports the chosen colour through onColorChanged.
class ProColorPicker final : public QAbstractButton {
    Q_OBJECT

public:
    ProColorPicker(Registry& registry, const QColor& color, std::function<void(const QColor&)> onColorChanged,
                   qreal size = 32, QWidget* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;

    QDialog* _showColorPickerDialog();
    static QList<QColor> _generateColorPalette();
    // A colour the toolkit's brightness estimate calls dark.
    static bool isDarkColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool surfaceIsDark() const;

    Registry& _registry;
    QColor _color;
    std::function<void(const QColor&)> _onColorChanged;
    qreal _size;
    QString _generalName;
};
