#pragma once

#include <QColor>

// A tonal palette: one hue and chroma at any tone (0 black .. 100 white). Tone is CIELAB L*,
// so equal tones have equal perceived lightness whatever the hue; chroma is reduced where the
// colour would leave sRGB.
class TonalPalette {
public:
    TonalPalette(double hueDegrees, double chroma);
    static TonalPalette fromColor(const QColor& color);
    QColor tone(double t) const;
    double hue() const { return _hue; }
    double chroma() const { return _chroma; }

private:
    double _hue;
    double _chroma;
};

// The light Material 3 colour scheme that the "tonal spot" variant makes from one seed colour.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim, inverseSurface, onInverseSurface, inversePrimary,
        surfaceTint;

    static ColorScheme lightFromSeed(const QColor& seed);
    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// Relative luminance (WCAG) and the contrast ratio of two opaque colours.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// A colour that may see through, as it shows laid over an opaque one.
QColor composited(const QColor& top, const QColor& under);
