/*
 * Runs HomeNotifier and the chart holder on a test store and checks that stored timer runs arrive
 * as totals per day and as a chart series. The notifier loads by itself when it is built and again
 * after writes or a change of the member filter; the chart holder derives its series from the
 * notifier's state and the selected dates. Tests therefore insert rows or set a filter and wait
 * for the expected state, without asking for a reload. Loading the runs of one day is tested
 * separately, as it goes straight to the database.
 */
#include "features/home/models/home_rules.h"
#include "features/home/providers/home_provider.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

namespace {
// Builds a run that belongs to the given local day. The day start depends on the current time
// zone, so a test that needs a certain zone must set it before calling this.
TimerHistoryCompanion run(const QString& id, const QDate& day, qint64 seconds, std::optional<QString> userId,
                          const QString& workspaceId = QStringLiteral("ws_1"), QTime start = QTime(9, 5, 3),
                          std::optional<QTime> upload = QTime(10, 7, 8)) {
    TimerHistoryCompanion c;
    c.id = id;
    c.userId = userId;
    c.workspaceId = workspaceId;
    c.date = DbDateTime(day.startOfDay());
    c.startTime = DbDateTime(QDateTime(day, start));
    c.totalSeconds = seconds;
    // Passing nullopt gives a run without an upload time, which the day list must still count.
    if (upload)
        c.uploadTime = DbDateTime(QDateTime(day, *upload));
    else
        c.uploadTime = std::optional<DbDateTime>();
    c.createdAt = DbDateTime(QDateTime(day, start));
    return c;
}

// The order of the members matters. They are destroyed in reverse, so the chart goes before the
// notifier it reads, and the notifier before its filter and the store.
struct Fixture {
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    TestStore store;
    SelectedUserIdHolder filter{std::nullopt};
    SelectedHomeDatesHolder dates{QList<QString>{}};
    HomeNotifier notifier{&store.db(), &filter};
    ChartDataHolder chart{&notifier, &dates};

    // A reload still reading when the test ends finishes while its holder exists, as at the
    // application's quit; dropped instead, its coroutine would stay behind as a leak.
    ~Fixture() { store->finishPendingWork(); }

    // Waits for the first load, which needs the event loop to run.
    void settle() { QTRY_VERIFY(!notifier.state().isLoading()); }
};
} // namespace

class HomeProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoreGivesEmptyDataAndSeries() {
        Fixture f;
        // Checked before the event loop has run: the notifier is already loading, and the chart
        // has to cope with that by being empty.
        QVERIFY(f.notifier.state().isLoading());
        QVERIFY(f.chart.state().isEmpty());
        f.settle();
        QVERIFY(f.notifier.state().hasData());
        QVERIFY(f.notifier.state().activities.isEmpty());
        QVERIFY(f.chart.state().isEmpty());
    }

    void runsAreSummedPerDayAcrossWorkspacesNewestFirst() {
        ScopedTimeZone zone("Europe/Berlin");
        Fixture f;
        TestSupport::run(f.store->insertRow(run("r1", QDate(2025, 3, 7), 300, "u1", "ws_1")));
        TestSupport::run(f.store->insertRow(run("r2", QDate(2025, 3, 7), 600, "u2", "ws_2")));
        TestSupport::run(f.store->insertRow(run("r3", QDate(2025, 3, 9), 60, "u1")));
        // A run without a user counts as long as no member is chosen; it drops out once the filter
        // is set below.
        TestSupport::run(f.store->insertRow(run("r4", QDate(2025, 3, 10), 30, std::nullopt)));
        const QList<HomeActivity> expected{{QStringLiteral("2025-03-10"), 30},
                                           {QStringLiteral("2025-03-09"), 60},
                                           {QStringLiteral("2025-03-07"), 900}};
        // The writes reload the totals by themselves.
        QTRY_COMPARE(f.notifier.state().activities, expected);
        QCOMPARE(QStringList(f.chart.state().labels),
                 (QStringList{"2025-03-10", "2025-03-09", "2025-03-07"}));
        QCOMPARE(f.chart.state().values, (QList<double>{30, 60, 900}));

        // The member filter drops other users' runs and runs without a user.
        f.filter.set(QStringLiteral("u1"));
        // For u1, 7 March falls from 900 to 300, because the 600 seconds belong to u2.
        QTRY_COMPARE(
            f.notifier.state().activities,
            (QList<HomeActivity>{{QStringLiteral("2025-03-09"), 60}, {QStringLiteral("2025-03-07"), 300}}));

        // The selected dates narrow the chart series without a reload, so the result is checked
        // without waiting.
        f.dates.set({QStringLiteral("2025-03-09")});
        QCOMPARE(QStringList(f.chart.state().labels), QStringList{"2025-03-09"});
    }

    void aNewRunShowsWithoutAnotherTrigger() {
        Fixture f;
        // The first load must be over before the insert. Otherwise it could pick up the new row
        // itself, and the test would pass without any reload.
        f.settle();
        TestSupport::run(f.store->insertRow(run("r1", QDate(2025, 3, 10), 120, "u1")));
        QTRY_COMPARE(f.notifier.state().activities,
                     (QList<HomeActivity>{{QStringLiteral("2025-03-10"), 120}}));
    }

    void dayRunsListEveryWorkspaceAndMember() {
        ScopedTimeZone zone("Europe/Berlin");
        Fixture f;
        TestSupport::run(f.store->insertRow(run("r1", QDate(2025, 3, 7), 3725, "u1", "ws_1")));
        TestSupport::run(
            f.store->insertRow(run("r2", QDate(2025, 3, 7), 60, "u2", "ws_2", QTime(11, 0), std::nullopt)));
        TestSupport::run(f.store->insertRow(run("r3", QDate(2025, 3, 8), 10, "u1")));
        // The two runs of the day add up to 3725 + 60 = 3785 although they differ in user and
        // workspace; the run of 8 March stays out.
        const DayRuns runs = TestSupport::run(loadRunsOfDay(&f.store.db(), QStringLiteral("2025-03-07")));
        QCOMPARE(runs.runs.size(), 2);
        QCOMPARE(runs.totalSeconds, qint64(3785));
        // A key that is no date gives an empty list and not an error.
        QVERIFY(TestSupport::run(loadRunsOfDay(&f.store.db(), QStringLiteral("not a day"))).runs.isEmpty());
    }
};

TOLVANE_TEST_MAIN(HomeProviderTest)
#include "tst_home_provider.moc"
