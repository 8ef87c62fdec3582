/*
 * Checks the store's counts, day queries and timer writes against small sets of rows whose right
 * answer is known beforehand. Each test opens its own TestStore, fills it with companions through
 * insertRow and reads the result back through run, so no rows pass from one test to another. Where
 * a day border matters, the zone comes from a data row and is set before any local time is built,
 * because the same wall-clock time is a different instant in each zone. Expected numbers come from
 * rows on both sides of a border, so a wrong comparison changes the count.
 */
#include "core/database/app_database.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

#include <QSignalSpy>

using TestSupport::run;

namespace {
// The time is read in the zone the process has at the moment of the call. In a test with a
// ScopedTimeZone, call this only after the zone is set, or the instant belongs to the wrong zone.
DbDateTime local(int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
    return DbDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s, ms)));
}

// A user of std::nullopt gives a note without an owner, which a count for a named user has to pass
// over.
NotesCompanion note(const QString& id, const std::optional<QString>& user, const DbDateTime& created) {
    NotesCompanion c;
    c.id = id;
    c.userId = user;
    c.workspaceId = QStringLiteral("ws1");
    c.title = QStringLiteral("t");
    c.content = QStringLiteral("c");
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = created;
    return c;
}

WorkspaceMembersCompanion member(const QString& id, const QString& ws, const QString& user) {
    WorkspaceMembersCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.userId = user;
    c.userName = user;
    c.role = QStringLiteral("member");
    return c;
}

// Builds a break that is still open: no resume time and a duration of 0. needsPush starts as false
// so that a test can see a later write turn it on, and serverId is derived from the id ("b1" gives
// "srv_b1") so that a test can see it survive that write.
TimerPausesCompanion pause(const QString& id, const DbDateTime& stop) {
    TimerPausesCompanion c;
    c.id = id;
    c.serverId = QStringLiteral("srv_") + id;
    c.runId = QStringLiteral("run1");
    c.stopTime = stop;
    c.resumeTime = sqlNull;
    c.durationSeconds = 0;
    c.needsPush = false;
    c.createdAt = stop;
    return c;
}

