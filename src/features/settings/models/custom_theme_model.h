#pragma once

#include "core/utils/ordered_map.h"
#include "i18n/translations.h"

#include <QList>
#include <QString>

// A palette the user made: a name, a colour text per token (in stored order) and a dark flag.
struct CustomThemeModel {
    QString id;
    QString name;
    OrderedMap<QString> colors;
    bool isDark = false;

    friend bool operator==(const CustomThemeModel&, const CustomThemeModel&) = default;
};

// The tokens a custom theme sets, in editor order, with their row labels (read in the interface's
// language) and the colours of a new theme.
struct CustomThemeToken {
    QString token;
    QString (Translations::*label)() const;
    QString defaultColor;
};
const QList<CustomThemeToken>& customThemeTokens();
OrderedMap<QString> defaultCustomThemeColors();
// The same colours in the editor's order: its tokens in the table's order, then any others as
// they come (a map read from the server may list them sorted).
OrderedMap<QString> inEditorOrder(const OrderedMap<QString>& colors);
// The label of a token's row in the interface's language (the token itself when it has none).
QString customThemeTokenLabel(const QString& token);

// The palette id under which a custom theme is offered.
QString customPaletteId(const QString& themeId);
