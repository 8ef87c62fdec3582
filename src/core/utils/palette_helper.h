#pragma once

#include "core/providers/theme_palette.h"

// The palette a view draws with: the one of that id, else the first of the list; with no list
// at all, the built-in palette in its short form (or the given stand-in). Never fails.
ThemePalette safeGetPalette(const QList<ThemePalette>& palettes, const QString& id);
ThemePalette safeGetPalette(const QList<ThemePalette>& palettes, const QString& id,
                            const ThemePalette& whenEmpty);
