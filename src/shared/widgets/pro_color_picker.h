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
    QColor color() const { return m_color; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(34, 34); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_accent;
    bool m_selected = false;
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

    QColor tempColor() const { return m_tempColor; }
    QLineEdit* hexController() const { return m_hex; }
    HsvColorPicker* picker() const { return m_picker; }
    QList<PresetDot*> presetDots() const { return m_dots; }

    void _updateColorFromPicker(const QColor& color);
    void _onHexTextChanged();
    static std::optional<QColor> _parseHex(const QString& text);
    static QString _colorToHex(const QColor& color);

Q_SIGNALS:
    // Every time tempColor is set.
    void tempColorChanged(const QColor& color);

private:
    void setTempColor(const QColor& color);

    QColor m_tempColor;
    QColor m_accent;
    QLineEdit* m_hex;
    HsvColorPicker* m_picker;
    QWidget* m_headerDot;
    QList<PresetDot*> m_dots;
    bool _isUpdatingHex = false;
};

// A round colour swatch with an edit mark, coloured for the current palette; a tap opens the
// palette-coloured colour dialog and reports the chosen colour through onColorChanged.
class ProColorPicker final : public QAbstractButton {
    Q_OBJECT

public:
    ProColorPicker(Registry& registry, const QColor& color, std::function<void(const QColor&)> onColorChanged,
                   qreal size = 32, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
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

    Registry& m_registry;
    QColor m_color;
    std::function<void(const QColor&)> m_onColorChanged;
    qreal m_size;
    QString m_generalName;
};
