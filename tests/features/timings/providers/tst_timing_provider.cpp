/*
 * Drives a TimingsNotifier through adds, loads, updates, deletes and filter changes, then checks
 * what they left in the store, the notifier's lists, the fake sync engine and the activity log.
 * Every test builds its own Fixture, so store, clock, filter and notifier start fresh, while the
 * log is one object shared by the whole run. Asynchronous calls go through TestSupport::run, which
 * hands back their result; the sync an edit starts and the reload a filter change starts are not
 * awaited there, so those are polled with QTRY_COMPARE. Rows are mostly inserted straight into the
 * store, so the notifier shows nothing until one of its own calls loads them.
 */
#include "core/managers/user_activity_logger.h"
#include "features/timings/providers/timing_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QJsonDocument>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Allocated once and not deleted, so the pointer handed to each notifier stays valid until the
    // process ends. Entries of earlier tests may still be in it, which is why the tests look at
    // the newest entry and not at a total.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");
// Also the date the Fixture's clock stands on. Loads take its prefixes too, 2025-03 for the month
// and 2025 for the year, and add and update take a full date-time and keep its date part.
const QString day = QStringLiteral("2025-03-07");

// Builds a row as if it had been saved and pushed earlier: off the grid, nothing waiting to be
// pushed, and a fixed creation time. An edit through the notifier then shows up as a difference
// from these values. Leaving out serverId gives a timing the server does not know yet.
TimingsCompanion storedTiming(const QString& id, const QString& date, std::optional<QString> serverId = {},
                              std::optional<QString> userId = QStringLiteral("u1")) {
    TimingsCompanion row;
    row.id = id;
    row.userId = userId;
    row.serverId = serverId;
    row.workspaceId = ws;
    row.date = date;
    row.title = QStringLiteral("Stored ") + id;
    row.timeToSpendIn = QStringLiteral("desk");
    row.color = QStringLiteral("4CAF50");
    row.description = QStringLiteral("notes");
    // An explicit null, which reads back equal to QString() in the tests that check it.
    row.timeExpect = sqlNull;
    row.timeStart = QStringLiteral("09:00:00");
    row.timeStop = QStringLiteral("10:00:00");
    row.slotted = false;
    // Starts false so that a test finding it true knows the notifier's write set it.
    row.needsPush = false;
    row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
    return row;
}

// The notifier keeps pointers to the members above it and a lambda that holds this, so a Fixture
// must stay where it was built. Members are destroyed in reverse order, so the notifier, declared
// last, goes before the store, sync engine and filter it points to.
struct Fixture {
    Fixture() {
        // Built in the constructor body, when all the members it refers to exist. The lambda reads
        // signedIn at the time of the call, not a copy taken here.
        notifier = std::make_unique<TimingsNotifier>(
            &store.db(), &sync, &filter, [this] { return signedIn; }, &testLog());
    }
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    SelectedUserIdHolder filter{std::nullopt};
    std::optional<QString> signedIn = QStringLiteral("u1");
    std::unique_ptr<TimingsNotifier> notifier;
};

// With an empty buffer it returns a blank entry, because constLast must not be called on an empty
// list. A missing log entry then fails a comparison and does not crash the run.
ActivityLogEntry lastLogged() {
    const QList<ActivityLogEntry> buffer = testLog().buffer();
    return buffer.isEmpty() ? ActivityLogEntry{} : buffer.constLast();
}

// Missing or unparsable metadata becomes an empty object, so looking up a key gives an empty
// string and the comparison fails in the normal way.
QJsonObject metadataOf(const ActivityLogEntry& entry) {
    return QJsonDocument::fromJson(entry.metadata.value_or(QString()).toUtf8()).object();
}
} // namespace

class TimingProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the shared log has its in-memory store
    // before any notifier writes to it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void addWritesTheRowReloadsSyncsAndLogs() {
        Fixture f;
        // The date is given with a time, 23:30, to show that only the day part is stored.
        const QString id = TestSupport::run(f.notifier->addTiming(
            {ws, QStringLiteral("2025-03-07T23:30:00"), QStringLiteral("Focus"), QString(),
             QStringLiteral("2196F3"), QString(), QStringLiteral("22:00:00"), QStringLiteral("01:30:00")}));
        // At least the clock's milliseconds, not exactly equal: the id is a number based on the
        // time, and it has to be able to differ when two timings are made at the same moment, as
        // checked at the end.
        QVERIFY(id.toLongLong() >= f.clock.nowMs());
        const Timing row = *TestSupport::run(f.store->getById<Timing>(id));
        QCOMPARE(row.date, day);
        QCOMPARE(row.userId, QStringLiteral("u1"));
        QCOMPARE(row.timeExpect, QString());
        QCOMPARE(row.timeToSpendIn, QString());
        // Given its hours, it starts on the grid: 22:00 past midnight covers the day's last two.
        QVERIFY(row.slotted);
        QCOMPARE(row.startSlot, 22);
        // Slots are whole hours and the end slot is included. The stop, 01:30, is earlier than the
        // start, so the span runs past midnight, and the part on this day ends with hour 23.
        QCOMPARE(row.endSlot, 23);
        QVERIFY(!row.serverId);
        QVERIFY(!row.updatedAt);
        // No server id, no update time and a pending push together describe a timing that so far
        // exists only here.
        QVERIFY(row.needsPush);
        // Reloaded before the sync starts, logged last.
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        QCOMPARE(f.notifier->timingsFor(ws, day).constFirst().title, QStringLiteral("Focus"));
        // The sync is started without being awaited by the add, so its count may rise a little
        // later and is polled.
        QTRY_COMPARE(f.sync.syncCalls, 1);
        const ActivityLogEntry logged = lastLogged();
        QCOMPARE(logged.action, QStringLiteral("create"));
        QCOMPARE(logged.feature, QStringLiteral("timings"));
        QCOMPARE(logged.screen, QStringLiteral("TimingAddEditPage"));
        QCOMPARE(logged.workspaceId, ws);
        QCOMPARE(metadataOf(logged).value(QStringLiteral("date")).toString(), day);
        QCOMPARE(metadataOf(logged).value(QStringLiteral("id")).toString(), id);
        // Two timings made within one millisecond keep distinct ids.
        const QString second = TestSupport::run(f.notifier->addTiming({ws, day, QStringLiteral("Two")}));
        QVERIFY(second != id);
    }

    // A load shows its key only once it is read. One asked for while another runs is run after
    // it, and so is each of several, so that the day the screen shows comes in however fast it
    // stepped.
    void aLoadRunsTheLoadsAskedMeanwhileAfterIt() {
        Fixture f;
        const QString month = QStringLiteral("2025-03");
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("2"), QStringLiteral("2025-03-08"))));
        // The task is kept and not run to its end, so the calls below are made before anything has
        // waited for this load.
        auto first = f.notifier->loadTimingsByDate(ws, day);
        QVERIFY(f.notifier->isLoading());
        QVERIFY(!f.notifier->state().contains(TimingsNotifier::mapKey(ws, day)));
        TestSupport::run(f.notifier->loadTimingsByDate(ws, QStringLiteral("2025-03-08")));
        TestSupport::run(f.notifier->loadTimingsByDate(ws, month));
        // Waiting for the first load is enough to bring in the other two; all three keys are
        // checked right after it.
        TestSupport::run(std::move(first));
        QVERIFY(!f.notifier->isLoading());
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        QCOMPARE(f.notifier->timingsFor(ws, QStringLiteral("2025-03-08")).size(), 1);
        // The month has its own key and list, holding both the 7th and the 8th, apart from the
        // lists of the single days.
        QCOMPARE(f.notifier->timingsFor(ws, month).size(), 2);
        // Nothing is left waiting: the next load runs on its own, and a reload of a shown day
        // keeps its list until the new one is read.
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("3"), day)));
        auto again = f.notifier->loadTimingsByDate(ws, day);
        // The store already holds two timings for the day, but the old list of one stays up while
        // the reload is under way, so a screen does not flash empty.
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        TestSupport::run(std::move(again));
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 2);
    }

    void updatingOnlyTheSlotsKeepsEverythingElse() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day, QStringLiteral("srv-1"))));
        // Moves the clock to 09:31, so the update time checked below is that of the edit and not
        // of the Fixture's start.
        f.clock.advanceSecs(60);
        // A field left unset means keep the stored value. Only the three grid fields are set here,
        // and the rest of the row is checked against storedTiming.
        TimingChanges changes;
        changes.slotted = true;
        changes.startSlot = 3;
        changes.endSlot = 5;
        TestSupport::run(f.notifier->updateTiming(QStringLiteral("2025-03-07T08:00:00"), QStringLiteral("1"),
                                                  ws, changes));
        const Timing row = *TestSupport::run(f.store->getById<Timing>(QStringLiteral("1")));
        QCOMPARE(row.startSlot, 3);
        QCOMPARE(row.endSlot, 5);
        QVERIFY(row.slotted);
        QCOMPARE(row.date, day);
        QCOMPARE(row.title, QStringLiteral("Stored 1"));
        QCOMPARE(row.color, QStringLiteral("4CAF50"));
        QCOMPARE(row.timeToSpendIn, QStringLiteral("desk"));
        // Its times follow it onto the hours it was placed on.
        QCOMPARE(row.timeStart, QStringLiteral("03:00:00"));
        QCOMPARE(row.timeStop, QStringLiteral("06:00:00"));
        QCOMPARE(row.timeExpect, QString());
        QCOMPARE(row.serverId, QStringLiteral("srv-1"));
        QCOMPARE(row.userId, QStringLiteral("u1"));
        QCOMPARE(row.createdAt.toStoredSeconds(), 1'600'000'000);
        QCOMPARE(row.updatedAt->toLocal(), f.clock.now());
        QVERIFY(row.needsPush);
        // The day was not loaded before, so finding it here shows that the update itself reloads
        // the list, under the plain date although a date-time was passed.
        QCOMPARE(f.notifier->timingsFor(ws, day).constFirst().startSlot, 3);
        QTRY_COMPARE(f.sync.syncCalls, 1);
        QCOMPARE(lastLogged().action, QStringLiteral("update"));
        // The change carried no title, so the logged one has to come from the stored row.
        QCOMPARE(metadataOf(lastLogged()).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Stored 1"));
    }

    // The stored times and the day grid's hours tell the same story after every change.
    void timesAndSlotsAgreeThroughEveryChange() {
        Fixture f;
        const QString id = TestSupport::run(
            f.notifier->addTiming({ws, day, QStringLiteral("Write"), QString(), QString(), QString(),
                                   QStringLiteral("09:00:00"), QStringLiteral("11:00:00")}));
        // Reads the store again at every call, so each check sees the row as last written and not
        // an earlier copy.
        const auto stored = [&] { return *TestSupport::run(f.store->getById<Timing>(id)); };
        QVERIFY(stored().slotted);
        QCOMPARE(stored().startSlot, 9);
        // A stop exactly on the hour does not take up that hour: 09:00 to 11:00 fills 9 and 10,
        // not 11.
        QCOMPARE(stored().endSlot, 10);

        // Moved on the grid: both times move by whole hours.
        TimingChanges moved;
        moved.slotted = true;
        moved.startSlot = 13;
        moved.endSlot = 14;
        TestSupport::run(f.notifier->updateTiming(day, id, ws, moved));
        QCOMPARE(stored().timeStart, QStringLiteral("13:00:00"));
        QCOMPARE(stored().timeStop, QStringLiteral("15:00:00"));

        // Its end dragged one hour on: only the stop changes.
        TimingChanges widened;
        // Only the end is given, so the stored start slot 13 still counts. End slot 15 means a
        // stop at 16:00.
        widened.endSlot = 15;
        TestSupport::run(f.notifier->updateTiming(day, id, ws, widened));
        QCOMPARE(stored().timeStart, QStringLiteral("13:00:00"));
        QCOMPARE(stored().timeStop, QStringLiteral("16:00:00"));

        // New times from the editor put it on their hours.
        TimingChanges retimed;
        retimed.title = QStringLiteral("Write more");
        retimed.timeStart = QStringLiteral("08:15:00");
        retimed.timeStop = QStringLiteral("09:45:00");
        TestSupport::run(f.notifier->updateTiming(day, id, ws, retimed));
        QCOMPARE(stored().startSlot, 8);
        // 08:15 to 09:45 touches hours 8 and 9. The times keep their minutes and are not rounded
        // to the grid.
        QCOMPARE(stored().endSlot, 9);
        QCOMPARE(stored().timeStart, QStringLiteral("08:15:00"));

        // Taken off the grid it keeps its times.
        TimingChanges unslotted;
        // The zero slots come with slotted false, so they must not be turned into times; otherwise
        // the timing would become 00:00 to 01:00.
        unslotted.slotted = false;
        unslotted.startSlot = 0;
        unslotted.endSlot = 0;
        TestSupport::run(f.notifier->updateTiming(day, id, ws, unslotted));
        QVERIFY(!stored().slotted);
        QCOMPARE(stored().timeStop, QStringLiteral("09:45:00"));
    }

    void aMonthOrAYearLoadsItsDays() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("2"), QStringLiteral("2025-03-28"))));
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("3"), QStringLiteral("2025-04-01"))));
        // Belongs to u2, yet it counts below, since an empty member filter lets everyone's timings
        // through.
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("4"), QStringLiteral("2025-03-09"),
                                                         std::nullopt, QStringLiteral("u2"))));
        TestSupport::run(f.notifier->loadTimingsByDate(ws, QStringLiteral("2025-03")));
        // The three March rows. The one on 1 April is left out here and joins them in the year,
        // which makes four.
        QCOMPARE(f.notifier->timingsFor(ws, QStringLiteral("2025-03")).size(), 3);
        TestSupport::run(f.notifier->loadTimingsByDate(ws, QStringLiteral("2025")));
        QCOMPARE(f.notifier->timingsFor(ws, QStringLiteral("2025")).size(), 4);
        // The member filter narrows a period as it narrows a day.
        f.filter.set(QStringLiteral("u2"));
        // The year was loaded last, so it is what the filter change reloads, and only the row of
        // u2 remains.
        QTRY_COMPARE(f.notifier->timingsFor(ws, QStringLiteral("2025")).size(), 1);
    }

    void aTimingThatNeverReachedTheServerIsStillSavedLocally() {
        Fixture f;
        // Makes the fake engine answer that it skipped the sync. The local write must stand
        // regardless, with the row still marked as needing a push.
        f.sync.outcome = SyncOutcome{SyncOutcome::Kind::SkippedSignedOut, {}};
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TimingChanges changes;
        changes.title = QStringLiteral("Renamed offline");
        TestSupport::run(f.notifier->updateTiming(day, QStringLiteral("1"), ws, changes));
        const Timing row = *TestSupport::run(f.store->getById<Timing>(QStringLiteral("1")));
        QCOMPARE(row.title, QStringLiteral("Renamed offline"));
        QVERIFY(!row.serverId);
        QVERIFY(row.needsPush);
    }

    void updatingAnUnknownTimingDoesNothing() {
        Fixture f;
        TimingChanges changes;
        changes.title = QStringLiteral("x");
        // An id with no row stops the update early: no row is created, no sync starts and not even
        // the day's key appears in the state.
        TestSupport::run(f.notifier->updateTiming(day, QStringLiteral("nope"), ws, changes));
        QVERIFY(!TestSupport::run(f.store->getById<Timing>(QStringLiteral("nope"))));
        QCOMPARE(f.sync.syncCalls, 0);
        QVERIFY(f.notifier->state().isEmpty());
    }

    void deleteAsksTheServerOnlyForSyncedTimings() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("2"), day, QStringLiteral("srv-2"))));
        TestSupport::run(f.notifier->deleteTiming(ws, day, QStringLiteral("1")));
        // Timing 1 has no server id, so there is nothing to ask the server to delete; the local
        // row still goes.
        QVERIFY(f.sync.deletes.isEmpty());
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        TestSupport::run(f.notifier->deleteTiming(ws, day, QStringLiteral("2")));
        // The request names the table and the server's id, srv-2, not the local id 2.
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("Timing/srv-2")});
        QVERIFY(f.notifier->timingsFor(ws, day).isEmpty());
        QCOMPARE(lastLogged().screen, QStringLiteral("TimingList"));
        // An id that does not exist still reloads, syncs and logs.
        const int syncs = f.sync.syncCalls;
        TestSupport::run(f.notifier->deleteTiming(ws, QStringLiteral("2025-03-09"), QStringLiteral("gone")));
        // The day has no timings, so it is the presence of its key, not a list size, that shows
        // the reload ran.
        QVERIFY(f.notifier->state().contains(TimingsNotifier::mapKey(ws, QStringLiteral("2025-03-09"))));
        QTRY_COMPARE(f.sync.syncCalls, syncs + 1);
        QCOMPARE(metadataOf(lastLogged()).value(QStringLiteral("id")).toString(), QStringLiteral("gone"));
    }

    void theMemberFilterReloadsTheLastDay() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TestSupport::run(
            f.store->insertRow(storedTiming(QStringLiteral("2"), day, std::nullopt, QStringLiteral("u2"))));
        // Nothing loaded yet: nothing to reload.
        f.filter.set(QStringLiteral("u2"));
        // Lets pending work finish before checking that nothing happened; a polled check would
        // pass at once, before a stray reload had its chance.
        TestSupport::settle(f.store.db());
        QVERIFY(f.notifier->state().isEmpty());
        TestSupport::run(f.notifier->loadTimingsByDate(ws, day));
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        QCOMPARE(f.notifier->timingsFor(ws, day).constFirst().id, QStringLiteral("2"));
        // Clearing the filter reloads the same day, and the timings of both members are back.
        f.filter.set(std::nullopt);
        QTRY_COMPARE(f.notifier->timingsFor(ws, day).size(), 2);
    }

    void clearingEmptiesOneKeyOnly() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), day)));
        TestSupport::run(f.notifier->loadTimingsByDate(ws, day));
        f.notifier->clearTimings(ws, QStringLiteral("2025-03-01"));
        QCOMPARE(f.notifier->timingsFor(ws, day).size(), 1);
        // Clearing a day that was never loaded still adds its key, with an empty list, and leaves
        // the other day alone.
        QVERIFY(f.notifier->state().contains(TimingsNotifier::mapKey(ws, QStringLiteral("2025-03-01"))));
        f.notifier->clearTimings(ws, day);
        QVERIFY(f.notifier->timingsFor(ws, day).isEmpty());
    }

    void findTimingReadsTheStore() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedTiming(QStringLiteral("1"), QStringLiteral("2024-01-02"))));
        // Nothing has been loaded into the notifier, so the timing can only come from the store.
        // An unknown id gives an empty optional.
        const std::optional<TimingModel> found =
            TestSupport::run(f.notifier->findTiming(QStringLiteral("1")));
        QVERIFY(found);
        QCOMPARE(found->date, QStringLiteral("2024-01-02"));
        QVERIFY(!TestSupport::run(f.notifier->findTiming(QStringLiteral("2"))));
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file; its
// generated code must be compiled here, after the class.
TOLVANE_TEST_MAIN(TimingProviderTest)
#include "tst_timing_provider.moc"
