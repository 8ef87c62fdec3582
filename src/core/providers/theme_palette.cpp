#include "core/providers/theme_palette.h"

#include "core/utils/color_utils.h"

#include <algorithm>

namespace {
// How far a panel or card may be tinted from the ground it sits on (towards black or white).
constexpr double kGroundTint = 0.08;
// The ratio a derived text colour is taken to, where the grounds allow it (the shipped palettes'
// texts read 12:1 to 17:1 on their pages).
constexpr double kDerivedTextRatio = 12.0;

PaletteColors indigoColors(bool full) {
    PaletteColors c{
        {QStringLiteral("color-primary-700"), QColor::fromRgba(0xFF0F082D)},
        {QStringLiteral("color-primary-600"), QColor::fromRgba(0xFF1C0C5B)},
        {QStringLiteral("color-primary-500"), QColor::fromRgba(0xFF3D2C8D)},
        {QStringLiteral("color-primary-300"), QColor::fromRgba(0xFF6A5AB9)},
        {QStringLiteral("color-primary-100"), QColor::fromRgba(0xFFC4B7FF)},
        {QStringLiteral("color-text-primary"), QColor::fromRgba(0xFFF0F0F0)},
        {QStringLiteral("color-surface"), QColor::fromRgba(0xFF1C0C5B)},
        {QStringLiteral("color-surface-elevated"), QColor::fromRgba(0xFF3D2C8D)},
        {QStringLiteral("color-surface-muted"), QColor::fromRgba(0xFF2A1A6E)},
        {QStringLiteral("color-border"), QColor::fromRgba(0xFF4A3A8A)},
        {QStringLiteral("color-success"), QColor::fromRgba(0xFF34D399)},
        {QStringLiteral("color-warning"), QColor::fromRgba(0xFFFBBF24)},
        {QStringLiteral("color-error"), QColor::fromRgba(0xFFFB7185)},
        {QStringLiteral("color-info"), QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("color-link"), QColor::fromRgba(0xFF60A5FA)},
        {QStringLiteral("color-link-hover"), QColor::fromRgba(0xFF076EED)},
    };
    if (full) {
        c.insert(QStringLiteral("color-text-secondary"), QColor::fromRgba(0xB3F0F0F0));
        c.insert(QStringLiteral("color-text-muted"), QColor::fromRgba(0x66F0F0F0));
    }
    return c;
}
} // namespace

ThemePalette BuiltInPalettes::indigoFull() {
    return {QStringLiteral("indigo"), QStringLiteral("Indigo Spectrum"), indigoColors(true), false};
}

ThemePalette BuiltInPalettes::indigoShort() {
    return {QStringLiteral("indigo"), QStringLiteral("Indigo Spectrum"), indigoColors(false), false};
}

ThemePalette BuiltInPalettes::dovizedi() {
    return {QStringLiteral("dovizedi"),
            QStringLiteral("Revuvera Deri"),
            {
                {QStringLiteral("color-primary-600"), QColor::fromRgba(0xFF8EA7E9)},
                {QStringLiteral("color-primary-500"), QColor::fromRgba(0xFFB4C6F2)},
                {QStringLiteral("color-primary-300"), QColor::fromRgba(0xFFD0DDF7)},
            },
            false};
}

PaletteHex paletteHex(const PaletteColors& colors) {
    PaletteHex hex;
    for (const auto& [token, color] : colors)
        hex.insert(token, ColorToHex::toHex(color));
    return hex;
}

PaletteColors withReadableText(PaletteColors colors) {
    // The grounds text is written on, each also as the views tint it: panels and cards a shade
    // darker or lighter than the page, so the text keeps reading on those too.
    QList<QColor> grounds;
    for (const QString& token : {QStringLiteral("color-primary-700"), QStringLiteral("color-surface"),
                                 QStringLiteral("color-primary-600")}) {
        if (!colors.contains(token))
            continue;
        const QColor ground = colors.value(token, QColor());
        grounds << ground << blendColors(QColor(Qt::black), ground, kGroundTint)
                << blendColors(QColor(Qt::white), ground, kGroundTint);
    }
    const QString primary = QStringLiteral("color-text-primary");
    if (colors.contains(primary)) {
        const QColor text = colors.value(primary, QColor());
        // A text colour that does not read on the theme's own grounds (one picked for a light page
        // on a theme marked dark) is derived from the grounds, as far from them as the shipped
        // palettes' texts are: the views soften it for hints, dates and captions, and those softer
        // forms read only when the text itself stands well clear of its ground.
        if (readableOn(grounds, text) != text)
            colors.insert(primary, readableOn(grounds, text, kDerivedTextRatio));
        // Softer texts the palette lacks come from its text colour, as in the shipped palettes.
        const QColor readable = colors.value(primary, QColor());
        if (!colors.contains(QStringLiteral("color-text-secondary")))
            colors.insert(QStringLiteral("color-text-secondary"), withOpacity(readable, 0.8));
        if (!colors.contains(QStringLiteral("color-text-muted")))
            colors.insert(QStringLiteral("color-text-muted"), withOpacity(readable, 0.62));
    }
    // The secondary text is body text (4.5:1); the muted one is for large hints and icons (3:1).
    const std::pair<QString, double> softer[] = {{QStringLiteral("color-text-secondary"), 4.5},
                                                 {QStringLiteral("color-text-muted"), 3.0}};
    for (const auto& [token, ratio] : softer) {
        if (colors.contains(token))
            colors.insert(token, readableOn(grounds, colors.value(token, QColor()), ratio));
    }
    return colors;
}
