// The workspace holder over the real sync engine: a workspace deleted while the server cannot
// be reached stays deleted, and the pulls that follow never bring it (or its records) back.
#include "core/managers/user_activity_logger.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/memory_activity_log_store.h"
#include "support/sync_device.h"
#include "support/test_main.h"

namespace {
QString deletePath(const QString& model, const QString& serverId) {
    return QStringLiteral("sync/delete/") + model + QLatin1Char('/') + serverId + QLatin1Char('/');
}
} // namespace

class WorkspaceSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWorkspaceDeletedOfflineNeverComesBack() {
        FakeServer server;
        server.addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"));
        SyncDevice device(server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        UserActivityLogger logger;
        logger.init(std::make_shared<MemoryActivityLogStore>());
        WorkspaceNotifier holder(&device.db(), &device.engine(), &logger);
        QTRY_VERIFY(!holder.state().isEmpty());

        const QString ws = TestSupport::run(holder.createWorkspace(
            QStringLiteral("Trip"), QStringLiteral("#112233"), std::nullopt, QStringLiteral("x"), false));
        TestSupport::run(device.db().customStatement(
            QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, "
                           "needs_push) VALUES ('note_trip', ?, 'Packing', 'c', '[]', 1, 1)"),
            {SqlValue(ws)}));
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QString wsServer = TestSupport::run(device.db().getWorkspace(ws))->serverId.value();
        const QString noteServer =
            TestSupport::run(device.db().getNote(QStringLiteral("note_trip")))->serverId.value();
        const int serverWorkspaces = server.sync().count(QStringLiteral("workspaces"));

        // No connection for the deletes until the server is reachable again.
        server.closeConnection(QStringLiteral("DELETE"), deletePath(QStringLiteral("Workspace"), wsServer));
        server.closeConnection(QStringLiteral("DELETE"), deletePath(QStringLiteral("Note"), noteServer));
        TestSupport::run(holder.deleteWorkspace(ws));
        QCOMPARE(device.engine().pendingDeletes().entries().size(), 2);

        // The next cycle's pull still sees both records on the server and must not restore them.
        device.sync();
        QCOMPARE(server.sync().count(QStringLiteral("workspaces")), serverWorkspaces);
        QVERIFY(!TestSupport::run(device.db().getWorkspace(ws)));
        QVERIFY(!TestSupport::run(device.db().getNote(QStringLiteral("note_trip"))));
        TestSupport::run(holder.loadWorkspaces());
        for (const WorkspaceModel& w : holder.state())
            QVERIFY(w.id != ws);

        // Back online: the queued deletes reach the server and the workspace is gone everywhere.
        server.clearScripts();
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(device.engine().pendingDeletes().entries().isEmpty());
        QCOMPARE(server.sync().count(QStringLiteral("workspaces")), serverWorkspaces - 1);
        QCOMPARE(server.sync().count(QStringLiteral("notes")), 0);
        QVERIFY(!TestSupport::run(device.db().getWorkspace(ws)));
    }
};

TOLVANE_TEST_MAIN(WorkspaceSyncTest)
#include "tst_workspace_sync.moc"
