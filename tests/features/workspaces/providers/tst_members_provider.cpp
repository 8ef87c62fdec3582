/*
 * Checks how MembersNotifier loads, changes, removes and invites workspace members, and how
 * MemberRules words a join date. Each notifier test builds its own Fixture, seeds rows with plain
 * SQL and runs the notifier's calls to completion. It then compares the stored rows and the
 * notifier's state with the side effects kept by the fakes: sync calls, server deletes, HTTP
 * requests and logged actions. Tests that change members start from ownedWorkspace, which seeds
 * one owner and one plain member and loads them.
 */
#include "core/managers/user_activity_logger.h"
#include "core/session/account_client.h"
#include "core/session/auth_state.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/members_provider.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
const QString kWs = QStringLiteral("ws_1");
const QString kMe = QStringLiteral("user-me");

struct Fixture {
    // Emptying the workspaces table means a test sees just the workspaces it adds itself. The user
    // is signed in as kMe before any notifier exists; a test that needs another user sets auth
    // again.
    Fixture() {
        logger.init(logStore);
        auth.set(signedIn(kMe, QStringLiteral("Me")));
        exec(QStringLiteral("DELETE FROM workspaces"));
    }
    static AuthState signedIn(const QString& userId, std::optional<QString> name) {
        AuthState s;
        s.status = AuthStatus::authenticated;
        s.userId = userId;
        s.username = std::move(name);
        return s;
    }
    // The notifier is built on the first call and then reused, so a test can change auth or add
    // rows before it exists. It holds pointers to the fixture's members, so a later auth.set()
    // reaches the same notifier.
    MembersNotifier& members() {
        if (!owned)
            owned = std::make_unique<MembersNotifier>(&store.db(), api.api.get(), &sync, &auth, &logger);
        return *owned;
    }
    void exec(const QString& sql, const QList<SqlValue>& args = {}) {
        TestSupport::run(store->customStatement(sql, args));
    }
    // An empty serverId is bound as an empty SqlValue, not as an empty string, to stand for a
    // workspace the server does not know yet.
    void addWorkspace(const QString& id, const QString& serverId = QString()) {
        exec(QStringLiteral("INSERT INTO workspaces (id, server_id, name, icon, color, created_at) "
                            "VALUES (?, ?, 'W', 'x', '#112233', 1)"),
             {SqlValue(id), serverId.isEmpty() ? SqlValue() : SqlValue(serverId)});
    }
    // The row always belongs to kWs and starts with needs_push = 0, so a 1 found there later was
    // written by the notifier. The stored name is derived from the user: "user-b" becomes "Name
    // user-b".
    void addMember(const QString& id, const QString& userId, const QString& role,
                   const QString& serverId = QString()) {
        exec(QStringLiteral(
                 "INSERT INTO workspace_members (id, server_id, workspace_id, user_id, user_name, role, "
                 "needs_push) VALUES (?, ?, ?, ?, ?, ?, 0)"),
             {SqlValue(id), serverId.isEmpty() ? SqlValue() : SqlValue(serverId), SqlValue(kWs),
              SqlValue(userId), SqlValue(QStringLiteral("Name ") + userId), SqlValue(role)});
    }
    // Ordering by id gives the tests fixed positions: after ownedWorkspace, row 0 is mem_a and row
    // 1 is mem_b.
    QList<SqlRow> memberRows() {
        return TestSupport::run(
            store->customSelect(QStringLiteral("SELECT * FROM workspace_members ORDER BY id")));
    }
    // The flush comes first so that events still held by the logger reach logStore before it is
    // read.
    QStringList actions() {
        TestSupport::run(logger.flushNow());
        QStringList out;
        for (const ActivityLogEntry& e : logStore->all())
            out << e.action;
        return out;
    }
    // The viewer owns ws_1 (server id "srv-1") together with one plain member "mem_b".
    void ownedWorkspace() {
        // Only mem_b gets a server id of its own, which is what a server delete is later checked
        // against. Both rows go in before the load, so the load finds members and has no reason to
        // make an owner row.
        addWorkspace(kWs, QStringLiteral("srv-1"));
        addMember(QStringLiteral("mem_a"), kMe, QStringLiteral("owner"));
        addMember(QStringLiteral("mem_b"), QStringLiteral("user-b"), QStringLiteral("member"),
                  QStringLiteral("srv-b"));
        TestSupport::run(members().loadMembers(kWs));
    }
    // Logs in through the same api that members() hands to the notifier, so a later invitation is
    // sent with that session. This is separate from auth, which holds only the local sign-in state
    // and is not touched here.
    void signIntoServer() {
        const AuthResult r =
            TestSupport::run(AccountClient(*api.api).login(ApiFixture::kUser, ApiFixture::kPassword));
        QVERIFY(r.success);
    }

