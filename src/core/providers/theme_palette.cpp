#include "core/providers/theme_palette.h"

#include "core/utils/color_utils.h"

namespace {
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
    const QStringList grounds = {QStringLiteral("color-primary-700"), QStringLiteral("color-surface"),
                                 QStringLiteral("color-primary-600")};
    const std::pair<QString, double> texts[] = {{QStringLiteral("color-text-primary"), 4.5},
                                                {QStringLiteral("color-text-secondary"), 4.5},
                                                {QStringLiteral("color-text-muted"), 3.0}};
    for (const auto& [token, ratio] : texts) {
        if (!colors.contains(token))
            continue;
        QColor text = colors.value(token, QColor());
        // Two passes: a step taken for one ground can only move further from the others when the
        // grounds sit on opposite sides, and then the second pass settles on the nearer one.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString& ground : grounds) {
                if (colors.contains(ground))
                    text = readableOn(colors.value(ground, QColor()), text, ratio);
            }
        }
        colors.insert(token, text);
    }
    return colors;
}
