#pragma once

#include "core/providers/theme_palette.h"
#include "core/utils/material_scheme.h"

#include <QPalette>
#include <QString>
#include <optional>

// The toolkit theme of the whole application, made from one palette: the Material scheme grown
// from the palette's deepest colour (with the palette's own colours in the main roles), the Qt
// palette every plain widget draws with, and one application style sheet.
struct ThemeData {
    ColorScheme colorScheme;
    std::optional<QColor> scaffoldBackground;
    std::optional<QColor> appBarBackground;
    QColor appBarForeground;
    std::optional<QColor> bottomNavBackground;
    std::optional<QColor> bottomNavSelected;
    QColor bottomNavUnselected;
    QPalette palette;
    QString styleSheet;

    static ThemeData fromColors(const PaletteColors& colors);
    friend bool operator==(const ThemeData& a, const ThemeData& b) {
        return a.colorScheme == b.colorScheme && a.styleSheet == b.styleSheet && a.palette == b.palette;
    }
};
