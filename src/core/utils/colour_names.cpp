#include "core/utils/colour_names.h"

namespace {
// A hue of the warm side, from red to yellow, where dark and greyish shades are brown.
ColourName warmName(int hue, double lightness, double saturation) {
    if (hue < 10 || hue >= 345)
        return lightness > 0.75 ? ColourName::Pink : ColourName::Red;
    if (hue < 42 && (lightness < 0.4 || saturation < 0.35))
        return ColourName::Brown;
    if (hue < 25) {
        // A pale red-orange is a pink nearer red, a peach nearer orange.
        if (lightness > 0.75)
            return hue < 15 ? ColourName::Pink : ColourName::Orange;
        return ColourName::DeepOrange;
    }
    if (hue < 42)
        return ColourName::Orange;
    if (lightness < 0.3)
        return ColourName::Brown;
    // A pale amber is the cream of a yellow paper.
    if (hue < 50)
        return lightness > 0.75 ? ColourName::Yellow : ColourName::Amber;
    return ColourName::Yellow;
}
} // namespace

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
    const int hue = hsl.hslHue();
    if (saturation < 0.2 || hue < 0) {
        if (lightness > 0.85)
            return ColourName::White;
        // Slate: a grey with a little blue left in it.
        const bool bluish = hue >= 180 && hue < 260 && saturation >= 0.1;
        return bluish && lightness >= 0.2 ? ColourName::BlueGrey : ColourName::Grey;
    }
    if (hue < 62 || hue >= 345)
        return warmName(hue, lightness, saturation);
    if (hue < 78) {
        if (lightness < 0.3)
            return hue < 70 ? ColourName::Brown : ColourName::Green;
        return ColourName::Lime;
    }
    if (hue < 105)
        return lightness < 0.4 ? ColourName::Green : ColourName::LightGreen;
    if (hue < 160)
        return ColourName::Green;
    if (hue < 180)
        return ColourName::Teal;
    if (hue < 195)
        return lightness < 0.3 ? ColourName::Teal : ColourName::Cyan;
    if (hue < 204)
        return lightness < 0.35 ? ColourName::Blue : ColourName::LightBlue;
    if (hue < 228)
        return ColourName::Blue;
    // A pale indigo or violet is lavender, a purple.
    if (hue < 250)
        return lightness < 0.7 ? ColourName::Indigo : ColourName::Purple;
    if (hue < 272)
        return lightness < 0.7 ? ColourName::DeepPurple : ColourName::Purple;
    if (hue < 300)
        return ColourName::Purple;
    return ColourName::Pink;
}
