#pragma once

#include "core/utils/ordered_map.h"

#include <QColor>
#include <QList>
#include <QString>

// Token name ("color-primary-500") to colour, in the order the palette lists them. A token that
// a palette lacks is absent; every reader brings its own fallback.
using PaletteColors = OrderedMap<QColor>;
// Token name to "#rrggbb" text: what recolours SVG icons.
using PaletteHex = OrderedMap<QString>;

struct ThemePalette {
    QString id;
    QString name;
    PaletteColors colors;
    bool isCustom = false;

    QColor color(const QString& token, const QColor& fallback) const { return colors.value(token, fallback); }
    friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

namespace BuiltInPalettes {
// "indigo", compiled in. The full form (18 tokens) drives the token map and the toolkit theme;
// the short form (16, without the two secondary text tokens) is what views see before any
// palette list exists.
ThemePalette indigoFull();
ThemePalette indigoShort();
// The smaller stand-in some editors use in place of the short form.
ThemePalette dovizedi();
} // namespace BuiltInPalettes

// The hex map of a palette: every token as "#rrggbb", alpha dropped.
PaletteHex paletteHex(const PaletteColors& colors);

// The palette with its text tokens made readable on its page, panel and surface colours and on
// panels tinted a little from them: body text at least 4.5:1, muted text 3:1. A text colour that does not
// read there (a custom theme marked dark whose text was picked for a light page) is derived from
// the grounds, standing as clear of them as the shipped palettes' texts do, so that the softer
// forms views make of it read too. Softer text tokens the palette lacks come from its text colour.
// Tokens that already read stay as they are.
PaletteColors withReadableText(PaletteColors colors);
