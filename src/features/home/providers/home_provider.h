#pragma once

#include "core/database/tables.h"
#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"
#include "features/home/models/home_activity.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

class AppDatabase;

// The per-day totals: loading, the list (newest day first) or the failure of the last load.
struct HomeActivitiesState {
    enum class Status { loading, data, error };
    Status status = Status::loading;
    QList<HomeActivity> activities;
    QString error;

    bool isLoading() const { return status == Status::loading; }
    bool hasData() const { return status == Status::data; }
    bool hasError() const { return status == Status::error; }
    friend bool operator==(const HomeActivitiesState&, const HomeActivitiesState&) = default;
};

// Holds the tracked time of every day that has runs, of every workspace, optionally narrowed to
// the member filter's user. Loads once right after it is made, again when the member filter
// changes, and again when the stored runs change, so a finished or synced run shows without a
// restart. The store sums the runs per day; nothing loads the runs themselves.
class HomeNotifier final : public StateHolder<HomeActivitiesState> {
    Q_OBJECT

public:
    HomeNotifier(AppDatabase* store, SelectedUserIdHolder* memberFilter, QObject* parent = nullptr);

    QCoro::Task<> loadActivities();

private:
    AppDatabase* _store;
    SelectedUserIdHolder* _memberFilter;
    quint64 _generation = 0;
};

extern const Provider<HomeNotifier> homeActivitiesProvider;

// Day filter of the chart series: empty = every day; one key = that day; two or more = the
// inclusive range between the first two keys.
using SelectedHomeDatesHolder = StateHolder<QList<QString>>;
extern const Provider<SelectedHomeDatesHolder> selectedHomeDatesProvider;

// The chart series of the totals, narrowed by the day filter; empty while the totals load or
// after a failed load.
class ChartDataHolder final : public StateHolder<ChartData> {
    Q_OBJECT

public:
    ChartDataHolder(HomeNotifier* activities, SelectedHomeDatesHolder* dates, QObject* parent = nullptr);

private:
    void recompute();

    HomeNotifier* _activities;
    SelectedHomeDatesHolder* _dates;
};

extern const Provider<ChartDataHolder> chartDataProvider;

// The uploaded runs of one day (every workspace, every member) in store order, and their total.
struct DayRuns {
    QList<TimerHistoryData> runs;
    qint64 totalSeconds = 0;
};
// Reads the runs whose date is the local midnight of the day key; a key that is not a date
// gives no runs.
QCoro::Task<DayRuns> loadRunsOfDay(AppDatabase* store, QString dayKey);
