#include "features/settings/models/custom_theme_model.h"

const QList<CustomThemeToken>& customThemeTokens() {
    static const QList<CustomThemeToken> tokens = {
        {QStringLiteral("color-primary-700"), QStringLiteral("Primary (darkest)"), QStringLiteral("#7286d3")},
        {QStringLiteral("color-primary-600"), QStringLiteral("Primary (dark)"), QStringLiteral("#8ea7e9")},
        {QStringLiteral("color-primary-500"), QStringLiteral("Primary (mid)"), QStringLiteral("#b4c6f2")},
        {QStringLiteral("color-primary-300"), QStringLiteral("Primary (light)"), QStringLiteral("#d0ddf7")},
        {QStringLiteral("color-primary-100"), QStringLiteral("Primary (lightest)"),
         QStringLiteral("#e8eefc")},
        {QStringLiteral("color-text-primary"), QStringLiteral("Text"), QStringLiteral("#4a4a4a")},
        {QStringLiteral("color-surface-muted"), QStringLiteral("Muted surface"), QStringLiteral("#f0f0f0")},
        {QStringLiteral("color-success"), QStringLiteral("Success"), QStringLiteral("#059669")},
        {QStringLiteral("color-warning"), QStringLiteral("Warning"), QStringLiteral("#f97316")},
        {QStringLiteral("color-error"), QStringLiteral("Error"), QStringLiteral("#dc2626")},
        {QStringLiteral("color-info"), QStringLiteral("Info"), QStringLiteral("#1d4ed8")},
        {QStringLiteral("color-link"), QStringLiteral("Link"), QStringLiteral("#1d4ed8")},
        {QStringLiteral("color-link-hover"), QStringLiteral("Link (hover)"), QStringLiteral("#112e7e")},
    };
    return tokens;
}

OrderedMap<QString> defaultCustomThemeColors() {
    OrderedMap<QString> colors;
    for (const CustomThemeToken& t : customThemeTokens())
        colors.insert(t.token, t.defaultColor);
    return colors;
}

OrderedMap<QString> inEditorOrder(const OrderedMap<QString>& colors) {
    OrderedMap<QString> ordered;
    for (const CustomThemeToken& t : customThemeTokens()) {
        if (const std::optional<QString> color = colors.value(t.token))
            ordered.insert(t.token, *color);
    }
    for (const auto& [token, color] : colors)
        ordered.insert(token, color);
    return ordered;
}

QString customThemeTokenLabel(const QString& token) {
    for (const CustomThemeToken& t : customThemeTokens()) {
        if (t.token == token)
            return t.label;
    }
    return token;
}

QString customPaletteId(const QString& themeId) {
    return QStringLiteral("custom_") + themeId;
}
