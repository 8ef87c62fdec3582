/*
 * Loads tracked time from the store, holds it as per-day totals and derives the chart series from
 * them. A change of the member filter or of the stored runs starts HomeNotifier::loadActivities;
 * its new state makes ChartDataHolder recompute, as does a change of the day filter. Loads may
 * overlap, and a generation counter decides which one may publish. loadRunsOfDay stands apart from
 * these holders and reads a single day's runs on request.
 */
#include "features/home/providers/home_provider.h"

#include "core/database/app_database.h"
#include "core/database/dashboard_queries.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_rules.h"

#include <QTimer>
#include <exception>

// The filter may be null, which leaves the totals without a member restriction. The zero timer
// starts the first load from the event loop, so a listener connected right after construction
// hears its changes too.
HomeNotifier::HomeNotifier(AppDatabase* store, SelectedUserIdHolder* memberFilter, QObject* parent)
    : StateHolder({}, parent)
    , _store(store)
    , _memberFilter(memberFilter) {
    if (_memberFilter)
        connect(_memberFilter, &HolderBase::changed, this,
                [this] { spawn(loadActivities(), QStringLiteral("HomeNotifier.memberFilter")); });
    // The totals are sums of the stored runs: a finished, synced or deleted run changes them.
    StoreChanges::follow(_store, tableBit(TableId::TimerHistory), this,
                         [this] { spawn(loadActivities(), QStringLiteral("HomeNotifier.runsChanged")); });
    QTimer::singleShot(0, this, [this] { spawn(loadActivities(), QStringLiteral("HomeNotifier.first")); });
}

QCoro::Task<> HomeNotifier::loadActivities() {
    // Counted up before the first suspension. If load 2 starts while load 1 waits, load 1 later
    // finds 1 against 2 and drops its result, whichever of them ends first.
    const quint64 generation = ++_generation;
    HomeActivitiesState loading = state();
    loading.status = HomeActivitiesState::Status::loading;
    // A reload keeps the last list on screen; only the first load shows nothing.
    if (!state().hasData())
        set(loading);
    // Read once per load; a filter change during the wait starts a newer load of its own.
    const std::optional<QString> userId = _memberFilter ? _memberFilter->state() : std::nullopt;
    // Starts empty, so a failed load replaces an earlier list with the error text and no
    // activities.
    HomeActivitiesState next;
    try {
        QCoro::Task<QList<QPair<QDateTime, qint64>>> reading =
            DashboardQueries::timerTotalsByDate(*_store, userId);
        const QList<QPair<QDateTime, qint64>> rows = co_await std::move(reading);
        next.status = HomeActivitiesState::Status::data;
        next.activities = HomeRules::totalsByDay(rows);
    } catch (const std::exception& e) {
        next.status = HomeActivitiesState::Status::error;
        next.error = QString::fromUtf8(e.what());
    }
    // Only the newest load publishes: an older one that finishes later is stale.
    if (generation == _generation)
        set(next);
}

const Provider<HomeNotifier>
    homeActivitiesProvider(QStringLiteral("homeActivitiesProvider"), [](Registry& registry) {
        return new HomeNotifier(registry.read(databaseProvider), registry.read(selectedUserIdProvider));
    });

const Provider<SelectedHomeDatesHolder>
    selectedHomeDatesProvider(QStringLiteral("selectedHomeDatesProvider"),
                              [](Registry&) { return new SelectedHomeDatesHolder(QList<QString>{}); });

// Connects first and then computes once, so a holder made after the totals have loaded does not
// wait for the next change to show them.
ChartDataHolder::ChartDataHolder(HomeNotifier* activities, SelectedHomeDatesHolder* dates, QObject* parent)
    : StateHolder({}, parent)
    , _activities(activities)
    , _dates(dates) {
    connect(_activities, &HolderBase::changed, this, &ChartDataHolder::recompute);
    connect(_dates, &HolderBase::changed, this, &ChartDataHolder::recompute);
    recompute();
}

// Only the data status gives a series. A reload over existing data keeps that status, so the chart
// does not blink empty meanwhile.
void ChartDataHolder::recompute() {
    const HomeActivitiesState& activities = _activities->state();
    if (!activities.hasData()) {
        set(ChartData{});
        return;
    }
    set(HomeRules::chartDataFor(activities.activities, _dates->state()));
}

const Provider<ChartDataHolder>
    chartDataProvider(QStringLiteral("chartDataProvider"), [](Registry& registry) {
        return new ChartDataHolder(registry.read(homeActivitiesProvider),
                                   registry.read(selectedHomeDatesProvider));
    });

// The key is taken by value because the coroutine still owns its copy after a suspension. The
// total is summed from the very runs returned, so the two agree. A null store gives the same empty
// result as a bad key.
QCoro::Task<DayRuns> loadRunsOfDay(AppDatabase* store, QString dayKey) {
    DayRuns out;
    const QDateTime midnight = HomeRules::localMidnight(dayKey);
    if (!midnight.isValid() || !store)
        co_return out;
    QCoro::Task<QList<TimerHistoryData>> reading = store->getTimerHistoryForDate(midnight);
    out.runs = co_await std::move(reading);
    for (const TimerHistoryData& run : std::as_const(out.runs))
        out.totalSeconds += run.totalSeconds;
    co_return out;
}