    // No constructor receives this clock, yet the first-load test expects joinedAt to equal its
    // time, so keep it ahead of everything that may ask for the time.
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    ApiFixture api;
    FakeSyncService sync;
    StateHolder<AuthState> auth;
    // Shared with the logger; the fixture keeps its own pointer to read the entries back.
    std::shared_ptr<MemoryActivityLogStore> logStore = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger logger;
    // Declared last so that it is destroyed first: the notifier points at store, api, sync, auth
    // and logger, which must outlive it.
    std::unique_ptr<MembersNotifier> owned;
};
} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", and each such
// run builds a new Fixture, so rows cannot affect one another.
class MembersProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLoadMakesTheSignedInUserOwnerOfAWorkspaceWithoutMembers_data() {
        QTest::addColumn<std::optional<QString>>("username");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("serverId");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("Me")) << "Me"
                               << "";
        // A user without a name is still stored with a readable one, the fixed text "User".
        QTest::newRow("no name") << std::optional<QString>() << "User"
                                 << "";
        // Synced at once after it was made, before anyone opened its members.
        QTest::newRow("synced workspace") << std::optional<QString>(QStringLiteral("Me")) << "Me"
                                          << "srv-1";
    }
    void firstLoadMakesTheSignedInUserOwnerOfAWorkspaceWithoutMembers() {
        QFETCH(std::optional<QString>, username);
        QFETCH(QString, stored);
        QFETCH(QString, serverId);
        Fixture f;
        // Must come before the first members() call, so that the load already sees this user name.
        f.auth.set(Fixture::signedIn(kMe, username));
        f.addWorkspace(kWs, serverId);
        TestSupport::run(f.members().loadMembers(kWs));
        const QList<WorkspaceMemberModel> list = f.members().state().membersOf(kWs);
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().id.startsWith(QStringLiteral("mem_")));
        QCOMPARE(list.first().userId, kMe);
        QCOMPARE(list.first().userName, stored);
        QCOMPARE(list.first().role, QStringLiteral("owner"));
        QCOMPARE(list.first().joinedAt, f.clock.now());
        QVERIFY(!f.members().state().isLoading);
        // The new owner row is flagged for push although the load starts no sync itself, so it
        // waits for a sync begun by something else.
        QCOMPARE(f.memberRows().first().value(QStringLiteral("needs_push")).toInteger(), 1);
        // A load writes no event and starts no sync.
        QCOMPARE(f.sync.syncCalls, 0);
        QVERIFY(f.actions().isEmpty());
    }

    // Each row takes away one thing the owner row depends on: the workspace's own row or a
    // signed-in user. A server id on the workspace does not make up for the missing user.
    void noOwnerRowIsMadeWhereItWouldBeWrong_data() {
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<bool>("workspaceExists");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no workspace row") << "" << false << true;
        QTest::newRow("nobody signed in") << "" << true << false;
        QTest::newRow("synced, nobody signed in") << "srv-1" << true << false;
    }
    void noOwnerRowIsMadeWhereItWouldBeWrong() {
        QFETCH(QString, serverId);
        QFETCH(bool, workspaceExists);
        QFETCH(bool, signedIn);
        Fixture f;
        if (!signedIn)
            f.auth.set(AuthState{AuthStatus::unauthenticated});
        if (workspaceExists)
            f.addWorkspace(kWs, serverId);
        TestSupport::run(f.members().loadMembers(kWs));
        QVERIFY(f.memberRows().isEmpty());
        // The key must be present even though the list is empty: that is how a workspace loaded
        // without members differs from one that was never loaded.
        QVERIFY(f.members().state().membersByWorkspace.contains(kWs));
        QVERIFY(f.members().state().membersOf(kWs).isEmpty());
    }

    void overlappingFirstLoadsMakeOneOwnerRow() {
        Fixture f;
        f.addWorkspace(kWs);
        // The first load is started without waiting and the second overlaps it. If both read the
        // empty table before either wrote, each would insert an owner, giving two rows instead of
        // one.
        spawn(f.members().loadMembers(kWs));
        TestSupport::run(f.members().loadMembers(kWs));
        // Running the second load to its end does not prove that the spawned one has ended too, so
        // wait for the loading flag before counting.
        QTRY_VERIFY(!f.members().state().isLoading);
        QCOMPARE(f.memberRows().size(), 1);
        QCOMPARE(f.members().state().membersOf(kWs).size(), 1);
    }

    void banAndRoleChangeOnlyTheirColumnOfTheStoredRow() {
        Fixture f;
        f.ownedWorkspace();
        // A pull renamed the member after the list was loaded: the change must not undo it.
        f.exec(QStringLiteral("UPDATE workspace_members SET user_name = 'Pulled' WHERE id = 'mem_b'"));
        // At this point the notifier's list still says "Name user-b" while the table says
        // "Pulled"; writing the whole member back from the list would bring the old name back.
        TestSupport::run(f.members().toggleBan(kWs, QStringLiteral("mem_b"), true));
        TestSupport::run(f.members().updateRole(kWs, QStringLiteral("mem_b"), QStringLiteral("owner")));
        const SqlRow row = f.memberRows().at(1);
        QCOMPARE(row.value(QStringLiteral("user_name")).toText(), QStringLiteral("Pulled"));
        QCOMPARE(row.value(QStringLiteral("is_banned")).toInteger(), 1);
        QCOMPARE(row.value(QStringLiteral("role")).toText(), QStringLiteral("owner"));
        QCOMPARE(row.value(QStringLiteral("server_id")).toText(), QStringLiteral("srv-b"));
        QCOMPARE(row.value(QStringLiteral("needs_push")).toInteger(), 1);
        const WorkspaceMemberModel b = f.members().state().membersOf(kWs).at(1);
        QVERIFY(b.isBanned);
        QCOMPARE(b.role, QStringLiteral("owner"));
        // One sync is expected for each of the two changes. The check polls because the count may
        // rise only after the calls have returned.
        QTRY_COMPARE(f.sync.syncCalls, 2);
        QCOMPARE(f.actions(), (QStringList{QStringLiteral("ban"), QStringLiteral("update_role")}));
    }

    void removeDeletesOnTheServerFirstThenLocally() {
        Fixture f;
        f.ownedWorkspace();
        TestSupport::run(f.members().removeMember(QStringLiteral("mem_b"), kWs));
        // The fake records a delete as type and server id, so this also shows that "srv-b" was
        // sent and not the local id "mem_b".
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("WorkspaceMember/srv-b")});
        QCOMPARE(f.memberRows().size(), 1);
        QCOMPARE(f.members().state().membersOf(kWs).size(), 1);
        QCOMPARE(f.actions(), QStringList{QStringLiteral("remove")});
    }

    // A removal tells whether the server has it: while sync is off or the cycle fails, the
    // member stays on the server until a later cycle sends the removal.
    void removeTellsWhetherTheServerHasTheRemoval_data() {
        // The outcome kind travels through the table as an int and is cast back when the fake is
        // set up.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("reached");
        QTest::newRow("sent") << int(SyncOutcome::Kind::Done) << true;
        QTest::newRow("sync off") << int(SyncOutcome::Kind::SkippedSyncOff) << false;
        QTest::newRow("cycle failed") << int(SyncOutcome::Kind::Failed) << false;
    }
    void removeTellsWhetherTheServerHasTheRemoval() {
        QFETCH(int, outcome);
        QFETCH(bool, reached);
        Fixture f;
        f.ownedWorkspace();
        f.sync.outcome = {SyncOutcome::Kind(outcome), QString()};
        QCOMPARE(TestSupport::run(f.members().removeMember(QStringLiteral("mem_b"), kWs)), reached);
        // In all three rows one sync is asked for and the member leaves the local list. A false
        // result therefore means "not on the server yet", not "nothing was removed".
        QCOMPARE(f.sync.syncCalls, 1);
        QCOMPARE(f.members().state().membersOf(kWs).size(), 1);
    }

    void unknownMembersChangeNothing() {
        Fixture f;
        f.ownedWorkspace();
        TestSupport::run(f.members().toggleBan(kWs, QStringLiteral("mem_x"), true));
        TestSupport::run(f.members().updateRole(kWs, QStringLiteral("mem_x"), QStringLiteral("owner")));
        // Removal is tried with an id that exists nowhere, then with the real mem_b under a
        // workspace it does not belong to. The second must not delete mem_b from ws_1, so member
        // and workspace have to match.
        TestSupport::run(f.members().removeMember(QStringLiteral("mem_x"), kWs));
        TestSupport::run(
            f.members().removeMember(QStringLiteral("mem_b"), QStringLiteral("ws_never_loaded")));
        QCOMPARE(f.memberRows().size(), 2);
        QCOMPARE(f.sync.syncCalls, 0);
        QVERIFY(f.actions().isEmpty());
    }

    void nonOwnersCannotChangeMembers() {
        Fixture f;
        f.ownedWorkspace();
        // The user changes after the list was loaded. The list still names kMe as owner and user-b
        // as plain member, so the permission check has to use whoever is signed in at the time of
        // the call.
        f.auth.set(Fixture::signedIn(QStringLiteral("user-b"), QStringLiteral("B")));
        QVERIFY_THROWS_EXCEPTION(MemberPermissionError,
                                 TestSupport::run(f.members().toggleBan(kWs, QStringLiteral("mem_a"), true)));
        QVERIFY_THROWS_EXCEPTION(
            MemberPermissionError,
            TestSupport::run(f.members().updateRole(kWs, QStringLiteral("mem_a"), QStringLiteral("member"))));
        QVERIFY_THROWS_EXCEPTION(MemberPermissionError,
                                 TestSupport::run(f.members().removeMember(QStringLiteral("mem_a"), kWs)));
        QVERIFY_THROWS_EXCEPTION(MemberPermissionError,
                                 TestSupport::run(f.members().inviteMember(QStringLiteral("x@y.z"),
                                                                           QStringLiteral("srv-1"), kWs)));
        // Row 0 is mem_a, the target of the refused calls. Neither a server delete nor an invite
        // request may have gone out, so the check must come before any work.
        QCOMPARE(f.memberRows().at(0).value(QStringLiteral("is_banned")).toInteger(), 0);
        QCOMPARE(f.memberRows().size(), 2);
        QVERIFY(f.sync.deletes.isEmpty());
        QCOMPARE(f.api.server.count(QStringLiteral("POST"), QStringLiteral("workspaces/srv-1/invite/")), 0);
    }

    // Success means 200 or 201 here, not the whole 2xx range: a 204 has to be reported as a
    // failure.
    void invitationOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("204") << 204 << false;
        QTest::newRow("400") << 400 << false;
    }
    void invitationOutcomes() {
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        Fixture f;
        f.ownedWorkspace();
        f.signIntoServer();
        f.api.server.answer(QStringLiteral("POST"), QStringLiteral("workspaces/srv-1/invite/"), status,
                            QByteArray("{\"detail\":\"nope\"}"));
        try {
            TestSupport::run(f.members().inviteMember(QStringLiteral("x@y.z"), QStringLiteral("srv-1"), kWs));
            // Reached only when inviteMember returned normally, so a failure status that raises no
            // error is caught here, just as the catch branch catches a success status that throws.
            QVERIFY(succeeds);
            QCOMPARE(f.actions(), QStringList{QStringLiteral("invite")});
        } catch (const MemberServerError& e) {
            QVERIFY(!succeeds);
            // A 204 carries no body.
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Failed to invite member: ") +
                         (status == 204 ? QString() : QStringLiteral("{\"detail\":\"nope\"}")));
            QVERIFY(f.actions().isEmpty());
        }
        // The request is inspected for failures too, since it was sent whatever the answer was.
        const RecordedRequest r =
            f.api.server.requests(QStringLiteral("POST"), QStringLiteral("workspaces/srv-1/invite/")).first();
        QCOMPARE(r.object().value(QStringLiteral("email")).toString(), QStringLiteral("x@y.z"));
        // An invitation writes no row.
        QCOMPARE(f.memberRows().size(), 2);
    }

    void theServerRefusesInvitationsFromNonOwners() {
        Fixture f;
        f.ownedWorkspace();
        // No canned answer is set here; the fake server's own owner rule refuses. The notifier's
        // local check passes because mem_a is still the owner in its list.
        f.signIntoServer();
        // Locally an owner, but the server knows better (the role was taken away elsewhere).
        f.api.server.setWorkspaceOwners(QStringLiteral("srv-1"), {QStringLiteral("somebody-else")});
        try {
            TestSupport::run(f.members().inviteMember(QStringLiteral("x@y.z"), QStringLiteral("srv-1"), kWs));
            QFAIL("the refusal was reported as success");
        } catch (const MemberServerError& e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Failed to invite member: ")));
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("Only owners")));
        }
    }

    // Ages count in full spans of 24 hours, not calendar days: 0.9 days before 7 March 09:30 is 6
    // March 11:54, yet it reads "Today". 6.9 days is cut down to 6, and from 7 days on the date is
    // shown without leading zeros. A join time in the future also reads "Today".
    void rules_data() {
        QTest::addColumn<qint64>("agoSecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.9 days") << qint64(0.9 * 86400) << "Today";
        QTest::newRow("future") << qint64(-3600) << "Today";
        QTest::newRow("6.9 days") << qint64(6.9 * 86400) << "6d ago";
        QTest::newRow("7 days") << qint64(7 * 86400) << "28/2/2025";
    }
    void rules() {
        QFETCH(qint64, agoSecs);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 7), QTime(9, 30));
        // A negative agoSecs moves the join time forward: -3600 gives 10:30, one hour after now.
        QCOMPARE(MemberRules::joinedText(now.addSecs(-agoSecs), now), text);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated .moc has to be included
// after it.
TOLVANE_TEST_MAIN(MembersProviderTest)
#include "tst_members_provider.moc"
