/*
 * Turns a tab value into a newly constructed feature screen, so the workspace screen needs none of
 * the feature headers itself. Nothing is cached here: a second call for the same tab builds a
 * second widget, and keeping the first one is up to the caller.
 */
#include "features/workspaces/screens/workspace_tab_views.h"

#include "features/alarms/screens/alarm_list_screen.h"
#include "features/chat/screens/chat_screen.h"
#include "features/dashboard/widgets/workspace_dashboard.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/widgets/goal_list_widget.h"
#include "features/notes/widgets/notes_list.h"
#include "features/pages/screens/page_list_screen.h"
#include "features/summaries/widgets/summary_list_widget.h"
#include "features/timelines/widgets/timeline_list_widget.h"
#include "features/timer/screens/timer_screen.h"
#include "features/timings/screens/timing_page.h"

QWidget* buildWorkspaceTabView(WorkspaceTab tab, Registry& registry, const QString& routeWorkspaceId,
                               QWidget* parent) {
    switch (tab) {
    case WorkspaceTab::Chat:
        return new ChatScreen(registry, routeWorkspaceId, parent);
    case WorkspaceTab::Dashboard:
        return new WorkspaceDashboard(registry, routeWorkspaceId, parent);
    case WorkspaceTab::Timer:
        return new TimerScreen(registry, routeWorkspaceId, parent);
    case WorkspaceTab::Timings:
        return new TimingPage(registry, true, parent);
    case WorkspaceTab::Pages:
        return new PageListScreen(registry, routeWorkspaceId, parent);
    // This view gets no workspace id, so a change of `routeWorkspaceId` alone cannot affect what
    // it is built with.
    case WorkspaceTab::Timelines:
        return new TimelineListWidget(registry, parent);
    case WorkspaceTab::Notes:
        return new NotesList(registry, parent);
    case WorkspaceTab::Goals:
        return new GoalListWidget(registry, parent);
    case WorkspaceTab::Summary:
        return new SummaryListWidget(registry, parent);
    case WorkspaceTab::Events:
        return new EventListScreen(registry, routeWorkspaceId, parent);
    case WorkspaceTab::Alarms:
        return new AlarmListScreen(registry, routeWorkspaceId, parent);
    // All eleven enumerators have a case, so only an out-of-range value, such as 11 cast to the
    // enum, lands here now. A tab added without a case would too, and this label keeps compilers'
    // usual missing-case warning quiet.
    default:
        return nullptr;
    }
}
