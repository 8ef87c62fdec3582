/*
 * Looks up a palette by id with a linear scan and returns a copy; the first match wins, and the
 * emptiness check must precede first().
 */
#include "core/utils/palette_helper.h"

ThemePalette safeGetPalette(const QList<ThemePalette>& palettes, const QString& id) {
    return safeGetPalette(palettes, id, BuiltInPalettes::indigoShort());
}

ThemePalette safeGetPalette(const QList<ThemePalette>& palettes, const QString& id,
                            const ThemePalette& whenEmpty) {
    if (palettes.isEmpty())
        return whenEmpty;
    for (const ThemePalette& p : palettes) {
        if (p.id == id)
            return p;
    }
    return palettes.first();
}
