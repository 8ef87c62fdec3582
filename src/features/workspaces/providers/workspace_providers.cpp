#include "features/workspaces/providers/workspace_providers.h"

const Provider<WorkspaceNotifier> workspaceListProvider(QStringLiteral("workspaceListProvider"),
                                                        [](Registry&) { return new WorkspaceNotifier; });

const Provider<SelectedWorkspaceIdHolder>
    selectedWorkspaceIdProvider(QStringLiteral("selectedWorkspaceIdProvider"),
                                [](Registry&) { return new SelectedWorkspaceIdHolder; });
