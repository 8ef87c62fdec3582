#include "features/workspaces/screens/workspace_tab_views.h"

#include "features/alarms/screens/alarm_list_screen.h"
#include "features/timelines/widgets/timeline_list_widget.h"
#include "features/timer/screens/timer_screen.h"
#include "features/timings/screens/timing_page.h"

QWidget* buildWorkspaceTabView(WorkspaceTab tab, Registry& registry, const QString& routeWorkspaceId,
                               QWidget* parent) {
    switch (tab) {
    case WorkspaceTab::Timer:
        return new TimerScreen(registry, routeWorkspaceId, parent);
    case WorkspaceTab::Timings:
        return new TimingPage(registry, true, parent);
    case WorkspaceTab::Timelines:
        return new TimelineListWidget(registry, parent);
    case WorkspaceTab::Alarms:
        return new AlarmListScreen(registry, routeWorkspaceId, parent);
    default:
        return nullptr;
    }
}
