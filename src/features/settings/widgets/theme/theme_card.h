#pragma once

#include "core/providers/theme_palette.h"
#include "shared/widgets/settings_ui.h"

class Registry;
class ThemedSvgIcon;

// One palette to choose: its name, a mark when it is the current one, and five swatches of its
// primary tones. A custom palette carries a star and the long-press hint.
class ThemeCard final : public RoundedPanel {
    Q_OBJECT

public:
    struct Colors {
        QColor panel;
        QColor text;
        QColor success;
    };
    ThemeCard(Registry& registry, const ThemePalette& palette, bool isSelected, std::function<void()> onTap,
              std::function<void()> onLongPress, const Colors& colors, QWidget* parent = nullptr);

    const ThemePalette& palette() const { return _palette; }
    bool isSelected() const { return _selected; }
    ThemedSvgIcon* mark() const { return _mark; }

private:
    ThemePalette _palette;
    bool _selected;
    ThemedSvgIcon* _mark;
};

// The five tones of a palette as swatches; a missing token shows the given colour.
class PaletteSwatches final : public QWidget {
    Q_OBJECT

public:
    PaletteSwatches(QList<QColor> colors, int height, QWidget* parent = nullptr);
    void setColors(QList<QColor> colors);
    QSize sizeHint() const override { return QSize(120, _height); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> _colors;
    int _height;
};

// "color-primary-700" down to "color-primary-100".
const QStringList& primaryToneTokens();
