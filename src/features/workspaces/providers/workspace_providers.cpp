#include "features/workspaces/providers/workspace_providers.h"

#include "core/database/database_provider.h"
#include "core/utils/spawn.h"

WorkspaceNotifier::WorkspaceNotifier(AppDatabase* store, QObject* parent)
    : StateHolder(QList<WorkspaceModel>(), parent)
    , m_store(store) {
}

QCoro::Task<> WorkspaceNotifier::loadWorkspaces() {
    if (!m_store)
        co_return;
    QList<WorkspaceModel> list;
    const QList<Workspace> rows = co_await m_store->getWorkspaces();
    for (const Workspace& row : rows)
        list.append({row.id, row.name, row.icon, row.color});
    set(list);
}

const Provider<WorkspaceNotifier>
    workspaceListProvider(QStringLiteral("workspaceListProvider"), [](Registry& registry) {
        auto* notifier = new WorkspaceNotifier(registry.read(databaseProvider));
        spawn(notifier->loadWorkspaces(), QStringLiteral("WorkspaceNotifier.loadWorkspaces"));
        return notifier;
    });

const Provider<SelectedWorkspaceIdHolder>
    selectedWorkspaceIdProvider(QStringLiteral("selectedWorkspaceIdProvider"),
                                [](Registry&) { return new SelectedWorkspaceIdHolder; });
