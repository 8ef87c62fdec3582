#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/workspaces/models/workspace_model.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>

class AppDatabase;

// The list of workspaces: empty until the store has been read.
class WorkspaceNotifier final : public StateHolder<QList<WorkspaceModel>> {
    Q_OBJECT

public:
    explicit WorkspaceNotifier(AppDatabase* store = nullptr, QObject* parent = nullptr);

    // Reads every workspace row again, oldest first.
    QCoro::Task<> loadWorkspaces();

private:
    AppDatabase* m_store;
};

using SelectedWorkspaceIdHolder = StateHolder<std::optional<QString>>;

extern const Provider<WorkspaceNotifier> workspaceListProvider;
// The open workspace's id, nothing when none is open.
extern const Provider<SelectedWorkspaceIdHolder> selectedWorkspaceIdProvider;
