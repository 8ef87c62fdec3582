/*
 * Works out what the navigation shell shows from plain values, without keeping state. Location
 * strings decide the selected index, the lit rail button and whether the bottom bar appears. The
 * colour functions take a preferred colour and fall back to another when it is missing or, for the
 * selected icon, too faint.
 */
#include "core/router/navigation_rules.h"

#include "core/router/route_table.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"

#include <QTextBoundaryFinder>

namespace NavigationRules {

int navIndex(const QString& location) {
    // Prefixes are compared, so deeper paths and queries keep their section; anything unmatched
    // counts as Workspaces.
    if (location.startsWith(RoutePaths::settings))
        return SettingsIndex;
    if (location.startsWith(RoutePaths::analytics))
        return AnalyticsIndex;
    if (location.startsWith(RoutePaths::community))
        return CommunityIndex;
    return WorkspacesIndex;
}

bool railButtonActive(RailButton button, const QString& location, int navIndex) {
    switch (button) {
    case RailButton::Workspaces:
        return location == RoutePaths::workspaces || location.startsWith(QLatin1String("/workspace/"));
    case RailButton::Analytics:
        return location == RoutePaths::analytics;
    case RailButton::Community:
        return location.startsWith(RoutePaths::community);
    case RailButton::Settings:
        return navIndex == SettingsIndex;
    }
    return false;
}

// Whole strings are compared, so a deeper path or a query hides the bar.
bool showsBottomNav(const QString& location) {
    return location == RoutePaths::settings || location == RoutePaths::workspaces ||
           location == RoutePaths::analytics || location == RoutePaths::community;
}

QString avatarLetter(const std::optional<QString>& username, QChar whenEmpty) {
    const QString name = username.value_or(QStringLiteral("User"));
    if (name.isEmpty())
        return QString(whenEmpty);
    // Cutting at a grapheme boundary keeps a letter with its combining marks, or an emoji of
    // several code units, in one piece. A missing name gives "U" from "User", while an empty one
    // gives whenEmpty.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

QColor workspaceColor(const QString& text) {
    return readHexColor(text).value_or(QColor::fromRgba(0xFF5B4EE8));
}

ShellColors shellColors(const TokenLookup& token, const QColor& secondaryContainer,
                        const QColor& primaryContainer) {
    return {token(QStringLiteral("color-primary-600")).value_or(secondaryContainer),
            token(QStringLiteral("color-primary-500")).value_or(primaryContainer),
            token(QStringLiteral("color-text-primary")).value_or(QColor(Qt::black))};
}

QColor selectedIconColor(const QColor& accent, const QColor& active, const QColor& text) {
    constexpr double kMinimumContrast = 3.0;
    QColor bar = accent;
    bar.setAlpha(255);
    // The background the icon really sits on: the active colour at 0.18 over the bar, which is
    // made opaque first so that the contrast is measured against a solid colour.
    const QColor under = blendColors(active, bar, 0.18);
    for (const QColor& candidate : {active, text}) {
        // A translucent candidate is blended onto that background before measuring. The active
        // colour is tried first, then the text colour; if both stay below 3.0, black or white wins
        // by contrast, with black taking a tie.
        if (contrastRatio(blendColors(candidate, under, candidate.alphaF()), under) >= kMinimumContrast)
            return candidate;
    }
    const QColor black(Qt::black), white(Qt::white);
    return contrastRatio(black, under) >= contrastRatio(white, under) ? black : white;
}

} // namespace NavigationRules
