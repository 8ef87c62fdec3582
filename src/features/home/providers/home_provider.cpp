#include "features/home/providers/home_provider.h"

#include "core/database/app_database.h"
#include "core/database/dashboard_queries.h"
#include "core/database/database_provider.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_rules.h"

#include <QTimer>
#include <exception>

HomeNotifier::HomeNotifier(AppDatabase* store, SelectedUserIdHolder* memberFilter, QObject* parent)
    : StateHolder({}, parent)
    , m_store(store)
    , m_memberFilter(memberFilter) {
    if (m_memberFilter)
        connect(m_memberFilter, &HolderBase::changed, this,
                [this] { spawn(loadActivities(), QStringLiteral("HomeNotifier.memberFilter")); });
    if (m_store)
        connect(m_store, &AppDatabase::tablesChanged, this, [this](TableMask tables) {
            if (tables & tableBit(TableId::TimerHistory))
                scheduleReload();
        });
    QTimer::singleShot(0, this, [this] { spawn(loadActivities(), QStringLiteral("HomeNotifier.first")); });
}

void HomeNotifier::scheduleReload() {
    // A burst of writes (a sync, an import) reloads once.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reloadPending = false;
        spawn(loadActivities(), QStringLiteral("HomeNotifier.runsChanged"));
    });
}

QCoro::Task<> HomeNotifier::loadActivities() {
    const quint64 generation = ++m_generation;
    HomeActivitiesState loading = state();
    loading.status = HomeActivitiesState::Status::loading;
    // A reload keeps the last list on screen; only the first load shows nothing.
    if (!state().hasData())
        set(loading);
    const std::optional<QString> userId = m_memberFilter ? m_memberFilter->state() : std::nullopt;
    HomeActivitiesState next;
    try {
        QCoro::Task<QList<QPair<QDateTime, qint64>>> reading = DashboardQueries::timerTotalsByDate(*m_store, userId);
        const QList<QPair<QDateTime, qint64>> rows = co_await std::move(reading);
        next.status = HomeActivitiesState::Status::data;
        next.activities = HomeRules::totalsByDay(rows);
    } catch (const std::exception& e) {
        next.status = HomeActivitiesState::Status::error;
        next.error = QString::fromUtf8(e.what());
    }
    // Only the newest load publishes: an older one that finishes later is stale.
    if (generation == m_generation)
        set(next);
}

const Provider<HomeNotifier> homeActivitiesProvider(QStringLiteral("homeActivitiesProvider"), [](Registry& registry) {
    return new HomeNotifier(registry.read(databaseProvider), registry.read(selectedUserIdProvider));
});

const Provider<SelectedHomeDatesHolder>
    selectedHomeDatesProvider(QStringLiteral("selectedHomeDatesProvider"),
                              [](Registry&) { return new SelectedHomeDatesHolder(QList<QString>{}); });

ChartDataHolder::ChartDataHolder(HomeNotifier* activities, SelectedHomeDatesHolder* dates, QObject* parent)
    : StateHolder({}, parent)
    , m_activities(activities)
    , m_dates(dates) {
    connect(m_activities, &HolderBase::changed, this, &ChartDataHolder::recompute);
    connect(m_dates, &HolderBase::changed, this, &ChartDataHolder::recompute);
    recompute();
}

void ChartDataHolder::recompute() {
    const HomeActivitiesState& activities = m_activities->state();
    if (!activities.hasData()) {
        set(ChartData{});
        return;
    }
    set(HomeRules::chartDataFor(activities.activities, m_dates->state()));
}

const Provider<ChartDataHolder> chartDataProvider(QStringLiteral("chartDataProvider"), [](Registry& registry) {
    return new ChartDataHolder(registry.read(homeActivitiesProvider), registry.read(selectedHomeDatesProvider));
});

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
