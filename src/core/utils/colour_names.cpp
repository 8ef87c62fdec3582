#include "core/utils/colour_names.h"

ColourName nearestColourName(const QColor& colour) {
    const QColor hsl = colour.toHsl();
    const double lightness = hsl.lightnessF();
    const double saturation = hsl.hslSaturationF();
    // Near the ends of lightness, and without much colour, a hue is no longer seen.
    if (lightness < 0.12)
        return ColourName::Black;
    // A pale tint still reads as its hue ("pale yellow" paper); only the palest is white.
    if (lightness > 0.98)
        return ColourName::White;
    if (saturation < 0.2 || hsl.hslHue() < 0)
        return lightness > 0.85 ? ColourName::White : ColourName::Grey;
    const int hue = hsl.hslHue();
    if (hue < 15 || hue >= 345)
        return lightness > 0.75 ? ColourName::Pink : ColourName::Red;
    if (hue < 45)
        return lightness < 0.4 || saturation < 0.35 ? ColourName::Brown : ColourName::Orange;
    if (hue < 70)
        return lightness < 0.3 ? ColourName::Brown : ColourName::Yellow;
    if (hue < 160)
        return ColourName::Green;
    if (hue < 195)
        return ColourName::Teal;
    if (hue < 228)
        return ColourName::Blue;
    if (hue < 265)
        return lightness < 0.7 ? ColourName::Indigo : ColourName::Purple;
    if (hue < 300)
        return ColourName::Purple;
    return ColourName::Pink;
}
