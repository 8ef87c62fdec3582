/*
 * Exercises the timeline notifier against a temporary store and a fake sync engine, with no
 * widgets involved. Tests put rows in through the store or the notifier, run the asynchronous
 * calls to their end with TestSupport::run, then compare the published state per workspace, the
 * stored rows and the calls the sync engine recorded. A new Fixture per test keeps store, filter
 * and clock apart, while the activity log is shared by the tests and has to be initialised before
 * the first of them.
 */
#include "core/managers/user_activity_logger.h"
#include "features/timelines/providers/timeline_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // The log is created on first use and never deleted, so it outlives each fixture whose
    // notifier holds its address.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");

TimelinesCompanion storedTimeline(const QString& id, const QString& workspaceId = ws,
                                  std::optional<QString> serverId = {},
                                  std::optional<QString> userId = QStringLiteral("u1")) {
    TimelinesCompanion row;
    row.id = id;
    row.userId = userId;
    row.serverId = serverId;
    row.workspaceId = workspaceId;
    row.title = QStringLiteral("Stored ") + id;
    // Starting with the flag off means that a true needsPush later on comes from the notifier.
    row.needsPush = false;
    row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
    return row;
}

TimerTimelinesCompanion share(const QString& id, const QString& timelineId, qint64 seconds) {
    TimerTimelinesCompanion row;
    row.id = id;
    row.runId = QStringLiteral("run_") + id;
    row.timelineId = timelineId;
    row.title = QStringLiteral("t");
    row.startTime = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(8, 0)));
    row.elapsedSeconds = seconds;
    return row;
}

struct Fixture {
    Fixture() {
        notifier = std::make_unique<TimelineNotifier>(
            &store.db(), &sync, &filter, [] { return QStringLiteral("u1"); }, &testLog());
    }
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    SelectedUserIdHolder filter{std::nullopt};
    // Declared last because it is given the addresses of the store, sync engine and filter:
    // members are destroyed in reverse order, so the notifier goes before what it points to.
    std::unique_ptr<TimelineNotifier> notifier;
};
} // namespace

class TimelineProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the test functions, so the log has its in-memory store by the
    // time a notifier writes to it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void loadingPublishesOneWorkspaceAndKeepsTheOthers() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTimeline(QStringLiteral("1"))));
        TestSupport::run(f.store->insertRow(storedTimeline(QStringLiteral("2"), QStringLiteral("ws_2"))));
        TestSupport::run(f.notifier->loadTimelines(ws));
        TestSupport::run(f.notifier->loadTimelines(QStringLiteral("ws_empty")));
        QCOMPARE(f.notifier->timelinesFor(ws).size(), 1);
        // A loaded workspace without timelines still gets an entry, which tells it apart from one
        // that was not loaded, such as ws_2.
        QVERIFY(f.notifier->state().contains(QStringLiteral("ws_empty")));
        QVERIFY(f.notifier->timelinesFor(QStringLiteral("ws_empty")).isEmpty());
        QVERIFY(!f.notifier->state().contains(QStringLiteral("ws_2")));
        QCOMPARE(f.notifier->lastWorkspaceId(), QStringLiteral("ws_empty"));
        // A load asked for while one runs is run after it, whatever its workspace.
        auto running = f.notifier->loadTimelines(ws);
        TestSupport::run(f.notifier->loadTimelines(QStringLiteral("ws_2")));
        // The call for ws_2 has ended without publishing anything, because the load of the first
        // workspace was still under way. Finishing that first future also carries out the waiting
        // load, so ws_2 is there right after it.
        QVERIFY(!f.notifier->state().contains(QStringLiteral("ws_2")));
        TestSupport::run(std::move(running));
        QCOMPARE(f.notifier->timelinesFor(QStringLiteral("ws_2")).size(), 1);
    }

    void addStoresEmptyTextsAndFlagsThePush() {
        Fixture f;
        // The values go by position: title, time to spend in, description, expected time,
        // workspace.
        const QString id = TestSupport::run(f.notifier->addTimeline(
            {QStringLiteral("Reading"), QString(), QString(), QStringLiteral("01:00:00"), ws}));
        const Timeline row = *TestSupport::run(f.store->getById<Timeline>(id));
        QCOMPARE(row.timeToSpendIn, QString());
        QCOMPARE(row.description, QString());
        QCOMPARE(row.timeExpect, QStringLiteral("01:00:00"));
        QCOMPARE(row.userId, QStringLiteral("u1"));
        QVERIFY(!row.serverId);
        QVERIFY(!row.updatedAt);
        QVERIFY(row.needsPush);
        QCOMPARE(f.notifier->timelinesFor(ws).size(), 1);
        QTRY_COMPARE(f.sync.syncCalls, 1);
        // The log is shared with the other tests, so its newest entry is compared, not its length.
        const ActivityLogEntry logged = testLog().buffer().constLast();
        QCOMPARE(logged.action, QStringLiteral("create"));
        QCOMPARE(logged.feature, QStringLiteral("timelines"));
    }

    void updateKeepsIdentityAndWorksOffline() {
        Fixture f;
        TestSupport::run(
            f.store->insertRow(storedTimeline(QStringLiteral("1"), ws, QStringLiteral("srv-1"))));
        TestSupport::run(f.store->insertRow(storedTimeline(QStringLiteral("2"))));
        // The clock moves from 09:30:00 to 09:30:30 so that the edit has its own time, which
        // updatedAt must equal, while createdAt keeps its seeded value.
        f.clock.advanceSecs(30);
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2")})
            TestSupport::run(
                f.notifier->updateTimeline(id, {QStringLiteral("New ") + id, QStringLiteral("C:\\plan.pdf"),
                                                QStringLiteral("d"), QStringLiteral("00:30:00"), ws}));
        const Timeline synced = *TestSupport::run(f.store->getById<Timeline>(QStringLiteral("1")));
        QCOMPARE(synced.title, QStringLiteral("New 1"));
        QCOMPARE(synced.serverId, QStringLiteral("srv-1"));
        QCOMPARE(synced.userId, QStringLiteral("u1"));
        QCOMPARE(synced.createdAt.toStoredSeconds(), 1'600'000'000);
        QCOMPARE(synced.updatedAt->toLocal(), f.clock.now());
        QVERIFY(synced.needsPush);
        // Never pushed yet: saved locally all the same.
        const Timeline local = *TestSupport::run(f.store->getById<Timeline>(QStringLiteral("2")));
        QCOMPARE(local.title, QStringLiteral("New 2"));
        QCOMPARE(local.timeToSpendIn, QStringLiteral("C:\\plan.pdf"));
        QVERIFY(local.needsPush);
        // Unknown ids write nothing.
        const int syncs = f.sync.syncCalls;
        TestSupport::run(
            f.notifier->updateTimeline(QStringLiteral("x"), {QStringLiteral("t"), {}, {}, {}, ws}));
        TestSupport::run(f.notifier->deleteTimeline(ws, QStringLiteral("x")));
        // Leftover work gets the chance to finish first, so that a late sync call would show in
        // the count.
        TestSupport::settle(f.store.db());
        QCOMPARE(f.sync.syncCalls, syncs);
    }

    void deleteKeepsTheRunSharesAndCallsTheServerOnlyWhenSynced() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTimeline(QStringLiteral("1"))));
        TestSupport::run(
            f.store->insertRow(storedTimeline(QStringLiteral("2"), ws, QStringLiteral("srv-2"))));
        TestSupport::run(f.store->insertRow(share(QStringLiteral("a"), QStringLiteral("1"), 65)));
        // Timeline 1 has no server id, so its deletion stays local, and the 65 seconds recorded in
        // share a survive it.
        TestSupport::run(f.notifier->deleteTimeline(ws, QStringLiteral("1")));
        QVERIFY(f.sync.deletes.isEmpty());
        QCOMPARE(TestSupport::run(f.store->getTimerTimelinesForTimeline(QStringLiteral("1"))).size(), 1);
        TestSupport::run(f.notifier->deleteTimeline(ws, QStringLiteral("2")));
        // The server is addressed by the server id srv-2, not by the local id 2.
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("Timeline/srv-2")});
        QVERIFY(f.notifier->timelinesFor(ws).isEmpty());
    }

    void totalsSumTheRunShares() {
        Fixture f;
        // No timeline rows are stored here: the totals are read from the shares alone.
        TestSupport::run(f.store->insertRow(share(QStringLiteral("a"), QStringLiteral("1"), 3600)));
        TestSupport::run(f.store->insertRow(share(QStringLiteral("b"), QStringLiteral("1"), 125)));
        TestSupport::run(f.store->insertRow(share(QStringLiteral("c"), QStringLiteral("2"), 5)));
        // 3600 + 125 = 3725 seconds; the share of timeline 2 is left out.
        QCOMPARE(TestSupport::run(f.notifier->getTotalElapsedForTimeline(QStringLiteral("1"))), 3725);
        QCOMPARE(TestSupport::run(f.notifier->getTotalElapsedForTimeline(QStringLiteral("none"))), 0);
        const QHash<QString, qint64> totals = TestSupport::run(f.notifier->getTotalsForTimelines(
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("none")}));
        QCOMPARE(totals.value(QStringLiteral("1")), 3725);
        QCOMPARE(totals.value(QStringLiteral("2")), 5);
        // value() returns 0 for a missing key too, so contains() is what proves that a timeline
        // without shares is reported with 0.
        QVERIFY(totals.contains(QStringLiteral("none")));
        QCOMPARE(totals.value(QStringLiteral("none")), 0);
        const QList<TimelineRunShare> shares =
            TestSupport::run(f.notifier->getRunShares(QStringLiteral("1")));
        QCOMPARE(shares.size(), 2);
        QCOMPARE(shares.first().elapsedSeconds, 3600);
    }

    void theMemberFilterNarrowsAndReloads() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTimeline(QStringLiteral("1"))));
        TestSupport::run(
            f.store->insertRow(storedTimeline(QStringLiteral("2"), ws, {}, QStringLiteral("u2"))));
        f.filter.set(QStringLiteral("u2"));
        TestSupport::settle(f.store.db());
        // Nothing had been loaded before the filter changed, so there was nothing to reload and
        // the state stays empty.
        QVERIFY(f.notifier->state().isEmpty());
        TestSupport::run(f.notifier->loadTimelines(ws));
        QCOMPARE(f.notifier->timelinesFor(ws).size(), 1);
        f.filter.set(std::nullopt);
        // Clearing the filter reloads the workspace loaded above without another call: the count
        // goes from the single row of u2 to both rows.
        QTRY_COMPARE(f.notifier->timelinesFor(ws).size(), 2);
    }
};

TOLVANE_TEST_MAIN(TimelineProviderTest)
#include "tst_timeline_provider.moc"
