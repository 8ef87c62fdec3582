// The workspace holders over the real sync engine: a workspace deleted while the server cannot
// be reached stays deleted, and the pulls that follow never bring it (or its records) back; every
// workspace ends up with exactly one owner row, here and on the server.
#include "core/managers/user_activity_logger.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/memory_activity_log_store.h"
#include "support/sync_device.h"
#include "support/test_main.h"

namespace {
QString deletePath(const QString& model, const QString& serverId) {
    return QStringLiteral("sync/delete/") + model + QLatin1Char('/') + serverId + QLatin1Char('/');
}

// The member rows of a workspace in the store, as (user id, role, server id) texts.
QStringList localMembers(SyncDevice& device, const QString& ws) {
    QStringList out;
    for (const WorkspaceMember& m : TestSupport::run(device.db().getByWorkspace<WorkspaceMember>(ws)))
        out << m.userId + QLatin1Char('/') + m.role + QLatin1Char('/') + m.serverId.value_or(QString());
    return out;
}

QList<QJsonObject> serverMembers(FakeServer& server, const QString& wsServerId) {
    QList<QJsonObject> out;
    for (const QJsonObject& m : server.sync().records(QStringLiteral("workspace_members"))) {
        if (m.value(QStringLiteral("workspace")).toString() == wsServerId)
            out << m;
    }
    return out;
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
        const QString wsServer = TestSupport::run(device.db().getById<Workspace>(ws))->serverId.value();
        const QString noteServer =
            TestSupport::run(device.db().getById<Note>(QStringLiteral("note_trip")))->serverId.value();
        const int serverWorkspaces = server.sync().count(QStringLiteral("workspaces"));

        // No connection for the deletes until the server is reachable again.
        server.closeConnection(QStringLiteral("DELETE"), deletePath(QStringLiteral("Workspace"), wsServer));
        server.closeConnection(QStringLiteral("DELETE"), deletePath(QStringLiteral("Note"), noteServer));
        TestSupport::run(holder.deleteWorkspace(ws));
        QCOMPARE(device.engine().pendingDeletes().entries().size(), 2);

        // The next cycle's pull still sees both records on the server and must not restore them.
        device.sync();
        QCOMPARE(server.sync().count(QStringLiteral("workspaces")), serverWorkspaces);
        QVERIFY(!TestSupport::run(device.db().getById<Workspace>(ws)));
        QVERIFY(!TestSupport::run(device.db().getById<Note>(QStringLiteral("note_trip"))));
        TestSupport::run(holder.loadWorkspaces());
        for (const WorkspaceModel& w : holder.state())
            QVERIFY(w.id != ws);

        // Back online: the queued deletes reach the server and the workspace is gone everywhere.
        server.clearScripts();
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(device.engine().pendingDeletes().entries().isEmpty());
        QCOMPARE(server.sync().count(QStringLiteral("workspaces")), serverWorkspaces - 1);
        QCOMPARE(server.sync().count(QStringLiteral("notes")), 0);
        QVERIFY(!TestSupport::run(device.db().getById<Workspace>(ws)));
    }

    void aNewWorkspaceCarriesItsOwnerRowToTheFirstPush() {
        FakeServer server;
        const QString ann =
            server.addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"))
                .id;
        SyncDevice device(server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        UserActivityLogger logger;
        logger.init(std::make_shared<MemoryActivityLogStore>());
        WorkspaceNotifier holder(&device.db(), &device.engine(), &logger);
        holder.follow(&device.auth);
        QTRY_VERIFY(!holder.state().isEmpty());
        // The default workspace made after the sign-in is owned by the user on both sides.
        const WorkspaceModel personal = holder.state().first();
        QCOMPARE(localMembers(device, personal.id), QStringList{ann + QStringLiteral("/owner/") +
                                                                serverMembers(server, *personal.serverId)
                                                                    .value(0)
                                                                    .value(QStringLiteral("server_id"))
                                                                    .toString()});

        server.clearLog();
        const QString ws = TestSupport::run(holder.createWorkspace(
            QStringLiteral("Team"), QStringLiteral("#112233"), std::nullopt, QStringLiteral("x"), false));
        // Written together with the workspace, before any sync could run.
        QCOMPARE(localMembers(device, ws), QStringList{ann + QStringLiteral("/owner/")});
        device.settle();
        // The first cycle's pushes, before its pull, carry the workspace and then its owner row.
        int workspacePushes = 0;
        QJsonArray pushedMembers;
        for (const RecordedRequest& r : server.requests()) {
            if (r.path == QLatin1String("sync/pull/"))
                break;
            if (r.path != QLatin1String("sync/push/"))
                continue;
            workspacePushes += int(r.object().value(QStringLiteral("workspaces")).toArray().size());
            for (const QJsonValue& m : r.object().value(QStringLiteral("workspace_members")).toArray())
                pushedMembers.append(m);
        }
        QCOMPARE(workspacePushes, 1);
        QCOMPARE(pushedMembers.size(), 1);
        QCOMPARE(pushedMembers.first().toObject().value(QStringLiteral("role")).toString(),
                 QStringLiteral("owner"));

        // One owner row on the server, and the pull that followed did not add a second one here.
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QString wsServer = TestSupport::run(device.db().getById<Workspace>(ws))->serverId.value();
        const QList<QJsonObject> onServer = serverMembers(server, wsServer);
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().value(QStringLiteral("user_id")).toString(), ann);
        QCOMPARE(localMembers(device, ws),
                 QStringList{ann + QStringLiteral("/owner/") +
                             onServer.first().value(QStringLiteral("server_id")).toString()});
    }

    void anOwnerRowMadeOnLoadMeetsTheServersOwn() {
        FakeServer server;
        const QString ann =
            server.addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"))
                .id;
        SyncDevice device(server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        // A workspace from another device reaches this one before the server made its owner row.
        const QString wsServer =
            server.sync().seed(QStringLiteral("workspaces"), ann, QStringLiteral("ws_other"),
                               QJsonObject{{QStringLiteral("name"), QStringLiteral("Old")},
                                           {QStringLiteral("color"), QStringLiteral("#112233")}});
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        server.sync().addMember(wsServer, ann, QStringLiteral("owner"));

        MembersNotifier members(&device.db(), &device.api(), &device.engine(), &device.auth);
        TestSupport::run(members.loadMembers(QStringLiteral("ws_other")));
        QVERIFY(members.isOwnerOf(QStringLiteral("ws_other")));
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QList<QJsonObject> onServer = serverMembers(server, wsServer);
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(localMembers(device, QStringLiteral("ws_other")),
                 QStringList{ann + QStringLiteral("/owner/") +
                             onServer.first().value(QStringLiteral("server_id")).toString()});
    }
};

TOLVANE_TEST_MAIN(WorkspaceSyncTest)
#include "tst_workspace_sync.moc"
