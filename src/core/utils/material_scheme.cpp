/*
 * Builds a light colour scheme from one seed colour by way of CIELAB, and measures luminance and
 * contrast. The seed goes from sRGB through linear light and XYZ to Lab, where its hue angle is
 * read. Each palette pairs a hue with a chroma, and tone() takes that polar form back to sRGB at a
 * given lightness. Only the seed's hue reaches the scheme; its own chroma and lightness are
 * dropped.
 */
#include "core/utils/material_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// sRGB <-> CIELAB (D65).
double linearise(double c) {
    // A straight line near black and a power curve above it; the pieces meet at 0.04045 / 12.92,
    // about 0.0031308, which is where delinearise() switches.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double delinearise(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
// The white point in XYZ. Dividing by it gives white 1 on each axis, so white lands on L* 100 with
// a and b near 0.
constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;
double labF(double t) {
    // e is (6/29)^3, about 0.008856. Below it a line replaces the cube root, whose slope grows
    // without bound towards 0.
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}
double labFInv(double f) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double f3 = f * f * f;
    return f3 > e ? f3 : (116.0 * f - 16.0) / k;
}

struct Lab {
    double l, a, b;
};

Lab toLab(const QColor& color) {
    const QColor c = color.toRgb();
    const double r = linearise(c.redF()), g = linearise(c.greenF()), b = linearise(c.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / Xn), fy = labF(y / Yn), fz = labF(z / Zn);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; false when it lies outside the gamut.
bool fromLab(const Lab& lab, double rgb[3]) {
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0, fz = fy - lab.b / 200.0;
    const double x = labFInv(fx) * Xn, y = labFInv(fy) * Yn, z = labFInv(fz) * Zn;
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    // The tolerance absorbs rounding in the matrices, so a colour on the very edge of the gamut is
    // not sent to the chroma search. rgb is filled in either case.
    constexpr double eps = 1e-7;
    return std::all_of(rgb, rgb + 3, [](double v) { return v >= -eps && v <= 1.0 + eps; });
}

// The inner clamp removes the slight overshoot that fromLab() tolerates before the transfer curve
// is applied; the outer one does the same for rounding in the curve.
QColor toColor(const double rgb[3]) {
    return QColor::fromRgbF(
        static_cast<float>(std::clamp(delinearise(std::clamp(rgb[0], 0.0, 1.0)), 0.0, 1.0)),
        static_cast<float>(std::clamp(delinearise(std::clamp(rgb[1], 0.0, 1.0)), 0.0, 1.0)),
        static_cast<float>(std::clamp(delinearise(std::clamp(rgb[2], 0.0, 1.0)), 0.0, 1.0)));
}

QColor fromLch(double l, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    double rgb[3];
    if (fromLab({l, chroma * std::cos(h), chroma * std::sin(h)}, rgb))
        return toColor(rgb);
    // Keep hue and tone, give up chroma until the colour fits.
    double lo = 0.0, hi = chroma;
    // lo starts at grey and rises only to a chroma that fits; hi is one that does not. Thirty
    // halvings leave a gap of chroma / 2^30, under 1e-7 for a chroma of 84.
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (fromLab({l, mid * std::cos(h), mid * std::sin(h)}, rgb))
            lo = mid;
        else
            hi = mid;
    }
    // rgb holds the last chroma tried, which may be one that did not fit, so it is computed again
    // for lo.
    fromLab({l, lo * std::cos(h), lo * std::sin(h)}, rgb);
    return toColor(rgb);
}
} // namespace

// fmod keeps the sign, so 360 is added and the remainder taken again to land in 0 up to 360: -30
// becomes 330, and 390 becomes 30.
TonalPalette::TonalPalette(double hueDegrees, double chroma)
    : _hue(std::fmod(std::fmod(hueDegrees, 360.0) + 360.0, 360.0))
    , _chroma(chroma) {
}

TonalPalette TonalPalette::fromColor(const QColor& color) {
    const Lab lab = toLab(color);
    // atan2 gives -180 to 180 degrees; the constructor wraps the negative half.
    const double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    return TonalPalette(hue, std::hypot(lab.a, lab.b));
}

QColor TonalPalette::tone(double t) const {
    // At the ends of the scale only black and white exist, whatever the hue, so the conversion is
    // skipped.
    if (t <= 0.0)
        return QColor(0, 0, 0);
    if (t >= 100.0)
        return QColor(255, 255, 255);
    return fromLch(t, _chroma, _hue);
}

ColorScheme ColorScheme::lightFromSeed(const QColor& seed) {
    const double hue = TonalPalette::fromColor(seed).hue();
    // Tonal spot: a calm primary, a muted secondary, a tertiary a sixth of the wheel away and
    // nearly grey neutrals, all on the seed's hue.
    const TonalPalette p(hue, 36.0), s(hue, 16.0), t(hue + 60.0, 24.0), n(hue, 6.0), nv(hue, 8.0),
        e(25.0, 84.0);
    ColorScheme c;
    // Tone alone nearly fixes the contrast of a pair: tone 40 has a luminance of about 0.113,
    // which gives 1.05 / 0.163, about 6.5, against tone 100.
    c.primary = p.tone(40), c.onPrimary = p.tone(100), c.primaryContainer = p.tone(90),
    c.onPrimaryContainer = p.tone(10);
    c.secondary = s.tone(40), c.onSecondary = s.tone(100), c.secondaryContainer = s.tone(90),
    c.onSecondaryContainer = s.tone(10);
    c.tertiary = t.tone(40), c.onTertiary = t.tone(100), c.tertiaryContainer = t.tone(90),
    c.onTertiaryContainer = t.tone(10);
    c.error = e.tone(40), c.onError = e.tone(100), c.errorContainer = e.tone(90),
    c.onErrorContainer = e.tone(10);
    c.background = n.tone(98), c.onBackground = n.tone(10);
    c.surface = n.tone(98), c.onSurface = n.tone(10);
    c.surfaceVariant = nv.tone(90), c.onSurfaceVariant = nv.tone(30);
    c.surfaceContainerLowest = n.tone(100), c.surfaceContainerLow = n.tone(96),
    c.surfaceContainer = n.tone(94), c.surfaceContainerHigh = n.tone(92),
    c.surfaceContainerHighest = n.tone(90);
    c.outline = nv.tone(50), c.outlineVariant = nv.tone(80);
    c.shadow = QColor(0, 0, 0), c.scrim = QColor(0, 0, 0);
    c.inverseSurface = n.tone(20), c.onInverseSurface = n.tone(95), c.inversePrimary = p.tone(80);
    c.surfaceTint = c.primary;
    return c;
}

double relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linearise(c.redF()) + 0.7152 * linearise(c.greenF()) + 0.0722 * linearise(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking the lighter one on top makes the order of the arguments irrelevant. Black and white
    // give 1.05 / 0.05 = 21, the largest ratio.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor& top, const QColor& under) {
    const float alpha = top.alphaF();
    // Mixes the encoded sRGB channels, not linear light: black at alpha 0.25 over white gives 0.75
    // in each. The result is opaque, and the alpha of the lower colour is not read.
    const auto mix = [alpha](float a, float b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), under.redF()), mix(top.greenF(), under.greenF()),
                            mix(top.blueF(), under.blueF()));
}
