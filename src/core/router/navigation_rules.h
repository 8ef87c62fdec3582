#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

// Which navigation item is current, decided from the router's location (path with query).
namespace NavigationRules {
enum NavIndex { SettingsIndex = 0, AnalyticsIndex = 1, CommunityIndex = 2, WorkspacesIndex = 3 };

int navIndex(const QString& location);

// The wide layout's main rail buttons, top to bottom.
enum class RailButton { Workspaces, Analytics, Community, Settings };
bool railButtonActive(RailButton button, const QString& location, int navIndex);

// The narrow layout shows its bottom navigation only on the four top-level locations.
bool showsBottomNav(const QString& location);

// The avatar letter: the first character of the user name in upper case (a letter with its
// marks, or a whole emoji), "U" ("User") when there is no name, `whenEmpty` when the name is
// empty.
QString avatarLetter(const std::optional<QString>& username, QChar whenEmpty = QLatin1Char('T'));

// A workspace's colour text "#RRGGBB" as an opaque colour; anything else gives the brand colour.
QColor workspaceColor(const QString& text);

// The shell's three colours, each taken from the palette when it has the token, else from the
// theme.
struct ShellColors {
    QColor accent;
    QColor active;
    QColor text;
};
using TokenLookup = std::function<std::optional<QColor>(const QString& token)>;
ShellColors shellColors(const TokenLookup& token, const QColor& secondaryContainer,
                        const QColor& primaryContainer);

// The colour of the selected bottom-bar item's icon: the active colour when it stands out from
// the bar under it (the accent, tinted by the active colour at 18 %) by at least 3:1, else the
// text colour when that does, else black or white, whichever stands out more. Dark palettes'
// active tones are often too close to their bars to be seen.
QColor selectedIconColor(const QColor& accent, const QColor& active, const QColor& text);

} // namespace NavigationRules
