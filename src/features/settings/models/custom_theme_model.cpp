/*
 * Keeps one ordered table of colour tokens and derives everything else from it: the colours of a
 * new theme, the order in which colours are listed and the row labels. A row added, removed or
 * moved in the table therefore changes all of these together. The table is built on first use and
 * shared afterwards.
 */
#include "features/settings/models/custom_theme_model.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

// Labels are held as member pointers, not as texts: the table is built once, so stored texts would
// stay in the language of that first call.
const QList<CustomThemeToken>& customThemeTokens() {
    static const QList<CustomThemeToken> tokens = {
        {QStringLiteral("color-primary-700"), &Translations::themeColorPrimaryDarkest,
         QStringLiteral("#7286d3")},
        {QStringLiteral("color-primary-600"), &Translations::themeColorPrimaryDark,
         QStringLiteral("#8ea7e9")},
        {QStringLiteral("color-primary-500"), &Translations::themeColorPrimaryMid, QStringLiteral("#b4c6f2")},
        {QStringLiteral("color-primary-300"), &Translations::themeColorPrimaryLight,
         QStringLiteral("#d0ddf7")},
        {QStringLiteral("color-primary-100"), &Translations::themeColorPrimaryLightest,
         QStringLiteral("#e8eefc")},
        {QStringLiteral("color-text-primary"), &Translations::themeColorText, QStringLiteral("#4a4a4a")},
        {QStringLiteral("color-surface-muted"), &Translations::themeColorMutedSurface,
         QStringLiteral("#f0f0f0")},
        {QStringLiteral("color-success"), &Translations::themeColorSuccess, QStringLiteral("#059669")},
        {QStringLiteral("color-warning"), &Translations::themeColorWarning, QStringLiteral("#f97316")},
        {QStringLiteral("color-error"), &Translations::themeColorError, QStringLiteral("#dc2626")},
        {QStringLiteral("color-info"), &Translations::themeColorInfo, QStringLiteral("#1d4ed8")},
        {QStringLiteral("color-link"), &Translations::themeColorLink, QStringLiteral("#1d4ed8")},
        {QStringLiteral("color-link-hover"), &Translations::themeColorLinkHover, QStringLiteral("#112e7e")},
    };
    return tokens;
}

OrderedMap<QString> defaultCustomThemeColors() {
    OrderedMap<QString> colors;
    for (const CustomThemeToken& t : customThemeTokens())
        colors.insert(t.token, t.defaultColor);
    return colors;
}

// The second pass inserts every colour again, table tokens included, and relies on
// OrderedMap::insert leaving a present key in its place. For example x-extra, color-link,
// color-error comes out as color-error, color-link, x-extra. Table tokens absent from the input
// are not filled with defaults.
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
    const Translations& texts = t();
    for (const CustomThemeToken& entry : customThemeTokens()) {
        if (entry.token == token)
            return (texts.*entry.label)();
    }
    return token;
}

// A theme id "7" gives "custom_7"; the id is taken as it is, without a check.
QString customPaletteId(const QString& themeId) {
    return QStringLiteral("custom_") + themeId;
}