// UTC has no clock changes, while Berlin's clocks go forward on 29 March 2026. A query that groups
// or cuts days by UTC would pass the first row and fail the second.
void addZones() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin");
}
} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added, so both names must stay in step.
class CountersAndTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void todayStartsAtLocalMidnight_data() { addZones(); }
    // In Berlin 10:00 on this day is only nine hours after midnight. Taking ten hours off the
    // clock would land at 23:00 on the 28th and wrongly count note "a", so the start of the day
    // has to come from the calendar date.
    void todayStartsAtLocalMidnight() {
        QFETCH(QByteArray, zone);
        ScopedTimeZone tz(zone.constData());
        // The day daylight saving starts in Berlin: 23 hours long there.
        FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(10, 0)));
        TestStore store;
        // One second before the day starts, so it must not count.
        run(store->insertRow(
            note(QStringLiteral("a"), QStringLiteral("u1"), local(2026, 3, 28, 23, 59, 59))));
        run(store->insertRow(note(QStringLiteral("b"), QStringLiteral("u1"), local(2026, 3, 29, 0, 0, 0))));
        // Dated after the clock's present moment and still counted: the query has a lower bound
        // but no upper one.
        run(store->insertRow(note(QStringLiteral("c"), QStringLiteral("u1"), local(2026, 3, 30, 8, 0))));
        run(store->insertRow(note(QStringLiteral("d"), std::nullopt, local(2026, 3, 29, 9, 0))));
        run(store->insertRow(note(QStringLiteral("e"), QStringLiteral("u2"), local(2026, 3, 29, 9, 0))));
        // The two are "b", exactly at midnight, and "c". "a" is too early, "d" has no user and "e"
        // belongs to another one.
        QCOMPARE(run(store->countNotesForUserToday(QStringLiteral("u1"))), 2);
        QCOMPARE(run(store->countNotesForUserToday(QStringLiteral("nobody"))), 0);
        QCOMPARE(run(store->countTimingsForUserToday(QStringLiteral("u1"))), 0);

        PagesCompanion page;
        page.id = QStringLiteral("p");
        page.userId = QStringLiteral("u1");
        page.workspaceId = QStringLiteral("ws1");
        page.title = QStringLiteral("t");
        page.htmlContent = QStringLiteral("h");
        run(store->insertRow(page));
        // The companion is reused, so the second page differs from the first only in its id and
        // its missing user, and the count stays at 1.
        page.id = QStringLiteral("p2");
        page.userId = sqlNull;
        run(store->insertRow(page));
        QCOMPARE(run(store->countPagesForUser(QStringLiteral("u1"))), 1);
    }

    // The member count adds up the rows of every workspace the user belongs to, the user's own
    // rows included. The goal count goes by the owner of the goal's book, not by the user on the
    // goal.
    void membersAndCompletedGoalsAroundTheUser() {
        TestStore store;
        QCOMPARE(run(store->countMembersForUser(QStringLiteral("u1"))), 0);
        run(store->insertRow(member(QStringLiteral("m1"), QStringLiteral("solo"), QStringLiteral("u1"))));
        QCOMPARE(run(store->countMembersForUser(QStringLiteral("u1"))), 1);
        run(store->deleteById<WorkspaceMember>(QStringLiteral("m1")));
        // Runs on across both workspaces, so the ids m1 to m5 do not collide. The id m1 is free
        // again because its first row was deleted above.
        int n = 0;
        for (const QString& ws : {QStringLiteral("w3"), QStringLiteral("w4")}) {
            const int size = ws == QLatin1String("w3") ? 3 : 4;
            run(store->insertRow(member(QStringLiteral("me_") + ws, ws, QStringLiteral("u1"))));
            for (int i = 1; i < size; ++i)
                run(store->insertRow(member(QStringLiteral("m%1").arg(++n), ws, QStringLiteral("other"))));
        }
        run(store->insertRow(member(QStringLiteral("elsewhere"), QStringLiteral("w9"), QStringLiteral("x"))));
        // 3 rows in w3 and 4 in w4 make 7. People are not made distinct: "u1" counts twice and
        // "other" five times, while w9, where the user is no member, adds nothing.
        QCOMPARE(run(store->countMembersForUser(QStringLiteral("u1"))), 7);

        GoalBooksCompanion book;
        book.id = QStringLiteral("mine");
        book.userId = QStringLiteral("u1");
        book.workspaceId = QStringLiteral("ws1");
        book.title = QStringLiteral("B");
        book.createdAt = DbDateTime::fromSecsSinceEpoch(1);
        run(store->insertRow(book));
        // The goal's own user is deliberately someone else, so a count that looked at the goal's
        // userId would give 0.
        auto goal = [&](const QString& id, const QString& bookId, bool done) {
            GoalsCompanion g;
            g.id = id;
            g.userId = QStringLiteral("someone else");
            g.goalBookId = bookId;
            g.description = QStringLiteral("d");
            g.completed = done;
            g.createdAt = DbDateTime::fromSecsSinceEpoch(1);
            run(store->insertRow(g));
        };
        goal(QStringLiteral("g1"), QStringLiteral("mine"), true);
        goal(QStringLiteral("g2"), QStringLiteral("mine"), false);
        goal(QStringLiteral("g3"), QStringLiteral("missing book"), true);
        // Only g1 counts: g2 is not completed, and the book of g3 has no row that could name an
        // owner.
        QCOMPARE(run(store->countCompletedGoalsForUser(QStringLiteral("u1"))), 1);
    }

    void activityCountsByLocalDay_data() { addZones(); }
    // The range includes its start and excludes its end. In Berlin, midnight on the 29th is 23:00
    // UTC on the 28th, so grouping by UTC day would give 4 for the 28th instead of 3.
    void activityCountsByLocalDay() {
        QFETCH(QByteArray, zone);
        ScopedTimeZone tz(zone.constData());
        TestStore store;
        const QDateTime to = QDateTime(QDate(2026, 3, 30), QTime(12, 0));
        // Six times 24 hours of elapsed time. In Berlin this crosses the clock change and gives
        // 11:00 instead of 12:00, but the day is 24 March in both zones.
        const QDateTime from = to.addSecs(-518'400);
        QVERIFY(run(store->getActivityCountsByDay(from, to)).isEmpty());
        for (const DbDateTime& at :
             {DbDateTime(from), local(2026, 3, 28, 9, 0), local(2026, 3, 28, 21, 0), local(2026, 3, 29, 0, 0),
              local(2026, 3, 28, 23, 59, 59), DbDateTime(to)})
            run(store->insertRow(
                ActivityLogsCompanion::newEvent(QStringLiteral("f"), QStringLiteral("a"), at)));
        const QMap<QString, int> counts = run(store->getActivityCountsByDay(from, to));
        // The entry at the end of the range is missing here, and days without entries have no key
        // instead of a zero.
        const QMap<QString, int> expected{{QStringLiteral("2026-03-24"), 1},
                                          {QStringLiteral("2026-03-28"), 3},
                                          {QStringLiteral("2026-03-29"), 1}};
        QCOMPARE(counts, expected);
    }

    void breaksEndWithTruncatedWholeSeconds_data() {
        QTest::addColumn<int>("resumeMs");
        QTest::addColumn<int>("seconds");
        QTest::newRow("59.9 s") << 59'900 << 59;
        QTest::newRow("90.9 s") << 90'900 << 90;
    }
    // A duration is cut to whole seconds, not rounded: 59,900 ms gives 59 and 90,900 ms gives 90.
    // The stored resume time loses the same fraction, so stop plus duration equals resume exactly.
    void breaksEndWithTruncatedWholeSeconds() {
        QFETCH(int, resumeMs);
        QFETCH(int, seconds);
        FakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(10, 5)));
        TestStore store;
        const DbDateTime stop = local(2026, 4, 1, 10, 0);
        run(store->insertRow(pause(QStringLiteral("b1"), stop)));
        run(store->updatePauseResume(QStringLiteral("b1"), stop.toLocal().addMSecs(resumeMs)));
        const TimerPause p = run(store->getPausesForRun(QStringLiteral("run1"))).first();
        QCOMPARE(p.durationSeconds, seconds);
        // Resuming marks the row for pushing, though it was inserted with needsPush off, and
        // leaves the server id and creation time as they were.
        QVERIFY(p.needsPush);
        QCOMPARE(p.serverId, std::optional<QString>(QStringLiteral("srv_b1")));
        QCOMPARE(p.createdAt, stop);
        QCOMPARE(p.resumeTime->toStoredSeconds(), stop.toStoredSeconds() + seconds);
        // The update time comes from the clock, 10:05 here, and not from the resume time that was
        // passed in.
        QCOMPARE(p.updatedAt->toStoredSeconds(), clock.nowSecs());

        // The spy is created after the successful update, so it sees only the call with the
        // unknown id. That call must report no change and must not create a row.
        QSignalSpy spy(&store.db(), &AppDatabase::tablesChanged);
        run(store->updatePauseResume(QStringLiteral("unknown"), stop.toLocal()));
        QCOMPARE(spy.size(), 0);
        QCOMPARE(run(store->select(Query<TimerPause>())).size(), 1);
    }

    void runsOfADayMatchTheirMidnightOnly_data() { addZones(); }
    // A run's date column holds the local midnight of its day and is compared for equality, not as
    // a range. Callers must pass that exact midnight: one hour later on the same day finds
    // nothing.
    void runsOfADayMatchTheirMidnightOnly() {
        QFETCH(QByteArray, zone);
        ScopedTimeZone tz(zone.constData());
        TestStore store;
        auto runRow = [&](const QString& id, const std::optional<QString>& user) {
            TimerHistoryCompanion c;
            c.id = id;
            c.userId = user;
            c.workspaceId = QStringLiteral("ws1");
            c.date = local(2026, 3, 29, 0, 0);
            c.startTime = local(2026, 3, 29, 9, 0);
            c.totalSeconds = 100;
            c.createdAt = local(2026, 3, 29, 10, 0);
            run(store->insertRow(c));
        };
        runRow(QStringLiteral("r1"), QStringLiteral("u1"));
        runRow(QStringLiteral("r2"), std::nullopt);
        const QDateTime midnight(QDate(2026, 3, 29), QTime(0, 0));
        // Without a user the query returns the runs of all users, including r2, which has none.
        // With "u1" only r1 is left.
        QCOMPARE(run(store->getTimerHistoryForDate(midnight)).size(), 2);
        QCOMPARE(run(store->getTimerHistoryForDate(midnight.addSecs(3600))).size(), 0);
        QCOMPARE(run(store->getTimerHistoryForDate(midnight, QStringLiteral("u1"))).size(), 1);
        QCOMPARE(run(store->getTimerHistory()).size(), 2);
    }

    void attachedTimelinesAddUpAndGoWithTheirRun() {
        TestStore store;
        // A timeline without rows sums to 0, not to a null or an error.
        QCOMPARE(run(store->getTotalElapsedForTimeline(QStringLiteral("tl"))), 0);
        for (const auto& [id, secs] :
             {std::pair{QStringLiteral("a"), 120}, std::pair{QStringLiteral("b"), 45}}) {
            TimerTimelinesCompanion c;
            c.id = id;
            c.runId = QStringLiteral("run1");
            c.timelineId = QStringLiteral("tl");
            c.title = QStringLiteral("Deep work");
            c.startTime = DbDateTime::fromSecsSinceEpoch(1);
            c.elapsedSeconds = secs;
            run(store->insertRow(c));
        }
        QCOMPARE(run(store->getTotalElapsedForTimeline(QStringLiteral("tl"))), 165);
        QCOMPARE(run(store->getTimelinesForRun(QStringLiteral("run1"))).size(), 2);

        TimerHistoryCompanion history;
        history.id = QStringLiteral("run1");
        history.date = DbDateTime::fromSecsSinceEpoch(0);
        history.startTime = DbDateTime::fromSecsSinceEpoch(1);
        history.createdAt = DbDateTime::fromSecsSinceEpoch(2);
        run(store->insertRow(history));
        run(store->insertRow(pause(QStringLiteral("b1"), DbDateTime::fromSecsSinceEpoch(5))));
        // Each delete returns the number of rows it removed and touches only its own table. The
        // run itself is still there afterwards, so removing a run completely takes a further
        // delete.
        QCOMPARE(run(store->deleteTimerTimelinesForRun(QStringLiteral("run1"))), 2);
        QCOMPARE(run(store->deletePausesForRun(QStringLiteral("run1"))), 1);
        QVERIFY(run(store->getById<TimerHistoryData>(QStringLiteral("run1"))).has_value());

        TimerStateTableCompanion state;
        state.id = QStringLiteral("current_ws1");
        state.accumulatedSeconds = 5;
        state.isRunning = true;
        state.isPaused = false;
        state.currentRunId = QStringLiteral("run1");
        state.startTime = DbDateTime::fromSecsSinceEpoch(1);
        state.updatedAt = DbDateTime::fromSecsSinceEpoch(2);
        run(store->insertRow(state));
        state.accumulatedSeconds = 9;
        // Inserting an id that already exists replaces the row: one row remains, with 9 seconds
        // instead of 5.
        run(store->insertRow(state));
        const QList<TimerStateTableData> rows = run(store->select(Query<TimerStateTableData>()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().accumulatedSeconds, 9);
        QCOMPARE(run(store->deleteById<TimerStateTableData>(QStringLiteral("current_ws1"))), 1);
    }
};

TOLVANE_TEST_MAIN(CountersAndTimeTest)
#include "tst_counters_and_time.moc"
