/*
 * Holds the fixed list of routes that both directions of navigation share: matchLocation walks it
 * from the top to find the screen for a path, while routeDef picks a row by its RouteId to give
 * routeLocation a pattern. A row's position therefore has two meanings, its priority in matching
 * and its index, and both depend on the table staying in step with the enumerators.
 */
#include "core/router/route_table.h"

#include "core/router/route_location.h"

namespace {
// A route for the root navigator has no parent, so its match gives a single page.
RouteDef root(RouteId id, const char* pattern, const char* screen) {
    return {id, QString::fromLatin1(pattern), RouteNavigator::Root, QString::fromLatin1(screen),
            std::nullopt};
}

// With a parent given, matchLocation puts that route's page below this one: "/settings/theme"
// gives Settings, then SettingsTheme. Without one the page stands alone, as "/settings/devices"
// does despite its path.
RouteDef shell(RouteId id, const char* pattern, const char* screen,
               std::optional<RouteId> parent = std::nullopt) {
    return {id, QString::fromLatin1(pattern), RouteNavigator::Shell, QString::fromLatin1(screen), parent};
}
} // namespace

const QList<RouteDef>& routeTable() {
    using enum RouteId;
    // Rows follow the RouteId enumerators one for one; a row added, moved or left out here alone
    // makes routeDef return another route's definition. Order also settles overlaps:
    // "/workspace/w1/page/add" fits both PageAdd and PagePreview, and PageAdd wins by coming
    // first; the other way round, "add" would be taken as a pageId.
    static const QList<RouteDef> table = {
        root(Login, "/login", "LoginScreen"),
        root(Ringing, "/ringing", "RingingScreen"),
        shell(Workspaces, "/workspaces", "WorkspaceListScreen"),
        shell(WorkspaceMembers, "/workspace/:workspaceId/members", "MembersScreen"),
        shell(Workspace, "/workspace/:workspaceId", "WorkspaceScreen"),
        shell(WorkspaceEdit, "/workspace/:workspaceId/edit", "WorkspaceAddEditPage"),
        shell(Events, "/workspace/:workspaceId/events", "EventListScreen"),
        shell(EventAdd, "/workspace/:workspaceId/event/add", "EventAddEditPage"),
        shell(EventEdit, "/workspace/:workspaceId/event/:eventId/edit", "EventAddEditPage"),
        shell(Alarms, "/workspace/:workspaceId/alarms", "AlarmListScreen"),
        shell(AlarmAdd, "/workspace/:workspaceId/alarm/add", "AlarmAddEditPage"),
        shell(AlarmEdit, "/workspace/:workspaceId/alarm/:alarmId/edit", "AlarmAddEditPage"),
        shell(Pages, "/workspace/:workspaceId/pages", "PageListScreen"),
        shell(PageAdd, "/workspace/:workspaceId/page/add", "PageAddEditPage"),
        shell(PageEdit, "/workspace/:workspaceId/page/:pageId/edit", "PageAddEditPage"),
        shell(PagePreview, "/workspace/:workspaceId/page/:pageId", "PagePreviewScreen"),
        shell(Chat, "/workspace/:workspaceId/chat", "ChatScreen"),
        shell(NoteAdd, "/workspace/:workspaceId/note/add", "NoteAddEditPage"),
        shell(NoteEdit, "/workspace/:workspaceId/note/:noteId", "NoteAddEditPage"),
        shell(GoalAdd, "/workspace/:workspaceId/goal/add", "GoalAddEditPage"),
        shell(GoalEdit, "/workspace/:workspaceId/goal/:goalBookId", "GoalAddEditPage"),
        shell(TimelineAdd, "/workspace/:workspaceId/timeline/add", "TimelineAddEditPage"),
        shell(TimelineEdit, "/workspace/:workspaceId/timeline/:timelineId", "TimelineAddEditPage"),
        shell(TimingAdd, "/workspace/:workspaceId/timing/add", "TimingAddEditPage"),
        shell(TimingEdit, "/workspace/:workspaceId/timing/:timingId", "TimingAddEditPage"),
        shell(SummaryAdd, "/workspace/:workspaceId/summary/add", "SummaryAddEditPage"),
        shell(SummaryEdit, "/workspace/:workspaceId/summary/:summaryId", "SummaryAddEditPage"),
        shell(Community, "/community", "CommunityScreen"),
        shell(CommunityPage, "/community/page/:token", "PublicPageViewer"),
        shell(CommunityNote, "/community/note/:token", "PublicNoteViewer"),
        shell(Settings, "/settings", "SettingScreen"),
        shell(SettingsTheme, "/settings/theme", "ThemePage", Settings),
        shell(SettingsLanguages, "/settings/languages", "LanguagePage", Settings),
        shell(SettingsUpdate, "/settings/update", "UpdatePage", Settings),
        shell(SettingsAccount, "/settings/account", "AccountPage", Settings),
        shell(SettingsDevices, "/settings/devices", "DeviceScreen"),
        shell(Analytics, "/analytics", "AnalyticsDashboardScreen"),
        shell(Notifications, "/notifications", "NotificationCenterScreen"),
        shell(Newsletters, "/newsletters", "NewsletterListScreen"),
        shell(Newsletter, "/newsletter/:newsletterId", "NewsletterViewerScreen"),
    };
    return table;
}

// Uses the enumerator's value as the row index: Workspace is 4, and the fifth row holds it.
const RouteDef& routeDef(RouteId id) {
    return routeTable().at(static_cast<int>(id));
}

// An id "a/b" gives "/workspace/a%2Fb", still two segments, so it matches Workspace with the id
// intact.
QString RoutePaths::workspace(const QString& workspaceId) {
    return routeLocation(RouteId::Workspace, {workspaceId});
}
