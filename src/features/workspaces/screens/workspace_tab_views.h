#pragma once

#include <QString>

class QWidget;
class Registry;

// The tabs of the workspace screen, in the order of their chips.
enum class WorkspaceTab {
    Dashboard,
    Chat,
    Pages,
    Timer,
    Goals,
    Notes,
    Timings,
    Timelines,
    Summary,
    Events,
    Alarms
};
inline constexpr int workspaceTabCount = 11;

// Builds the view of one tab, or returns nullptr when its feature has no view yet (the host then
// shows a placeholder). Every view is given the route's workspace id; the views that follow the
// selected workspace ignore it. A feature plugs its tab in by adding its case here.
QWidget* buildWorkspaceTabView(WorkspaceTab tab, Registry& registry, const QString& routeWorkspaceId,
                               QWidget* parent);
