#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/workspaces/models/workspace_model.h"

#include <QList>
#include <QString>
#include <optional>

// The list of workspaces: empty until the store has been read.
class WorkspaceNotifier final : public StateHolder<QList<WorkspaceModel>> {
    Q_OBJECT

public:
    using StateHolder::StateHolder;
};

using SelectedWorkspaceIdHolder = StateHolder<std::optional<QString>>;

extern const Provider<WorkspaceNotifier> workspaceListProvider;
// The open workspace's id, nothing when none is open.
extern const Provider<SelectedWorkspaceIdHolder> selectedWorkspaceIdProvider;
