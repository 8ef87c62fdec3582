#pragma once

#include <QList>
#include <QString>
#include <optional>

// Every screen the router can show. The order of the enumerators is the order in which routes
// are tried, so a literal segment ("add") always comes before a parameter at the same place.
enum class RouteId {
    Login,
    Ringing,
    Workspaces,
    WorkspaceMembers,
    Workspace,
    WorkspaceEdit,
    Events,
    EventAdd,
    EventEdit,
    Alarms,
    AlarmAdd,
    AlarmEdit,
    Pages,
    PageAdd,
    PageEdit,
    PagePreview,
    Chat,
    NoteAdd,
    NoteEdit,
    GoalAdd,
    GoalEdit,
    TimelineAdd,
    TimelineEdit,
    TimingAdd,
    TimingEdit,
    SummaryAdd,
    SummaryEdit,
    Community,
    CommunityPage,
    CommunityNote,
    Settings,
    SettingsTheme,
    SettingsLanguages,
    SettingsUpdate,
    SettingsAccount,
    SettingsDevices,
    Analytics,
    Notifications,
    Newsletters,
    Newsletter,
};

// Which navigator shows a route: the root one (over everything) or the shell's nested one.
enum class RouteNavigator { Root, Shell };

struct RouteDef {
    RouteId id;
    // Full path pattern; ":name" segments are parameters.
    QString pattern;
    RouteNavigator navigator;
    // The screen the route builds, shown by placeholders until the screen exists.
    QString screen;
    // A child route's page stands on top of its parent's page (the settings pages).
    std::optional<RouteId> parent;
};

const QList<RouteDef>& routeTable();
const RouteDef& routeDef(RouteId id);

namespace RoutePaths {
inline const QString login = QStringLiteral("/login");
inline const QString ringing = QStringLiteral("/ringing");
inline const QString workspaces = QStringLiteral("/workspaces");
inline const QString analytics = QStringLiteral("/analytics");
inline const QString community = QStringLiteral("/community");
inline const QString settings = QStringLiteral("/settings");
// "/workspace/" + id, the id encoded as one path segment so that no text can reach another route.
QString workspace(const QString& workspaceId);
} // namespace RoutePaths
