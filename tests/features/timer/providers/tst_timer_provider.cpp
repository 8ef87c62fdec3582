/*
 * Checks the timer's rules and its notifier: how net seconds are computed, and what playing,
 * pausing, stopping, uploading and deleting do to the published data, the store, the activity log
 * and the sync service. A test calls an operation, runs the returned task to its end and then
 * compares these places with each other. Time comes from a fake clock that the tests set or
 * advance, so the expected seconds are exact. The log is shared by the tests in this process,
 * which is why they look at its latest entry and not at its length.
 */
#include "core/managers/user_activity_logger.h"
#include "features/timer/providers/timer_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and not deleted, so it outlives the notifiers that hold a pointer to
    // it, whatever the order of destruction at exit.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");

// Builds a local time. The day defaults to 7 March 2025, the day on which the fixture's clock
// starts, so most calls can give just the hour and minute.
QDateTime at(int h, int m, int s = 0, QDate day = QDate(2025, 3, 7)) {
    return QDateTime(day, QTime(h, m, s));
}

// The member order matters. The notifier holds pointers to the store, the sync service and the two
// holders, and being declared last it is destroyed first. The constructor body runs after the
// member initialisers, so make() finds them ready. The clock is not handed over; it takes effect
// by existing.
struct Fixture {
    Fixture() { make(); }
    // Calling this again imitates a restart: the notifier is replaced and loses what it held in
    // memory, while the store and the clock carry on. The new notifier is built before the old one
    // is destroyed.
    void make() {
        timer = std::make_unique<TimerNotifier>(
            &store.db(), &sync, &selected, &filter,
            [] { return std::optional<QString>(QStringLiteral("u1")); }, &testLog());
    }
    TimerData data() const { return timer->dataFor(ws); }
    // Blocks until the task has finished. A task cannot be copied, so callers that kept one in a
    // variable have to move it in.
    void run(QCoro::Task<> task) { TestSupport::run(std::move(task)); }

    FakeClock clock{at(10, 0)};
    TestStore store;
    FakeSyncService sync;
    SelectedWorkspaceIdHolder selected{std::nullopt};
    SelectedUserIdHolder filter{std::nullopt};
    std::unique_ptr<TimerNotifier> timer;
};

// The run id is a fixed text because the net seconds depend on the start and the breaks alone.
TimerRun runWith(const QDateTime& start, QList<TimerPauseModel> pauses) {
    return TimerRun{QStringLiteral("run"), start, std::move(pauses)};
}

// The date also serves as creation time, and the run starts an hour after it: at(0, 0) gives a run
// from 01:00 with 600 seconds. A server id marks the row as known to the server, which matters
// when it is deleted.
TimerHistoryCompanion historyRow(const QString& id, const QDateTime& date, const QString& user,
                                 std::optional<QString> serverId = {}) {
    TimerHistoryCompanion row;
    row.id = id;
    row.serverId = serverId;
    row.userId = user;
    row.workspaceId = ws;
    row.date = DbDateTime(date);
    row.startTime = DbDateTime(date.addSecs(3600));
    row.totalSeconds = qint64(600);
    row.createdAt = DbDateTime(date);
    return row;
}

// Needs at least one logged action, as the last element of an empty list must not be read. It
// returns a copy, so the entry stays valid when more is logged.
ActivityLogEntry lastLogged() {
    return testLog().buffer().constLast();
}
} // namespace

// Lets the test data columns carry these types, which pass through QVariant.
Q_DECLARE_METATYPE(TimerRun)
Q_DECLARE_METATYPE(TimerState)

class TimerProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so the logger has its store by the time the first notifier
    // writes to it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void netSeconds_data() {
        QTest::addColumn<TimerRun>("run");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("net");
        const QDateTime start = at(10, 0);
        const TimerPauseModel five{QStringLiteral("p1"), at(10, 5), at(10, 10)};
        const TimerPauseModel two{QStringLiteral("p2"), at(10, 20), at(10, 22)};
        // 10:00 to 10:30 is 1800 seconds; less 300 and 120 that leaves 1380.
        QTest::newRow("closed breaks of 300 and 120")
            << runWith(start, {five, two}) << at(10, 30) << qint64(1380);
        // An open break ends the counting where it begins. The hour between 10:30 and 11:30 adds
        // nothing, so the result equals the row before.
        QTest::newRow("paused at 10:30 stands still")
            << runWith(start, {five, two, TimerPauseModel{QStringLiteral("p3"), at(10, 30), std::nullopt}})
            << at(11, 30) << qint64(1380);
        // A break is cut to whole seconds before it is subtracted: 120 - 59 = 61. Subtracting 59.9
        // first and cutting afterwards would give 60.
        QTest::newRow("a 59.9 s break counts 59")
            << runWith(start, {TimerPauseModel{QStringLiteral("p"), at(10, 1), at(10, 1).addMSecs(59900)}})
            << at(10, 2) << qint64(61);
        // An hour before the start would be -3600, which is raised to 0.
        QTest::newRow("clock set back") << runWith(start, {}) << at(9, 0) << qint64(0);
        // Thirty days are 2592000 seconds; the result stops at 999999.
        QTest::newRow("capped") << runWith(start, {}) << start.addDays(30) << qint64(999999);
    }
    void netSeconds() {
        QFETCH(TimerRun, run);
        QFETCH(QDateTime, now);
        QFETCH(qint64, net);
        QCOMPARE(run.netSeconds(now), net);
    }

    void clockTexts() {
        QCOMPARE(TimerRules::clockText(0), QStringLiteral("00  :  00  :  00"));
        QCOMPARE(TimerRules::clockText(3723), QStringLiteral("01  :  02  :  03"));
        // 277 hours are 997200 seconds, and the remaining 2799 are 46 minutes and 39 seconds. The
        // hours field grows to three digits at the cap.
        QCOMPARE(TimerRules::clockText(999999), QStringLiteral("277  :  46  :  39"));
    }

    void aRunAcrossADaylightSavingChangeCountsRealTime() {
        // Has to come before the first QDateTime, because the times below are local and get their
        // offsets from the zone in force. Plain subtraction of wall-clock times would give two
        // hours in both cases.
        ScopedTimeZone zone("Europe/Berlin");
        // Clocks jump from 02:00 to 03:00 on 30 March 2025: 01:30 to 03:30 is one real hour.
        const TimerRun run = runWith(QDateTime(QDate(2025, 3, 30), QTime(1, 30)), {});
        QCOMPARE(run.netSeconds(QDateTime(QDate(2025, 3, 30), QTime(3, 30))), 3600);
        // And back on 26 October: 01:30 to 03:30 is three.
        const TimerRun autumn = runWith(QDateTime(QDate(2025, 10, 26), QTime(1, 30)), {});
        QCOMPARE(autumn.netSeconds(QDateTime(QDate(2025, 10, 26), QTime(3, 30))), 3 * 3600);
    }

    // Takes one run through play, pause, resume and stop, comparing the published data with the
    // stored rows along the way, so that memory and store cannot drift apart unnoticed.
    void transitionsPublishWriteAndLog() {
        Fixture f;
        f.run(f.timer->play(ws));
        QCOMPARE(f.data().state, TimerState::running);
        const QString runId = f.data().currentRun->runId;
        // The state row's id is built from the workspace id, so a workspace has one current row
        // that later transitions rewrite.
        auto row = TestSupport::run(f.store->getById<TimerStateTableData>(QStringLiteral("current_ws_1")));
        QVERIFY(row && row->isRunning && !row->isPaused);
        QCOMPARE(row->currentRunId, runId);
        QCOMPARE(lastLogged().action, QStringLiteral("play"));

        f.clock.advanceSecs(600);
        // Play on a running timer only refreshes the seconds.
        f.run(f.timer->play(ws));
        QCOMPARE(f.data().currentRun->runId, runId);
        // No tick was sent in between, so the 600 can come from this second play alone.
        QCOMPARE(f.data().displaySeconds, 600);

        f.run(f.timer->pause(ws));
        QCOMPARE(f.data().state, TimerState::paused);
        QCOMPARE(f.data().displaySeconds, 600);
        QList<TimerPause> pauses = TestSupport::run(f.store->getPausesForRun(runId));
        QCOMPARE(pauses.size(), 1);
        // A break is stored as soon as it begins, with no end and a duration of 0. Both are filled
        // in when the timer resumes.
        QVERIFY(!pauses.first().resumeTime);
        QCOMPARE(pauses.first().durationSeconds, 0);
        row = TestSupport::run(f.store->getById<TimerStateTableData>(QStringLiteral("current_ws_1")));
        QVERIFY(!row->isRunning && row->isPaused);

        f.clock.advanceSecs(120);
        f.run(f.timer->play(ws));
        QCOMPARE(f.data().state, TimerState::running);
        // 720 seconds have passed since the start; the 120 of the break are taken off again.
        QCOMPARE(f.data().displaySeconds, 600);
        pauses = TestSupport::run(f.store->getPausesForRun(runId));
        QCOMPARE(pauses.first().durationSeconds, 120);
        QVERIFY(pauses.first().resumeTime);
        QCOMPARE(lastLogged().action, QStringLiteral("resume"));

        // Paused first, so stopping is checked with an open break. Stopping discards the run: its
        // breaks and the state row leave the store, and no history is expected from it.
        f.run(f.timer->pause(ws));
        f.run(f.timer->stop(ws));
        QCOMPARE(f.data().state, TimerState::initial);
        QVERIFY(!f.data().currentRun);
        QVERIFY(TestSupport::run(f.store->getPausesForRun(runId)).isEmpty());
        QVERIFY(!TestSupport::run(f.store->getById<TimerStateTableData>(QStringLiteral("current_ws_1"))));
        QCOMPARE(lastLogged().action, QStringLiteral("stop_reset"));
        // None of the steps above may ask for a sync. The upload and delete tests expect one
        // request.
        QCOMPARE(f.sync.syncCalls, 0);
    }

    void aDoublePressStartsOneRunAndOneBreak() {
        Fixture f;
        // Both tasks are created before either is awaited. A QCoro task starts running when it is
        // called, so the second press arrives while the first may still be waiting for the store.
        auto first = f.timer->play(ws);
        auto second = f.timer->play(ws);
        f.run(std::move(first));
        f.run(std::move(second));
        const QString runId = f.data().currentRun->runId;
        auto pauseA = f.timer->pause(ws);
        auto pauseB = f.timer->pause(ws);
        f.run(std::move(pauseA));
        f.run(std::move(pauseB));
        // The second pause must add nothing in memory, and the next check asks the same of the
        // store, where a stray row would otherwise survive until a restart.
        QCOMPARE(f.data().currentRun->pauses.size(), 1);
        QCOMPARE(TestSupport::run(f.store->getPausesForRun(runId)).size(), 1);
        f.clock.advanceSecs(30);
        auto resumeA = f.timer->play(ws);
        auto resumeB = f.timer->play(ws);
        f.run(std::move(resumeA));
        f.run(std::move(resumeB));
        QCOMPARE(f.data().state, TimerState::running);
        // The doubled resume must close the break once, 30 seconds after it began, and leave the
        // timer running rather than toggle it back.
        QCOMPARE(f.data().currentRun->pauses.first().durationSeconds(), 30);
    }

    void tickPublishesOnlyWhenTheSecondChanges() {
        Fixture f;
        f.run(f.timer->play(ws));
        // Created after play, so the changes that starting the run publishes are not counted.
        QSignalSpy changes(f.timer.get(), &HolderBase::changed);
        // At 0.4 s the display still shows second 0, so the tick stays silent. The next step
        // reaches 1.1 s, where the second turns to 1 and one change goes out.
        f.clock.advanceMs(400);
        f.timer->tick(ws);
        QCOMPARE(changes.size(), 0);
        f.clock.advanceMs(700);
        f.timer->tick(ws);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(f.data().displaySeconds, 1);
        // A tick for a workspace without a run must not publish either.
        f.timer->tick(QStringLiteral("other"));
        QCOMPARE(changes.size(), 1);
    }

    void restoreContinuesAfterARestart_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<TimerState>("state");
        QTest::addColumn<qint64>("net");
        // Started 10:00, a closed ten-minute break, restored at 11:00; the paused one has its
        // open break from 10:40.
        QTest::newRow("running") << true << TimerState::running << qint64(3000);
        // 10:00 to 10:40 is 2400 seconds, less the closed break of 600 gives 1800; the 20 minutes
        // up to the restore fall into the open break. The running case counts the full hour: 3600
        // - 600 = 3000.
        QTest::newRow("paused") << false << TimerState::paused << qint64(1800);
    }
    void restoreContinuesAfterARestart() {
        QFETCH(bool, running);
        QFETCH(TimerState, state);
        QFETCH(qint64, net);
        Fixture f;
        f.run(f.timer->play(ws));
        f.clock.set(at(10, 10));
        f.run(f.timer->pause(ws));
        f.clock.set(at(10, 20));
        f.run(f.timer->play(ws));
        if (!running) {
            f.clock.set(at(10, 40));
            f.run(f.timer->pause(ws));
        }
        // The application closes and starts again an hour after the run began.
        f.clock.set(at(11, 0));
        // From here the stored rows are the sole source: the new notifier has to rebuild the run,
        // its breaks and its state from them.
        f.make();
        f.run(f.timer->loadState(ws));
        QCOMPARE(f.data().state, state);
        QCOMPARE(f.data().displaySeconds, net);
        if (!running) {
            // The open break now closes at 11:30. It covers the whole time from 10:40, including
            // the time the application was closed, so the display continues at 1800.
            f.clock.set(at(11, 30));
            f.run(f.timer->play(ws));
            QCOMPARE(f.data().state, TimerState::running);
            QCOMPARE(f.data().displaySeconds, 1800);
        }
    }

    void uploadStoresTheRunWithItsShares() {
        Fixture f;
        f.run(f.timer->play(ws));
        f.clock.set(at(10, 5));
        f.run(f.timer->pause(ws));
        f.clock.set(at(10, 10));
        f.run(f.timer->play(ws));
        f.clock.set(at(10, 20));
        f.timer->addActiveTimeline(ws, QStringLiteral("tl1"), QStringLiteral("Reading"));
        // Attaching the same timeline twice is allowed. The two attachments get different ids, so
        // one can be removed without the other.
        f.timer->addActiveTimeline(ws, QStringLiteral("tl1"), QStringLiteral("Reading"));
        QVERIFY(f.data().activeTimelines.at(0).id != f.data().activeTimelines.at(1).id);
        f.run(f.timer->pause(ws));
        f.clock.set(at(10, 22));
        f.run(f.timer->play(ws));
        f.clock.set(at(10, 30));
        f.run(f.timer->pause(ws));
        const QString runId = f.data().currentRun->runId;
        // Uploaded later: the paused run keeps the net seconds up to its break.
        f.clock.set(at(10, 40));
        f.run(f.timer->upload(ws));
        const TimerHistoryData row = *TestSupport::run(f.store->getById<TimerHistoryData>(runId));
        // From 10:00 to the open break at 10:30 are 1800 seconds. The closed breaks of 300 and 120
        // make up the 420 pause seconds and leave 1380; the ten minutes of the open break count in
        // neither.
        QCOMPARE(row.totalSeconds, 1380);
        QCOMPARE(row.pauseSeconds, 420);
        QCOMPARE(row.userId, QStringLiteral("u1"));
        // The date column holds the local midnight of the day the run started, not its start time.
        QCOMPARE(row.date.toLocal(), at(0, 0));
        QVERIFY(row.needsPush);
        const QList<TimerTimeline> shares = TestSupport::run(f.store->getTimelinesForRun(runId));
        QCOMPARE(shares.size(), 2);
        // A share is counted differently from the run: it goes from attaching at 10:20 to the
        // upload at 10:40, which is 1200 seconds, and breaks are not taken off.
        QCOMPARE(shares.first().elapsedSeconds, 1200);
        // The open break stays open.
        QVERIFY(!TestSupport::run(f.store->getPausesForRun(runId)).last().resumeTime);
        QCOMPARE(f.data().state, TimerState::initial);
        QVERIFY(f.data().activeTimelines.isEmpty());
        QCOMPARE(f.data().history.size(), 1);
        // The history entry keeps the run's id, so the breaks and shares stored under it during
        // the run still belong to it.
        QCOMPARE(f.data().history.first().id, runId);
        QVERIFY(!TestSupport::run(f.store->getById<TimerStateTableData>(QStringLiteral("current_ws_1"))));
        // The request may come after the upload task has finished, hence the wait.
        QTRY_COMPARE(f.sync.syncCalls, 1);
        // The log keeps its metadata as JSON text in an optional, so it has to be present before
        // it is parsed.
        const QJsonObject meta = QJsonDocument::fromJson(lastLogged().metadata->toUtf8()).object();
        QCOMPARE(lastLogged().action, QStringLiteral("upload"));
        QCOMPARE(meta.value(QStringLiteral("timelineCount")).toInt(), 2);
    }

    // The upload happens on 8 March while the run is still going: 23:50 to 00:10 makes 1200
    // seconds, filed under 7 March in one undivided row.
    void aRunStartedBeforeMidnightBelongsToItsStartDay() {
        Fixture f;
        f.clock.set(at(23, 50));
        f.run(f.timer->play(ws));
        f.clock.set(at(0, 10, 0, QDate(2025, 3, 8)));
        f.run(f.timer->upload(ws));
        const QList<TimerHistoryData> rows = TestSupport::run(f.store->getTimerHistory());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().date.toLocal(), QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
        QCOMPARE(rows.first().totalSeconds, 1200);
        // Not in today's list after the reload.
        QVERIFY(f.data().history.isEmpty());
    }

    // Three runs with the same kinds of children: r1 is known to the server, r2 is local and r3
    // stays. The selection decides which go, and the server id which are reported.
    void deletingRunsTakesTheirBreaksAndSharesAlong() {
        Fixture f;
        TestSupport::run(f.store->insertRow(
            historyRow(QStringLiteral("r1"), at(0, 0), QStringLiteral("u1"), QStringLiteral("srv-1"))));
        TestSupport::run(
            f.store->insertRow(historyRow(QStringLiteral("r2"), at(0, 0), QStringLiteral("u1"))));
        TestSupport::run(
            f.store->insertRow(historyRow(QStringLiteral("r3"), at(0, 0), QStringLiteral("u1"))));
        // The runs share one timeline with 100 seconds each, so the total left for tl1 shows how
        // many shares survived.
        for (const QString& run : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}) {
            TimerPausesCompanion pause;
            pause.id = QStringLiteral("p_") + run;
            pause.runId = run;
            pause.stopTime = DbDateTime(at(9, 0));
            TestSupport::run(f.store->insertRow(pause));
            TimerTimelinesCompanion share;
            share.id = QStringLiteral("s_") + run;
            share.runId = run;
            share.timelineId = QStringLiteral("tl1");
            share.title = QStringLiteral("Reading");
            share.startTime = DbDateTime(at(9, 0));
            share.elapsedSeconds = qint64(100);
            TestSupport::run(f.store->insertRow(share));
        }
        f.run(f.timer->loadState(ws));
        QCOMPARE(f.data().history.size(), 3);
        f.timer->toggleHistorySelection(ws, QStringLiteral("r1"));
        f.timer->toggleHistorySelection(ws, QStringLiteral("r2"));
        f.timer->toggleHistorySelection(ws, QStringLiteral("r3"));
        // The second toggle takes r3 out of the selection again.
        f.timer->toggleHistorySelection(ws, QStringLiteral("r3"));
        for (const HistoryEntry& entry : f.data().history)
            QCOMPARE(entry.isSelected, entry.id != QStringLiteral("r3"));
        f.run(f.timer->deleteSelected(ws));
        // Just r1 is reported to the sync service, under its server id. r2 was not known there, so
        // it disappears locally without a report.
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("TimerTime/srv-1")});
        QCOMPARE(f.data().history.size(), 1);
        QCOMPARE(f.data().history.first().id, QStringLiteral("r3"));
        QVERIFY(TestSupport::run(f.store->getPausesForRun(QStringLiteral("r1"))).isEmpty());
        QVERIFY(TestSupport::run(f.store->getTimelinesForRun(QStringLiteral("r2"))).isEmpty());
        // Of the 300 seconds, the 100 of r3 remain. A share left behind by a deleted run would
        // still count here.
        QCOMPARE(TestSupport::run(f.store->getTotalElapsedForTimeline(QStringLiteral("tl1"))), 100);
        const QJsonObject meta = QJsonDocument::fromJson(lastLogged().metadata->toUtf8()).object();
        QCOMPARE(meta.value(QStringLiteral("count")).toInt(), 2);
        QTRY_COMPARE(f.sync.syncCalls, 1);
    }

    void theMemberFilterNarrowsTodaysRuns() {
        Fixture f;
        TestSupport::run(
            f.store->insertRow(historyRow(QStringLiteral("r1"), at(0, 0), QStringLiteral("u1"))));
        TestSupport::run(
            f.store->insertRow(historyRow(QStringLiteral("r2"), at(0, 0), QStringLiteral("u2"))));
        // Dated the day before, so it must stay out of today's list although its user matches.
        TestSupport::run(f.store->insertRow(
            historyRow(QStringLiteral("old"), at(0, 0, 0, QDate(2025, 3, 6)), QStringLiteral("u1"))));
        // No load is requested by hand: the notifier reacts to the selected workspace, and further
        // down to the filter in the same way. With no user in the filter, the runs of both members
        // are listed.
        f.selected.set(ws);
        QTRY_COMPARE(f.data().history.size(), 2);
        f.filter.set(QStringLiteral("u2"));
        QTRY_COMPARE(f.data().history.size(), 1);
        QCOMPARE(f.data().history.first().id, QStringLiteral("r2"));
    }

    void attachmentsComeAndGo() {
        Fixture f;
        f.run(f.timer->play(ws));
        f.timer->addActiveTimeline(ws, QStringLiteral("a"), QStringLiteral("A"));
        f.timer->addActiveTimeline(ws, QStringLiteral("b"), QStringLiteral("B"));
        f.timer->addActiveTimeline(ws, QStringLiteral("c"), QStringLiteral("C"));
        // Removal goes by the id of the attachment, not by that of the timeline, since a timeline
        // can be attached more than once.
        f.timer->removeActiveTimeline(ws, f.data().activeTimelines.at(1).id);
        QCOMPARE(f.data().activeTimelines.size(), 2);
        QCOMPARE(f.data().activeTimelines.at(1).timelineId, QStringLiteral("c"));
        // An unknown id throws and leaves the list as it was, so callers must expect the
        // exception.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 f.timer->removeActiveTimeline(ws, QStringLiteral("nope")));
        QCOMPARE(f.data().activeTimelines.size(), 2);
        // A reload of the workspace keeps them while the run goes on.
        QTRY_COMPARE(TestSupport::run(f.store->getTimelinesForRun(f.data().currentRun->runId)).size(), 2);
        // The wait above is needed because adding and removing return without a task to await.
        // Reloading earlier could read rows that are not yet up to date.
        f.run(f.timer->_loadWorkspaceTimer(ws));
        QCOMPARE(f.data().activeTimelines.size(), 2);
        QCOMPARE(f.data().state, TimerState::running);
    }

    // Quitting while the stopwatch runs keeps the timelines attached to it (also those attached
    // before it started); the upload then stores each of them once.
    void attachedTimelinesSurviveAQuit() {
        Fixture f;
        // Attached while no run exists yet. Its row can be stored under a run id once play has
        // created one, which the count of two below confirms.
        f.timer->addActiveTimeline(ws, QStringLiteral("tl_a"), QStringLiteral("Alpha"));
        f.run(f.timer->play(ws));
        f.clock.set(at(10, 5));
        f.timer->addActiveTimeline(ws, QStringLiteral("tl_b"), QStringLiteral("Beta"));
        const QString runId = f.data().currentRun->runId;
        // Both rows must be in the store before the notifier is replaced, as the new one has
        // nothing else to restore from.
        QTRY_COMPARE(TestSupport::run(f.store->getTimelinesForRun(runId)).size(), 2);

        f.clock.set(at(11, 0));
        f.make();
        f.run(f.timer->loadState(ws));
        const QList<ActiveTimeline> restored = f.data().activeTimelines;
        QCOMPARE(restored.size(), 2);
        QCOMPARE(restored.at(0).title, QStringLiteral("Alpha"));
        QCOMPARE(restored.at(1).timelineId, QStringLiteral("tl_b"));
        // The original attaching time has to survive the restart, because the share's seconds are
        // counted from it.
        QCOMPARE(restored.at(1).startTime, at(10, 5));

        f.run(f.timer->upload(ws));
        const QList<TimerTimeline> stored = TestSupport::run(f.store->getTimelinesForRun(runId));
        // Still two: the upload completes the rows written during the run instead of adding a
        // second set.
        QCOMPARE(stored.size(), 2);
        for (const TimerTimeline& row : stored) {
            // Uploading marks the rows for pushing and gives them an upload time.
            QVERIFY(row.needsPush);
            QVERIFY(row.uploadTime);
        }
    }
};

TOLVANE_TEST_MAIN(TimerProviderTest)
#include "tst_timer_provider.moc"
