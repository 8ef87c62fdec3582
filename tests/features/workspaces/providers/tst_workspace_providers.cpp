/*
 * Checks how WorkspaceNotifier loads, creates, updates and deletes workspaces, when it adds a
 * default one, and how color and icon texts are turned into what is stored or shown. Tests seed
 * rows with plain SQL before the notifier is built, since building it starts the first load, and
 * then wait for its state to fill. Results are read from the tables, the notifier's state, the
 * fake sync service and the activity log. The last test also ties the notifier to a sign-in state
 * and follows it through sign-in, a pulled row, sign-out and sign-in again.
 */
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_state.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
const QString kWs = QStringLiteral("ws_1");
const QString kOther = QStringLiteral("ws_2");

struct Fixture {
    Fixture() {
        logger.init(logStore);
        // The tests decide for themselves whether the store is empty, which is the condition for a
        // default workspace, so any existing rows go first.
        exec(QStringLiteral("DELETE FROM workspaces"));
    }
    // Callers wait for state() to fill without calling loadWorkspaces(), because the constructor
    // starts a load; add the rows a test needs before this call. The fixture owns the notifier,
    // and a second call destroys the first one and leaves its pointer dangling.
    WorkspaceNotifier* make() {
        owned = std::make_unique<WorkspaceNotifier>(&store.db(), &sync, &logger);
        return owned.get();
    }
    void exec(const QString& sql, const QList<SqlValue>& args = {}) {
        TestSupport::run(store->customStatement(sql, args));
    }
    // Table and condition are joined into the SQL text as they are; only values passed in args are
    // bound to the "?" marks.
    int count(const QString& table, const QString& where = QString(), const QList<SqlValue>& args = {}) {
        const QList<SqlRow> rows = TestSupport::run(
            store->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table +
                                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                                args));
        return int(rows.value(0).value(QStringLiteral("n")).toInteger());
    }
    // createdAt is in seconds since the epoch. Tests give the second workspace 2000 against the
    // default 1000, so the two have a clear order in time. needs_push starts at 0, so a 1 seen
    // later was set by the notifier.
    void addWorkspace(const QString& id, const QString& serverId = QString(), qint64 createdAt = 1000) {
        exec(QStringLiteral(
                 "INSERT INTO workspaces (id, server_id, name, icon, color, created_at, needs_push) "
                 "VALUES (?, ?, ?, 'x', '#112233', ?, 0)"),
             {SqlValue(id), serverId.isEmpty() ? SqlValue() : SqlValue(serverId),
              SqlValue(QStringLiteral("Name ") + id), SqlValue(createdAt)});
    }
    // One record of every kind in the workspace, one with a server id and one without.
    void fillWorkspace(const QString& ws) {
        // For ws_1 the first pass makes id "ws_1-srv" with server id "ws_1-a", the second id
        // "ws_1-local" without a server id. The same pair is used in each table, so an expected
        // delete such as "Note/ws_1-a" differs from the others only by its type.
        for (const QString& s : {QStringLiteral("a"), QString()}) {
            const QString sid = s.isEmpty() ? QString() : ws + QLatin1Char('-') + s;
            const SqlValue server = sid.isEmpty() ? SqlValue() : SqlValue(sid);
            const QString id = ws + (s.isEmpty() ? QStringLiteral("-local") : QStringLiteral("-srv"));
            const QList<SqlValue> args{SqlValue(id), server, SqlValue(ws)};
            exec(QStringLiteral("INSERT INTO notes (id, server_id, workspace_id, title, content, delta_json, "
                                "created_at) VALUES (?, ?, ?, 't', 'c', '[]', 1)"),
                 args);
            exec(QStringLiteral("INSERT INTO goal_books (id, server_id, workspace_id, title, created_at) "
                                "VALUES (?, ?, ?, 't', 1)"),
                 args);
            // A goal has no workspace column and hangs on its goal book: "ws_1-srv-goal" points to
            // book "ws_1-srv". Deleting a workspace has to find goals through their books.
            exec(QStringLiteral("INSERT INTO goals (id, server_id, goal_book_id, description, created_at) "
                                "VALUES (?, ?, ?, 'd', 1)"),
                 {SqlValue(id + QStringLiteral("-goal")),
                  sid.isEmpty() ? SqlValue() : SqlValue(sid + QStringLiteral("-goal")), SqlValue(id)});
            exec(QStringLiteral("INSERT INTO timelines (id, server_id, workspace_id, title, created_at) "
                                "VALUES (?, ?, ?, 't', 1)"),
                 args);
            exec(QStringLiteral("INSERT INTO timings (id, server_id, workspace_id, date, title, created_at) "
                                "VALUES (?, ?, ?, '2025-01-01', 't', 1)"),
                 args);
            exec(QStringLiteral(
                     "INSERT INTO summaries (id, server_id, workspace_id, title, importance, created_at) "
                     "VALUES (?, ?, ?, 't', 'Standard', 1)"),
                 args);
            exec(QStringLiteral("INSERT INTO pages (id, server_id, workspace_id, title, html_content) "
                                "VALUES (?, ?, ?, 't', '')"),
                 args);
            exec(QStringLiteral("INSERT INTO events (id, server_id, workspace_id, title, date, recurrence) "
                                "VALUES (?, ?, ?, 't', 1, 'none')"),
                 args);
            exec(QStringLiteral("INSERT INTO alarms (id, server_id, workspace_id, title, time) "
                                "VALUES (?, ?, ?, 't', '08:00')"),
                 args);
        }
        exec(QStringLiteral("INSERT INTO boards (id, workspace_id, name) VALUES (?, ?, 'b')"),
             {SqlValue(ws + QStringLiteral("-board")), SqlValue(ws)});
        // Board items likewise reach the workspace only through their board, so they need a check
        // of their own after a delete.
        exec(QStringLiteral("INSERT INTO board_items (id, board_id, type, target_id, x, y) VALUES (?, ?, "
                            "'n', 't', 0, 0)"),
             {SqlValue(ws + QStringLiteral("-item")), SqlValue(ws + QStringLiteral("-board"))});
        // The member has a server id, yet the delete test expects no server delete for it; members
        // go only from the local table.
        exec(QStringLiteral(
                 "INSERT INTO workspace_members (id, server_id, workspace_id, user_id, user_name, role) "
                 "VALUES (?, 'm-srv', ?, 'u1', 'Ann', 'owner')"),
             {SqlValue(ws + QStringLiteral("-mem")), SqlValue(ws)});
        exec(QStringLiteral(
                 "INSERT INTO chat_messages (id, workspace_id, sender_id, sender_name, content, sent_at) "
                 "VALUES (?, ?, 'u1', 'Ann', 'hi', 1)"),
             {SqlValue(ws + QStringLiteral("-chat")), SqlValue(ws)});
    }
    // Keeps the order of the notifier's state, so comparing with a fixed list checks the sorting
    // as well.
    QStringList ids(WorkspaceNotifier* n) const {
        QStringList out;
        for (const WorkspaceModel& w : n->state())
            out << w.id;
        return out;
    }
    // Flushes the logger first, so that events it still holds are counted.
    QStringList actions() {
        TestSupport::run(logger.flushNow());
        QStringList out;
        for (const ActivityLogEntry& e : logStore->all())
            out << e.action;
        return out;
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    std::shared_ptr<MemoryActivityLogStore> logStore = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger logger;
    // Last member, so it is destroyed before the store, sync service and logger it points to.
    std::unique_ptr<WorkspaceNotifier> owned;
};

