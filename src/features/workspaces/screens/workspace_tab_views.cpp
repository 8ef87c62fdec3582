#include "features/workspaces/screens/workspace_tab_views.h"

QWidget* buildWorkspaceTabView(WorkspaceTab tab, Registry& registry, const QString& routeWorkspaceId,
                               QWidget* parent) {
    Q_UNUSED(registry)
    Q_UNUSED(routeWorkspaceId)
    Q_UNUSED(parent)
    switch (tab) {
    default:
        return nullptr;
    }
}
