// The cycle as holders and screens see it: who may start one, how it ends, what waiting callers
// get, the sign-in listener with its timer, and the default workspace after a sign-in.
#include "core/utils/delay_scale.h"
#include "support/sync_device.h"
#include "support/test_main.h"

namespace {
// Both paths are passed with the method "POST" to the fake server's hold, answer, count and
// requests calls, so a fault and the count that checks it aim at the same endpoint.
const QString kPush = QStringLiteral("sync/push/");
const QString kPull = QStringLiteral("sync/pull/");

// A QCoro task starts running at the call and goes on after the returned Task is dropped, so a
// test can start a cycle and carry on while it is under way. The optional stays empty until the
// cycle ends, which is how tests tell a waiting call from an answered one. The coroutine writes
// through a bare pointer, so the caller's optional must outlive the cycle; tests wait for it with
// QTRY_VERIFY.
QCoro::Task<> runInto(SyncManager* engine, std::optional<SyncOutcome>* out) {
    *out = co_await engine->syncNow();
}

int workspaceCount(AppDatabase& db) {
    return int(TestSupport::run(db.getWorkspaces()).size());
}
} // namespace

// Each test builds one or more SyncDevice objects on a shared FakeServer and drives cycles either
// to their end with sync() or in the background with runInto(). Tests that need a moment inside a
// cycle hold a request at the server, change something on the device, then release it. Devices are
// locals of the test, so they are destroyed before cleanup() drops the server they were built on.
// Sign-in itself runs a cycle, which is why many tests clear the request log after it.
class SyncCycleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so records,
    // prepared answers and held requests do not carry over from one row to the next.
    void init() {
        server = std::make_unique<FakeServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw-ann"));
        server->addUser(QStringLiteral("ben"), QStringLiteral("ben@example.test"), QStringLiteral("pw-ben"));
    }
    void cleanup() { server.reset(); }

    // Covers the two reasons to skip a cycle, each with its own outcome kind: nobody signed in,
    // and sync switched off while somebody is.
    void noCycleWithoutSignInOrWithSyncOff() {
        SyncDevice device(*server);
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::SkippedSignedOut);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // Signing in has already sent requests. Dropping them from the log makes the count of 0
        // below speak for the skipped cycle alone.
        server->clearLog();
        device.enabled.set(false);
        // The whole state is compared afterwards, so a skipped cycle may change neither the phase
        // nor the time of the last sync.
        const SyncState before = device.engine().syncState();
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::SkippedSyncOff);
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(device.engine().syncState(), before);
    }

    void aSuccessfulCycleEndsInSuccessAndLogsStartAndSuccess() {
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const SyncState state = device.engine().syncState();
        QCOMPARE(state.phase, SyncPhase::success);
        QVERIFY(!state.errorMessage);
        QVERIFY(state.lastSyncedAtLocal.has_value());
        QCOMPARE(phaseText(state.phase), QStringLiteral("SyncPhase.success"));
    }

    void aFailedPushEndsInTheErrorStateAndTheNextCycleRuns() {
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // Taken after the sign-in, to show below that a failed cycle leaves the time of the last
        // successful one as it was.
        const SyncState before = device.engine().syncState();
        // Without a row waiting to be sent the cycle would have no reason to call the push
        // endpoint, and the prepared 500 would go unused.
        TestSupport::run(device.db().customStatement(QStringLiteral("UPDATE workspaces SET needs_push = 1")));
        // The final 1 limits the fault to one request. The same rows are still waiting when the
        // last sync() of this test runs, and that push gets a normal answer.
        server->answer(QStringLiteral("POST"), kPush, 500, QByteArray("oops"), 1);
        const SyncOutcome failed = device.sync();
        QCOMPARE(failed.kind, SyncOutcome::Kind::Failed);
        QCOMPARE(failed.message, QStringLiteral("Push failed: HTTP 500 oops"));
        QCOMPARE(device.engine().syncState().phase, SyncPhase::error);
        // The outcome carries the bare message, while the state and the error list carry it with
        // "Exception: " in front. Both forms are compared exactly, so a change of wording in
        // either one shows here.
        QCOMPARE(*device.engine().syncState().errorMessage,
                 QStringLiteral("Exception: Push failed: HTTP 500 oops"));
        QCOMPARE(device.engine().syncState().lastSyncedAtLocal, before.lastSyncedAtLocal);
        QVERIFY(device.errors().contains(QStringLiteral("Exception: Push failed: HTTP 500 oops")));
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
    }

    // A cycle that fails tells why in its kind; a configuration that cannot be used sends
    // nothing, so the server is not said to be out of reach.
    void aFailedCycleToldByItsCause_data() {
        // The fault is a plain word that the test body turns into a changed configuration or a
        // server fault; the kind is what the engine's state must report for it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<SyncFailureKind>("kind");
        QTest::newRow("server error") << QStringLiteral("500") << SyncFailureKind::serverError;
        QTest::newRow("connection dropped") << QStringLiteral("closed") << SyncFailureKind::unreachable;
        QTest::newRow("plain http address") << QStringLiteral("http") << SyncFailureKind::configuration;
        QTest::newRow("no address") << QStringLiteral("no address") << SyncFailureKind::configuration;
    }
    void aFailedCycleToldByItsCause() {
        QFETCH(QString, fault);
        QFETCH(SyncFailureKind, kind);
        // Configuration faults are put in before the device is built, because the device takes its
        // configuration in the constructor. The two server faults wait until after the sign-in.
        QJsonObject config = server->apiConfig();
        if (fault == QStringLiteral("http"))
            config.insert(QStringLiteral("base_url"), QStringLiteral("http://sync.example.test"));
        if (fault == QStringLiteral("no address"))
            config.remove(QStringLiteral("base_url"));
        SyncDevice device(*server, config);
        // With an unusable address no sign-in can go through the server, so the signed-in state is
        // put together by hand in the other branch.
        if (device.api().isReady()) {
            device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        } else {
            // A sign-in held from before: the cycle gets as far as its first request.
            device.api().startSignIn(QStringLiteral("access"), QStringLiteral("refresh"),
                                     QStringLiteral("ann"), std::nullopt);
            // The id is the one the server gave this user, so the state matches a real account.
            // The settle() after setting it lets whatever the change of state started come to rest
            // before the log is cleared.
            AuthState state;
            state.status = AuthStatus::authenticated;
            state.username = QStringLiteral("ann");
            state.userId = server->user(QStringLiteral("ann"))->id;
            device.auth.set(state);
            device.settle();
        }
        // Server faults are prepared after this point so that they hit the cycle under test. Set
        // any earlier, the cycle run by the sign-in would meet them first and use up the single
        // 500.
        server->clearLog();
        if (fault == QStringLiteral("500"))
            server->answer(QStringLiteral("POST"), kPull, 500, QByteArray("oops"), 1);
        if (fault == QStringLiteral("closed"))
            server->closeConnection(QStringLiteral("POST"), kPull);
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Failed);
        QCOMPARE(device.engine().syncState().phase, SyncPhase::error);
        QCOMPARE(device.engine().syncState().failure, kind);
        // The other two kinds need a request to reach the server before they can fail, so an empty
        // log is demanded for configuration faults alone.
        if (kind == SyncFailureKind::configuration)
            QCOMPARE(server->requests().size(), 0);
    }

    // Calls made while a cycle runs (each save asks for one) start one more cycle as soon as it
    // ends, however many they are, and learn how that one ended; with sync switched off
    // meanwhile, none follows and they learn how the running one ended.
    void callsDuringACycleAskForOneCycleToFollowIt_data() {
        QTest::addColumn<bool>("syncOffMeanwhile");
        QTest::newRow("sync on") << false;
        QTest::newRow("sync switched off meanwhile") << true;
    }
    void callsDuringACycleAskForOneCycleToFollowIt() {
        QFETCH(bool, syncOffMeanwhile);
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // Gives the first cycle something to push, and so a request that can be held.
        device.exec(QStringLiteral("UPDATE workspaces SET needs_push = 1"));
        server->clearLog();
        // Holding the push keeps the first cycle open for as long as the test needs, with no
        // reliance on timing.
        server->hold(QStringLiteral("POST"), kPush);
        std::optional<SyncOutcome> first, second, third;
        runInto(&device.engine(), &first);
        // Runs the event loop until the first push has arrived. From here on the first cycle is
        // certainly running, so the next two calls fall inside it.
        QTRY_COMPARE(server->heldCount(), 1);
        runInto(&device.engine(), &second);
        runInto(&device.engine(), &third);
        // Neither call may be answered at once with a skip or a failure; both have to wait.
        QVERIFY(!second && !third);
        if (syncOffMeanwhile)
            device.enabled.set(false);
        // The held push is answered with a 500, so the first cycle fails and its rows stay marked
        // for sending. That leaves the following cycle something to push.
        server->releaseHeld(500, QByteArray("busy"));
        QTRY_VERIFY(first && second && third);
        QCOMPARE(first->kind, SyncOutcome::Kind::Failed);
        // Both waiting callers get an equal outcome, since one cycle answers for the two of them.
        QCOMPARE(*third, *second);
        QCOMPARE(second->kind, syncOffMeanwhile ? SyncOutcome::Kind::Failed : SyncOutcome::Kind::Done);
        // With sync on there are two pushes: the held one that failed and one from the following
        // cycle. Three calls making three cycles would not fit this count. With sync off the held
        // push stays the only one.
        QCOMPARE(server->count(QStringLiteral("POST"), kPush), syncOffMeanwhile ? 1 : 2);
        QVERIFY(!device.engine().isSyncing());
    }

    // An alarm turned off starts a cycle; turned on again after that cycle's push went, while its
    // last pull runs, it reaches the server in the cycle that follows at once, not at the next
    // periodic one.
    void aSaveDuringACyclesLastPullGoesInTheCycleThatFollows() {
        // The first sync gives the alarm its server id, which the checks on the server's copy
        // need. After that, one toggle is pushed by a cycle and the other is saved while that same
        // cycle waits for its pull.
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        device.exec(
            QStringLiteral(
                "INSERT INTO alarms (id, workspace_id, title, time, is_enabled, created_at, updated_at) "
                "VALUES ('al_wake', ?, 'Wake up', '07:00', 1, 1600000000, 1600000000)"),
            {SqlValue(TestSupport::run(device.db().getWorkspaces()).first().id)});
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QString serverId = TestSupport::run(device.db().getById<Alarm>(QStringLiteral("al_wake")))
                                     ->serverId.value_or(QString());
        QVERIFY(!serverId.isEmpty());
        // Reads the server's own record, not the device's row, so it shows what has really
        // arrived. It must be called after the alarm has a server id, as the record is looked up
        // by that id and used without a check.
        auto enabledOnServer = [&] {
            return server->sync()
                .record(QStringLiteral("alarms"), serverId)
                ->value(QStringLiteral("is_enabled"))
                .toBool();
        };
        // Does what a save does to the row: changes the value, marks it for sending and raises
        // updated_at by one, so the second toggle is newer than the first.
        auto toggle = [&](bool on) {
            device.exec(QStringLiteral("UPDATE alarms SET is_enabled = ?, needs_push = 1, updated_at = "
                                       "updated_at + 1 WHERE id = 'al_wake'"),
                        {SqlValue(qint64(on))});
        };
        // The pull after the push is held until the second toggle is saved.
        server->sync().afterPush = [this] { server->hold(QStringLiteral("POST"), kPull); };
        toggle(false);
        std::optional<SyncOutcome> first, second;
        runInto(&device.engine(), &first);
        // The hold is set by the hook that runs after the push, so one held request means the push
        // is done and the cycle is now in its pull.
        QTRY_COMPARE(server->heldCount(), 1);
        // The hook must go before the second cycle pushes. Otherwise it would hold that cycle's
        // pull as well, and the second caller would never be answered.
        server->sync().afterPush = nullptr;
        // The first toggle has already arrived as "off", so an "on" found at the end can only come
        // from a later push.
        QVERIFY(!enabledOnServer());
        toggle(true);
        // Asked for while the first cycle is still held in its pull, so this call waits for the
        // cycle after it.
        runInto(&device.engine(), &second);
        server->releaseHeld();
        QTRY_VERIFY(first && second);
        QCOMPARE(first->kind, SyncOutcome::Kind::Done);
        QCOMPARE(second->kind, SyncOutcome::Kind::Done);
        QVERIFY(enabledOnServer());
        // The flag is cleared by the second cycle. The end of the first must not clear it, or the
        // second toggle would never be sent.
        QCOMPARE(TestSupport::run(device.db().getById<Alarm>(QStringLiteral("al_wake")))->needsPush, false);
    }

    void theSignInListenerRunsACycleAndTheTimerUntilSignOut() {
        // The 600-second period passes in 30 ms for this engine.
        const double scale = DelayScale::msPerSecond();
        // 600 seconds at 0.05 ms per second make 30 ms. The scale is global, so it is changed just
        // while the device is built and then put back, leaving other delays at their usual length.
        DelayScale::setMsPerSecond(0.05);
        SyncDevice device(*server);
        DelayScale::setMsPerSecond(scale);
        device.periodic = true;
        QVERIFY(!device.engine().periodicSyncRunning());
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        QVERIFY(device.engine().periodicSyncRunning());
        QVERIFY(server->count(QStringLiteral("POST"), kPull) >= 1);
        // A change of the ban fields alone starts nothing.
        server->clearLog();
        // A copy of the current state keeps the status and the user as they are, so the ban flag
        // is the one thing the listener sees change.
        AuthState banned = device.auth.state();
        banned.isBanned = true;
        device.auth.set(banned);
        QCOMPARE(server->count(QStringLiteral("POST"), kPull), 0);
        // The periodic tick runs cycles while sync is on and nothing while it is off.
        QTRY_VERIFY(server->count(QStringLiteral("POST"), kPull) >= 1);
        // Lets a cycle begun by a tick finish before sync goes off. The second settle() and the
        // cleared log then keep a late request from being counted against the quiet period.
        device.settle();
        device.enabled.set(false);
        device.settle();
        server->clearLog();
        // The periodic tick is a real timer: several of its periods pass with nothing sent.
        QTest::qWait(200);
        // The 200 ms wait spans six full periods of 30 ms, so several ticks have had their chance
        // to send something.
        QCOMPARE(server->count(QStringLiteral("POST"), kPull), 0);
        // Switching sync off does not stop the timer; its ticks just start nothing. Signing out is
        // what stops it, as the last check shows.
        QVERIFY(device.engine().periodicSyncRunning());
        device.signOut();
        QVERIFY(!device.engine().periodicSyncRunning());
    }

    void aCycleOfASignedOutUserStopsWithoutWriting() {
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // Gives the server a workspace this device does not have, so the held pull has something
        // to bring that would be seen in the count if it were written.
        const QString ws = server->sync().seed(
            QStringLiteral("workspaces"), server->user(QStringLiteral("ann"))->id, QStringLiteral("ws_other"),
            QJsonObject{{"name", "Shared"}, {"icon", "i"}, {"color", "#000000"}, {"is_pinned", false}});
        Q_UNUSED(ws);
        server->hold(QStringLiteral("POST"), kPull);
        std::optional<SyncOutcome> outcome;
        runInto(&device.engine(), &outcome);
        QTRY_COMPARE(server->heldCount(), 1);
        // Counted while the pull is held, before anything from its answer can have been stored.
        const int before = workspaceCount(device.db());
        // An empty state stands for the sign-out here, set in the middle of the request. The
        // answer then arrives normally, and the cycle has to notice by itself that its user is
        // gone.
        device.auth.set(AuthState());
        server->releaseHeld();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->kind, SyncOutcome::Kind::SkippedSignedOut);
        QCOMPARE(workspaceCount(device.db()), before);
        // The stored sync time must not move to the server's time of this pull either. If it did,
        // a later pull could pass over the records that were not written.
        QVERIFY(!TestSupport::run(device.db().getLastSyncedAt()).has_value() ||
                TestSupport::run(device.db().getLastSyncedAt()) != server->sync().lastServerTime());
    }

    void aNewWorkspaceAndItsNotesReachTheServerInOneCycle() {
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // The workspace exists on this device alone and has no server id yet, so its notes cannot
        // name it to the server until it has been pushed.
        TestSupport::run(
            device.db().customStatement(QStringLiteral("INSERT INTO workspaces (id, name, icon, color, "
                                                       "created_at) VALUES ('wsN', 'New', 'i', '#000', 5)")));
        for (const char* id : {"n1", "n2"}) {
            TestSupport::run(device.db().customStatement(
                QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                               "VALUES (?, 'wsN', 'T', 'c', '[]', 6)"),
                {SqlValue(QString::fromLatin1(id))}));
        }
        server->clearLog();
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QList<RecordedRequest> pushes = server->requests(QStringLiteral("POST"), kPush);
        // Two requests are needed: the first carries the workspace by itself, and its answer
        // supplies the server id that the notes in the second one refer to.
        QCOMPARE(pushes.size(), 2);
        QCOMPARE(pushes[0].object().keys(), QStringList{QStringLiteral("workspaces")});
        QVERIFY(!pushes[1].object().contains(QStringLiteral("workspaces")));
        const QString wsServerId =
            TestSupport::run(device.db().getById<Workspace>(QStringLiteral("wsN")))->serverId.value();
        // The notes are stored with the local id 'wsN' but must be sent with the server's id for
        // that workspace.
        for (const QJsonValue& n : pushes[1].object().value(QStringLiteral("notes")).toArray())
            QCOMPARE(n.toObject().value(QStringLiteral("workspace")).toString(), wsServerId);
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 2);
        QCOMPARE(TestSupport::run(device.db().getAllForPush<Note>()).size(), 0);
    }

    // A push larger than one request goes in several, one after the other, each within its
    // bounds: the server gets every record once, this device marks each one sent, and the pull
    // that brings them back tells of nothing.
    void aLargePushGoesInRequestsOfBoundedSize() {
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        const QString ws = TestSupport::run(device.db().getWorkspaces()).first().id;
        // Each pair holds the name a type has in requests and the statement that fills its table.
        // The two names can differ: "calendar_timings" is stored in the table timings.
        const QList<QPair<QString, QString>> kinds{
            {QStringLiteral("notes"),
             QStringLiteral(
                 "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                 "SELECT 'n' || i, ?, 'Note ' || i, 'text', '[{\"insert\":\"text\\n\"}]', 1 FROM n")},
            {QStringLiteral("calendar_timings"),
             QStringLiteral("INSERT INTO timings (id, workspace_id, date, title, created_at) "
                            "SELECT 't' || i, ?, '2024-05-10', 'Timing ' || i, 1 FROM n")}};
        // Two types of 1,300 rows make 2,600 records to send in this cycle.
        const int each = 1'300;
        // The recursive query counts from 1 up to the limit: the row 1299 still passes "i < 1300"
        // and adds 1300, then it stops. The limit is filled in before the insert is appended, so
        // arg() does not touch the insert's text.
        for (const auto& [type, insert] : kinds)
            device.exec(QStringLiteral(
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                .arg(each) +
                            insert,
                        {SqlValue(ws)});
        server->clearLog();
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        const QList<RecordedRequest> pushes = server->requests(QStringLiteral("POST"), kPush);
        QVERIFY(pushes.size() > 1);
        for (const auto& [type, insert] : kinds) {
            qsizetype sent = 0;
            for (const RecordedRequest& push : pushes) {
                // The bound applies to a request as a whole, so records are added up over its
                // lists of different types before they are compared.
                qsizetype records = 0;
                for (const QJsonValue& list : push.object())
                    records += list.toArray().size();
                QVERIFY(records <= PushLimits().records);
                sent += push.object().value(type).toArray().size();
            }
            // The requests together carry exactly 1,300 of this type. A record sent twice would
            // raise the sum, and one left out would lower it.
            QCOMPARE(sent, each);
            QCOMPARE(server->sync().count(type), each);
        }
        QCOMPARE(device.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM notes WHERE needs_push = 1) + "
                                              "(SELECT COUNT(*) FROM timings WHERE needs_push = 1)")),
                 0);
        // Looks at the SyncNotices part of the state alone, as the phase and the time naturally
        // change with a cycle. Records that come back unchanged must not be reported as news.
        QVERIFY(static_cast<const SyncNotices&>(device.engine().syncState()).isEmpty());
    }

    // A parent saved with what lies below it reaches the server in the same cycle as they do,
    // parents first: each record names its parents by the server ids they were given.
    void aNewParentAndWhatLiesBelowItGoInOneCycle_data() {
        // The rows are statements run in the order given, with $WS standing for the id of the
        // signed-in user's workspace. The types are request names, which can differ from the table
        // names: timer_history is sent as "timer_runs".
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("types");
        // "parent>child": the child's first request comes after its parent's.
        QTest::addColumn<QStringList>("order");
        // A timeline already on the server, in the workspace the sign-in made.
        const QString run = QStringLiteral(
            "INSERT INTO timer_history (id, workspace_id, date, start_time, total_seconds, upload_time, "
            "created_at) VALUES ('run', $WS, 1700000000, 1700000000, 2111, 1700002111, 1700002111)");
        // The timeline 'study' is already on the server by then, so the run is the only new
        // parent. The numbers agree with each other: the upload time is the start plus 2,111
        // seconds, and the pause from 500 to 560 lasts 60.
        QTest::newRow("a stopwatch run with its timeline share and its break")
            << QStringList{run,
                           "INSERT INTO timer_timelines (id, run_id, timeline_id, title, start_time, "
                           "elapsed_seconds) VALUES ('share', 'run', 'study', 'Study', 1700000000, 2111)",
                           "INSERT INTO timer_pauses (id, run_id, stop_time, resume_time, duration_seconds) "
                           "VALUES ('pause', 'run', 1700000500, 1700000560, 60)"}
            << QStringList{"timer_runs", "timer_timelines", "timer_pauses"}
            << QStringList{"timer_runs>timer_timelines", "timer_runs>timer_pauses"};
        // The share has two new parents, the timeline and the run, and can go only when both have
        // server ids. No order is asked between the two parents themselves.
        QTest::newRow("a new timeline and a new run sharing it")
            << QStringList{"INSERT INTO timelines (id, workspace_id, title, created_at) "
                           "VALUES ('tl', $WS, 'Reading', 1)",
                           run,
                           "INSERT INTO timer_timelines (id, run_id, timeline_id, title, start_time, "
                           "elapsed_seconds) VALUES ('share', 'run', 'tl', 'Reading', 1700000000, 2111)"}
            << QStringList{"calendar_timelines", "timer_runs", "timer_timelines"}
            << QStringList{"calendar_timelines>timer_timelines", "timer_runs>timer_timelines"};
        QTest::newRow("a goal book and its goal")
            << QStringList{"INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', $WS, "
                           "'B', 1)",
                           "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g', 'gb', "
                           "'x', 1)"}
            << QStringList{"goal_books", "goals"} << QStringList{"goal_books>goals"};
        // Each level needs the server id of the one above, so this chain takes at least three
        // requests. The workspace is new too, so the rows name 'wsN' directly and hold no $WS.
        QTest::newRow("a new workspace down to a goal")
            << QStringList{"INSERT INTO workspaces (id, name, icon, color, created_at) "
                           "VALUES ('wsN', 'New', 'i', '#000', 5)",
                           "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', "
                           "'wsN', "
                           "'B', 6)",
                           "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g', 'gb', "
                           "'x', 7)"}
            << QStringList{"workspaces", "goal_books", "goals"}
            << QStringList{"workspaces>goal_books", "goal_books>goals"};
    }
    void aNewParentAndWhatLiesBelowItGoInOneCycle() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, types);
        QFETCH(QStringList, order);
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        const QString ws = TestSupport::run(device.db().getWorkspaces()).first().id;
        device.exec(QStringLiteral("INSERT INTO timelines (id, workspace_id, title, created_at) "
                                   "VALUES ('study', ?, 'Study', 1)"),
                    {SqlValue(ws)});
        // Sends the timeline 'study' ahead of time, so the rows added next can refer to a parent
        // the server already knows.
        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        for (const QString& row : std::as_const(rows)) {
            // A value is bound just for rows that have the placeholder; the others have no
            // parameter to bind it to.
            const bool inWorkspace = row.contains(QStringLiteral("$WS"));
            device.exec(QString(row).replace(QStringLiteral("$WS"), QStringLiteral("?")),
                        inWorkspace ? QList<SqlValue>{SqlValue(ws)} : QList<SqlValue>{});
        }
        // Leaves the tested cycle's requests alone in the log, so the positions compared below
        // start from its first push.
        server->clearLog();

        QCOMPARE(device.sync().kind, SyncOutcome::Kind::Done);
        // Every record is on the server, and nothing waits on this device.
        for (const QString& type : std::as_const(types))
            QVERIFY2(server->sync().count(type) >= 1, qPrintable(type));
        // Adds up the unsent rows of the seven tables involved, so one comparison with 0 covers
        // whichever of them the data row filled.
        QCOMPARE(device.scalar(QStringLiteral(
                     "SELECT (SELECT COUNT(*) FROM workspaces WHERE needs_push = 1) + (SELECT COUNT(*) FROM "
                     "goal_books WHERE needs_push = 1) + (SELECT COUNT(*) FROM goals WHERE needs_push = 1) + "
                     "(SELECT COUNT(*) FROM timelines WHERE needs_push = 1) + (SELECT COUNT(*) FROM "
                     "timer_history WHERE needs_push = 1) + (SELECT COUNT(*) FROM timer_timelines WHERE "
                     "needs_push = 1) + (SELECT COUNT(*) FROM timer_pauses WHERE needs_push = 1)")),
                 0);
        // Parents went first: each type's first request comes after its parent's.
        const QList<RecordedRequest> pushes = server->requests(QStringLiteral("POST"), kPush);
        // Gives the position of the first push that carries the type, or -1 when none does. The
        // cast on -1 keeps both returns of one type, which the lambda's deduced return type
        // requires.
        auto firstCarrying = [&](const QString& type) {
            for (qsizetype i = 0; i < pushes.size(); ++i) {
                if (pushes[i].object().contains(type))
                    return i;
            }
            return qsizetype(-1);
        };
        // For "workspaces>goal_books", a workspace first sent in request 0 and a goal book first
        // sent in request 1 pass as 0 < 1. The comparison is strict, so a parent and child first
        // sent in the same request fail.
        for (const QString& pair : std::as_const(order)) {
            const QStringList parentAndChild = pair.split(QLatin1Char('>'));
            QVERIFY2(firstCarrying(parentAndChild[0]) < firstCarrying(parentAndChild[1]), qPrintable(pair));
        }
    }

    void theDefaultWorkspaceIsMadeOnlyWhenTheStoreStaysEmpty() {
        SyncDevice first(*server);
        first.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        QCOMPARE(workspaceCount(first.db()), 1);
        QCOMPARE(TestSupport::run(first.db().getWorkspaces()).first().name, QStringLiteral("Personal"));
        // Pushed by the cycle that follows its making.
        QTRY_COMPARE(server->sync().count(QStringLiteral("workspaces")), 1);
        // The first device has to be at rest before the second signs in, so that the second finds
        // the workspace on the server and nothing is still on its way.
        first.settle();

        // This device starts with an empty store, but its first cycle brings "Personal" from the
        // server. The store is then no longer empty, so no second default is made and both counts
        // stay at 1.
        SyncDevice second(*server);
        second.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        QCOMPARE(workspaceCount(second.db()), 1);
        QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 1);
    }

    // The fault is prepared before the sign-in because the sign-in runs the cycle it is meant for.
    void theDefaultWorkspaceIsMadeAlsoAfterAFailedFirstCycle() {
        server->answer(QStringLiteral("POST"), kPull, 502, QByteArray("down"), 1);
        SyncDevice device(*server);
        device.signIn(QStringLiteral("ben"), QStringLiteral("pw-ben"));
        QCOMPARE(workspaceCount(device.db()), 1);
        // The decision must not be left pending after the failure; the workspace has been made and
        // nothing is still waiting to make it.
        QVERIFY(!device.engine().defaultWorkspaceDeferred());
    }

    // Signing in while sync is off or the server cannot be reached makes a default workspace to
    // work in; once a cycle reaches the server, the account's own workspaces replace it, so two
    // tries leave the account with its one "Personal".
    void signingInWhileSyncCannotRunAddsNoSecondDefaultWorkspace_data() {
        QTest::addColumn<bool>("syncOff");
        QTest::newRow("sync off") << true;
        QTest::newRow("server failing") << false;
    }
    void signingInWhileSyncCannotRunAddsNoSecondDefaultWorkspace() {
        QFETCH(bool, syncOff);
        SyncDevice first(*server);
        first.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        QTRY_COMPARE(server->sync().count(QStringLiteral("workspaces")), 1);
        first.settle();

        SyncDevice second(*server);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Two failing pulls are prepared, so a further cycle during the sign-in meets the
            // fault as well. Both must be used up by then, since the sync() below expects to
            // succeed.
            if (syncOff)
                second.enabled.set(false);
            else
                server->answer(QStringLiteral("POST"), kPull, 502, QByteArray("down"), 2);
            second.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
            // The user has one workspace to work in even though no cycle has succeeded since this
            // sign-in.
            QCOMPARE(workspaceCount(second.db()), 1);
            second.enabled.set(true);
            QCOMPARE(second.sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 1);
            QCOMPARE(workspaceCount(second.db()), 1);
            // A server id shows that the workspace left over is one the server knows, not a local
            // default that was never sent.
            QVERIFY(TestSupport::run(second.db().getWorkspaces()).first().serverId.has_value());
            second.signOut();
        }
    }

    // A pull of a theme leaves its colours in the order they are stored in, and a colour changed
    // on another device merges with a rename here that the editor saved with every colour.
    void aThemesColoursKeepTheirOrderAndMergeByValue() {
        SyncDevice a(*server);
        SyncDevice b(*server);
        a.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        b.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        // The keys are deliberately out of alphabetical order: 700, 500, then error. QJsonObject
        // sorts its keys, so a trip through it that did not restore the order would change this
        // text.
        const QString before = QStringLiteral("{\"color-primary-700\":\"#111111\",\"color-primary-500\":\"#"
                                              "222222\",\"color-error\":\"#333333\"}");
        // Differs from the first text in one colour alone: primary-500 goes from #222222 to
        // #444444.
        const QString after = QStringLiteral("{\"color-primary-700\":\"#111111\",\"color-primary-500\":\"#"
                                             "444444\",\"color-error\":\"#333333\"}");
        a.exec(QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) VALUES ('th', 'Dusk', ?)"),
               {SqlValue(before)});
        QCOMPARE(a.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(TestSupport::run(a.db().getCustomThemes()).first().colorsJson, before);
        QCOMPARE(b.sync().kind, SyncOutcome::Kind::Done);

        // No WHERE is needed, as this store holds a single theme.
        b.exec(QStringLiteral("UPDATE custom_themes SET colors_json = ?, needs_push = 1, updated_at = 100"),
               {SqlValue(after)});
        QCOMPARE(b.sync().kind, SyncOutcome::Kind::Done);
        // Device a saves the new name along with all the old colours, so its text still says
        // #222222 for the colour that b changed. Both edits carry updated_at 100, so neither can
        // win by being newer.
        a.exec(QStringLiteral("UPDATE custom_themes SET name = 'Dawn', colors_json = ?, needs_push = 1, "
                              "updated_at = 100"),
               {SqlValue(before)});
        QCOMPARE(a.sync().kind, SyncOutcome::Kind::Done);
        // The two edits touch different values, so the merge has to settle without reporting
        // anything kept from this device.
        QVERIFY(a.engine().syncState().keptHere.isEmpty());
        // Device b pushed before the rename existed on the server, so it needs one more cycle to
        // get the merged theme.
        QCOMPARE(b.sync().kind, SyncOutcome::Kind::Done);
        // Both devices end with the name from a and the colours from b, in the stored order.
        for (SyncDevice* d : {&a, &b}) {
            const CustomTheme theme = TestSupport::run(d->db().getCustomThemes()).first();
            QCOMPARE(theme.name, QStringLiteral("Dawn"));
            QCOMPARE(theme.colorsJson, after);
        }
    }

    void twoDevicesConvergeThroughOneServer() {
        SyncDevice a(*server);
        SyncDevice b(*server);
        a.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        b.signIn(QStringLiteral("ann"), QStringLiteral("pw-ann"));
        const Workspace ws = TestSupport::run(b.db().getWorkspaces()).first();
        QVERIFY(ws.serverId.has_value());
        // The row does not set needs_push, yet the next cycle sends it: a newly inserted row
        // counts as waiting to be sent.
        TestSupport::run(a.db().customStatement(
            QStringLiteral("INSERT INTO custom_themes (id, name, colors_json) VALUES ('th', 'Dusk', "
                           "'{\"color-primary-500\":\"#112233\"}')")));
        QCOMPARE(a.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b.sync().kind, SyncOutcome::Kind::Done);
        const QList<CustomTheme> onB = TestSupport::run(b.db().getCustomThemes());
        QCOMPARE(onB.size(), 1);
        QCOMPARE(onB.first().name, QStringLiteral("Dusk"));
        QCOMPARE(onB.first().colorsJson, QStringLiteral("{\"color-primary-500\":\"#112233\"}"));
        // A row that came from the server must not be marked for sending, or each pull would cause
        // a push of the same data.
        QVERIFY(!onB.first().needsPush);

        // B edits while A is offline; both come back and end with B's edit.
        CustomThemesCompanion edit;
        // Keeping the local id and the server id makes this an edit of the same theme. Without
        // them the server could end up with a second record, which the count of 1 at the end rules
        // out.
        edit.id = onB.first().id;
        edit.serverId = onB.first().serverId;
        edit.name = QStringLiteral("Dawn");
        edit.colorsJson = onB.first().colorsJson;
        edit.updatedAt = DbDateTime(QDateTime::currentDateTime());
        QVERIFY(TestSupport::run(b.db().replaceRow(edit)));
        // Device a takes no part while b pushes, so it learns of the edit in a single later pull.
        a.enabled.set(false);
        QCOMPARE(b.sync().kind, SyncOutcome::Kind::Done);
        a.enabled.set(true);
        QCOMPARE(a.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(TestSupport::run(a.db().getCustomThemes()).first().name, QStringLiteral("Dawn"));
        QCOMPARE(server->sync().count(QStringLiteral("custom_themes")), 1);
    }

private:
    // Made anew by init() and dropped by cleanup(), so it is valid just while a test runs.
    std::unique_ptr<FakeServer> server;
};

// The class is declared in a .cpp file, so moc's output for its Q_OBJECT has to be included below,
// after the class is complete.
TOLVANE_TEST_MAIN(SyncCycleTest)
#include "tst_sync_cycle.moc"