// These are the filled tables that carry a workspace_id. goals and board_items have none and are
// checked separately through their parents.
const QStringList kChildTables = {QStringLiteral("notes"),        QStringLiteral("goal_books"),
                                  QStringLiteral("timelines"),    QStringLiteral("timings"),
                                  QStringLiteral("summaries"),    QStringLiteral("pages"),
                                  QStringLiteral("events"),       QStringLiteral("alarms"),
                                  QStringLiteral("boards"),       QStringLiteral("workspace_members"),
                                  QStringLiteral("chat_messages")};
} // namespace

class WorkspaceProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A text starting with "#" is kept without looking at the rest. A leading 0x is replaced by
    // "#", and exactly six or eight hex digits get a "#" in front with their case unchanged. Other
    // inputs here become the default #5B4EE8.
    void validateColor_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("hash kept unchecked") << "#zz"
                                             << "#zz";
        QTest::newRow("0x eight digits") << "0xFF112233"
                                         << "#FF112233";
        QTest::newRow("time of day") << "12:30"
                                     << "#5B4EE8";
        QTest::newRow("date") << "2025-01-01"
                              << "#5B4EE8";
        QTest::newRow("six digits") << "a1b2c3"
                                    << "#a1b2c3";
        QTest::newRow("eight digits") << "80a1b2c3"
                                      << "#80a1b2c3";
        // All three characters are hex digits, but the length is neither six nor eight, so the
        // default is stored.
        QTest::newRow("three digits") << "abc"
                                      << "#5B4EE8";
        QTest::newRow("six not hex") << "ghijkl"
                                     << "#5B4EE8";
        QTest::newRow("empty") << ""
                               << "#5B4EE8";
    }
    void validateColor() {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        QCOMPARE(_validateColor(input), stored);
    }

    // Six digits are read as opaque, so E53935 becomes 0xFFE53935. With eight digits the first two
    // are the alpha, so 80112233 is half transparent. Text that is no number gives the fallback
    // color, and that includes "#zz", which _validateColor lets through into the store.
    void colorReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits opaque") << "#E53935" << quint32(0xFFE53935);
        QTest::newRow("eight digits carry alpha") << "#80112233" << quint32(0x80112233);
        QTest::newRow("no hash") << "112233" << quint32(0xFF112233);
        QTest::newRow("not a number") << "#zz" << quint32(kWorkspaceFallbackColor);
        QTest::newRow("empty") << "" << quint32(kWorkspaceFallbackColor);
    }
    void colorReading() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        // rgba() keeps the alpha channel in the comparison; rgb() would always report it as
        // opaque.
        QCOMPARE(workspaceColorOf(text).rgba(), QRgb(argb));
    }

    // A known key gives its glyph whatever its case, and an emoji is shown as stored. A word that
    // is no known key, or an empty text, gives the folder, so a raw key name never reaches the
    // screen.
    void iconsShowAGlyphNeverAKeyName_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default workspace key") << "home"
                                               << "🏠";
        QTest::newRow("import default key") << "briefcase"
                                            << "💼";
        QTest::newRow("key in capitals") << "Home"
                                         << "🏠";
        QTest::newRow("unknown key") << "dashboard_2"
                                     << "📁";
        QTest::newRow("emoji") << "🚀"
                               << "🚀";
        // This emoji is followed by a variation selector, so it is more than one code point and
        // must come back whole.
        QTest::newRow("emoji with selector") << "☁️"
                                             << "☁️";
        QTest::newRow("empty") << ""
                               << "📁";
    }
    void iconsShowAGlyphNeverAKeyName() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(workspaceIconText(stored), shown);
    }

    void firstLoadOfAnEmptyStoreMakesOnePinnedDefaultAndSyncs() {
        Fixture f;
        WorkspaceNotifier* n = f.make();
        // The load runs after make() has returned, so the state is polled rather than compared at
        // once.
        QTRY_COMPARE(n->state().size(), 1);
        const WorkspaceModel w = n->state().first();
        QVERIFY(w.id.startsWith(QStringLiteral("ws_default_")));
        QCOMPARE(w.name, QStringLiteral("Personal"));
        QCOMPARE(w.icon, QStringLiteral("home"));
        QCOMPARE(w.color, QStringLiteral("#5B4EE8"));
        QCOMPARE(w.description, std::optional<QString>(QStringLiteral("Your personal workspace")));
        QVERIFY(w.isPinned);
        QCOMPARE(w.serverId, std::nullopt);
        // The default is a record like one the user made: no server id yet, flagged for push, and
        // followed by one sync that can send it.
        QTRY_COMPARE(f.sync.syncCalls, 1);
        QCOMPARE(f.count(QStringLiteral("workspaces"), QStringLiteral("needs_push = 1")), 1);
    }

    void noDefaultIsMadeWhileTheFirstCycleAfterASignInRuns() {
        Fixture f;
        // With this set, an empty table is no proof that the user has no workspaces, as the
        // running cycle may still bring them. The load has to finish with an empty list and insert
        // nothing.
        f.sync.deferDefaultWorkspace = true;
        WorkspaceNotifier n(&f.store.db(), &f.sync, &f.logger);
        TestSupport::run(n.loadWorkspaces());
        QVERIFY(n.state().isEmpty());
        QCOMPARE(f.count(QStringLiteral("workspaces")), 0);
    }

    void overlappingLoadsOfAnEmptyStoreMakeOneDefault() {
        Fixture f;
        WorkspaceNotifier n(&f.store.db(), &f.sync, &f.logger);
        // Three loads are asked for on top of the one the constructor starts. Each could find the
        // table empty, so without sharing or ordering the work there would be several defaults.
        spawn(n.loadWorkspaces());
        spawn(n.loadWorkspaces());
        TestSupport::run(n.loadWorkspaces());
        // The spawned loads may outlast the awaited one, so the rows are counted only once the
        // first load is over.
        QTRY_VERIFY(!n.isFirstLoadRunning());
        QCOMPARE(f.count(QStringLiteral("workspaces")), 1);
        QCOMPARE(n.state().size(), 1);
    }

    void aFailedReadNeverInsertsADefault() {
        Fixture f;
        // A row the mapper cannot read makes every read of the table fail.
        f.exec(QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) "
                              "VALUES ('ws_bad', 'Bad', 'x', '#000000', 'not a time')"));
        WorkspaceNotifier n(&f.store.db(), &f.sync, &f.logger);
        // The error has to reach the caller. If it were swallowed and taken for "no rows", a
        // default would be added next to workspaces that are merely unreadable.
        QVERIFY_THROWS_EXCEPTION(std::exception, TestSupport::run(n.loadWorkspaces()));
        QTRY_VERIFY(!n.isFirstLoadRunning());
        // The one row counted is ws_bad itself; a default would make it two.
        QCOMPARE(f.count(QStringLiteral("workspaces")), 1);
        QVERIFY(n.state().isEmpty());
        QCOMPARE(f.sync.syncCalls, 0);
    }

    void createStoresTheValuesFlagsForPushSyncsAndLogs() {
        Fixture f;
        f.addWorkspace(kWs);
        WorkspaceNotifier* n = f.make();
        QTRY_COMPARE(n->state().size(), 1);
        // The color is passed without "#" to show that creation runs it through the same rules as
        // _validateColor.
        const QString id = TestSupport::run(n->createWorkspace(
            QStringLiteral("Work"), QStringLiteral("a1b2c3"), QString(), QStringLiteral("🚀"), true));
        QVERIFY(id.startsWith(QStringLiteral("ws_")));
        // kWs was created at second 1000 and the new workspace in 2025, so the new one comes last.
        QCOMPARE(f.ids(n), (QStringList{kWs, id}));
        const WorkspaceModel w = n->state().last();
        QCOMPARE(w.color, QStringLiteral("#a1b2c3"));
        // An empty description stays the empty text, not null.
        QCOMPARE(w.description, std::optional<QString>(QString()));
        QVERIFY(w.isPinned);
        QCOMPARE(w.createdAt, f.clock.now());
        QCOMPARE(f.count(QStringLiteral("workspaces"), QStringLiteral("id = ? AND needs_push = 1"),
                         {SqlValue(id)}),
                 1);
        QTRY_COMPARE(f.sync.syncCalls, 1);
        QCOMPARE(f.actions(), QStringList{QStringLiteral("create")});
    }

    void updateKeepsServerIdAndCreationAndFlagsForPushAgain() {
        Fixture f;
        // Server id and creation time get unusual values here, so a rewritten row that lost or
        // reset either of them would show.
        f.addWorkspace(kWs, QStringLiteral("srv-1"), 1234);
        WorkspaceNotifier* n = f.make();
        QTRY_COMPARE(n->state().size(), 1);
        TestSupport::run(n->updateWorkspace(kWs, QStringLiteral("Renamed"), QStringLiteral("#e53935"),
                                            std::nullopt, QStringLiteral("home"), false));
        const WorkspaceModel w = n->state().first();
        QCOMPARE(w.name, QStringLiteral("Renamed"));
        QCOMPARE(w.serverId, std::optional<QString>(QStringLiteral("srv-1")));
        QCOMPARE(w.createdAt.toSecsSinceEpoch(), 1234);
        QCOMPARE(w.description, std::nullopt);
        // addWorkspace stored needs_push = 0 and no updated_at, so both values can only come from
        // the update.
        QCOMPARE(f.count(QStringLiteral("workspaces"),
                         QStringLiteral("needs_push = 1 AND updated_at IS NOT NULL")),
                 1);
        QCOMPARE(f.actions(), QStringList{QStringLiteral("update")});

        // An id without a row changes nothing and records nothing.
        const int syncs = f.sync.syncCalls;
        TestSupport::run(n->updateWorkspace(QStringLiteral("ws_gone"), QStringLiteral("X"),
                                            QStringLiteral("#000000"), std::nullopt, QString(), false));
        QCOMPARE(f.count(QStringLiteral("workspaces")), 1);
        QCOMPARE(f.sync.syncCalls, syncs);
    }

    void deleteRemovesEveryRecordOfTheWorkspaceHereAndOnTheServer() {
        Fixture f;
        f.addWorkspace(kWs, QStringLiteral("srv-ws"));
        // The second workspace is filled the same way and serves as a control: none of its records
        // may go.
        f.addWorkspace(kOther, QString(), 2000);
        f.fillWorkspace(kWs);
        f.fillWorkspace(kOther);
        WorkspaceNotifier* n = f.make();
        QTRY_COMPARE(n->state().size(), 2);
        // The server deletes are compared as an exact list, so a changed order, a duplicate or an
        // extra entry fails the test as well as a missing one.
        TestSupport::run(n->deleteWorkspace(kWs));

        // Children before their containers, the workspace last; rows without a server id ask
        // nothing of the server.
        QCOMPARE(f.sync.deletes,
                 (QStringList{"Note/ws_1-a", "Goal/ws_1-a-goal", "GoalBook/ws_1-a", "Timeline/ws_1-a",
                              "Timing/ws_1-a", "Summary/ws_1-a", "Page/ws_1-a", "Event/ws_1-a",
                              "Alarm/ws_1-a", "Workspace/srv-ws"}));
        // The second count matters as much as the first: it fails if a delete forgets its
        // workspace condition, and it proves that the table had been filled at all.
        for (const QString& table : kChildTables) {
            QCOMPARE(f.count(table, QStringLiteral("workspace_id = ?"), {SqlValue(kWs)}), 0);
            QVERIFY2(f.count(table, QStringLiteral("workspace_id = ?"), {SqlValue(kOther)}) > 0,
                     qPrintable(table));
        }
        // Goals are matched by the id of their book, which begins with the workspace id. The two
        // left for ws_2 are the one with a server id and the local one.
        QCOMPARE(f.count(QStringLiteral("goals"), QStringLiteral("goal_book_id LIKE 'ws_1%'")), 0);
        QCOMPARE(f.count(QStringLiteral("goals"), QStringLiteral("goal_book_id LIKE 'ws_2%'")), 2);
        QCOMPARE(f.count(QStringLiteral("board_items"), QStringLiteral("board_id = 'ws_1-board'")), 0);
        QCOMPARE(f.ids(n), QStringList{kOther});
        QCOMPARE(f.actions(), QStringList{QStringLiteral("delete")});
    }

    void deletingTheLastWorkspaceLeavesANewDefault() {
        Fixture f;
        f.addWorkspace(kWs);
        WorkspaceNotifier* n = f.make();
        QTRY_COMPARE(n->state().size(), 1);
        TestSupport::run(n->deleteWorkspace(kWs));
        // Compared without polling: deleteWorkspace must have put the new default in place by the
        // time it completes, so the list is not left empty.
        QCOMPARE(n->state().size(), 1);
        QVERIFY(n->state().first().id.startsWith(QStringLiteral("ws_default_")));
        // The deleted workspace had no server id, so there is nothing to ask of the server.
        QVERIFY(f.sync.deletes.isEmpty());
        // An unknown id does nothing.
        TestSupport::run(n->deleteWorkspace(QStringLiteral("ws_gone")));
        QCOMPARE(n->state().size(), 1);
    }

    // The list follows the user, and while one is signed in every workspace the store takes in
    // (a pull's rows once they commit); the store emptied after a sign-out gets no default one.
    void followsTheUserAndTheStore() {
        Fixture f;
        f.addWorkspace(kWs);
        StateHolder<AuthState> auth;
        WorkspaceNotifier* n = f.make();
        n->follow(&auth);
        QTRY_COMPARE(n->state().size(), 1);

        // Added behind the notifier's back, so the list staying at 1 shows that neither of the
        // next two states reloads it, and the later 2 shows that signing in does.
        f.addWorkspace(kOther, QString(), 2000);
        auth.set(AuthState{AuthStatus::loading});
        auth.set(AuthState{AuthStatus::error});
        // The store answers in order: a load started by those changes would have landed by now.
        TestSupport::run(f.store->customSelect(QStringLiteral("SELECT 1")));
        QCOMPARE(n->state().size(), 1);

        auth.set(AuthState{AuthStatus::authenticated});
        QTRY_COMPARE(n->state().size(), 2);
        // Nothing asks for a load after this insert; the list must grow to 3 because the notifier
        // notices the store's change.
        WorkspacesCompanion pulled =
            WorkspacesCompanion::insert(QStringLiteral("ws_pulled"), QStringLiteral("Pulled"),
                                        QStringLiteral("x"), QStringLiteral("#112233"));
        pulled.createdAt = DbDateTime::fromSecsSinceEpoch(3000);
        TestSupport::run(f.store->insertRow(pulled));
        QTRY_COMPARE(n->state().size(), 3);

        // The list has to be empty as soon as set() returns, so nothing of the signed-out user
        // stays visible while the store is being cleared.
        auth.set(AuthState{AuthStatus::unauthenticated});
        QVERIFY(n->state().isEmpty());
        TestSupport::run(f.store->clearAllData());
        // Lets pending events run, so a reaction to the cleared tables could start; the query
        // after it then waits behind any work that reaction queued. Only after both does a count
        // of 0 show that no default was made.
        QTest::qWait(0);
        TestSupport::run(f.store->customSelect(QStringLiteral("SELECT 1")));
        QCOMPARE(f.count(QStringLiteral("workspaces")), 0);
        QVERIFY(n->state().isEmpty());
        // The store is still empty, so signing in again is what allows the default workspace, the
        // one entry expected here.
        auth.set(AuthState{AuthStatus::authenticated});
        QTRY_COMPARE(n->state().size(), 1);
    }
};

// The generated .moc is included after the class because Q_OBJECT is used inside this .cpp file.
TOLVANE_TEST_MAIN(WorkspaceProvidersTest)
#include "tst_workspace_providers.moc"
