/*
 * Computes the dashboard's figures with a series of store queries and publishes them as one state.
 * Commits to the counted tables, a sign-in and the first turn of the event loop each start a full
 * load, while a change of the workspace list only replaces one number in figures already present.
 * Loads can overlap, because each gives up control at every co_await. They share the state and the
 * _generation counter, which decides whose result counts.
 */
#include "features/analytics/providers/analytics_provider.h"

#include "core/database/app_database.h"
#include "core/database/dashboard_queries.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/session/auth_provider.h"
#include "core/session/auth_state.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QTimer>
#include <exception>

AnalyticsNotifier::AnalyticsNotifier(AppDatabase* store, StateHolder<AuthState>* auth,
                                     WorkspaceCount workspaceCount, HolderBase* workspaceList,
                                     QObject* parent)
    : StateHolder(AnalyticsState{}, parent)
    , _store(store)
    , _auth(auth)
    , _workspaceCount(std::move(workspaceCount)) {
    // Every table a figure counts; the count of workspaces follows the workspace list.
    const TableMask counted =
        tableBit(TableId::Notes) | tableBit(TableId::Timings) | tableBit(TableId::Events) |
        tableBit(TableId::Alarms) | tableBit(TableId::Pages) | tableBit(TableId::Goals) |
        tableBit(TableId::GoalBooks) | tableBit(TableId::WorkspaceMembers) | tableBit(TableId::ActivityLogs);
    StoreChanges::follow(_store, counted, this,
                         [this] { spawn(_loadData(), QStringLiteral("AnalyticsNotifier.storeChanged")); });
    if (_auth)
        connect(_auth, &HolderBase::changed, this, [this] {
            // The auth state also changes for other reasons; comparing it with the previous one
            // reloads only on the step into the signed-in status.
            if (_auth->previous().status != AuthStatus::authenticated &&
                _auth->state().status == AuthStatus::authenticated)
                spawn(_loadData(), QStringLiteral("AnalyticsNotifier.signedIn"));
        });
    if (workspaceList)
        connect(workspaceList, &HolderBase::changed, this, &AnalyticsNotifier::countWorkspaces);
    // The zero timer starts the first load from the event loop, after the constructor has
    // returned, so listeners can connect first. With `this` as context it is dropped if the
    // notifier is destroyed before.
    QTimer::singleShot(0, this, [this] { spawn(_loadData(), QStringLiteral("AnalyticsNotifier.first")); });
}

// Before the first figures there is nothing to correct, as summaryFor reads the count itself. No
// query runs here, and the other figures stay as they are.
void AnalyticsNotifier::countWorkspaces() {
    AnalyticsState next = state();
    if (!next.summary || !_workspaceCount)
        return;
    next.summary->totalWorkspaces = _workspaceCount();
    set(next);
}

// The id is taken by value because the coroutine outlives its caller's statement at each co_await.
// The queries run one after another, and an exception from one of them ends the summary and
// reaches the catch in _loadData.
QCoro::Task<AnalyticsSummary> AnalyticsNotifier::summaryFor(QString userId) {
    AnalyticsSummary s;
    s.totalWorkspaces = _workspaceCount ? _workspaceCount() : 0;
    QCoro::Task<int> notes = _store->countNotesForUserToday(userId);
    s.notesToday = co_await std::move(notes);
    QCoro::Task<int> timings = _store->countTimingsForUserToday(userId);
    s.timingsToday = co_await std::move(timings);
    QCoro::Task<int> events = _store->countEventsForUser(userId);
    s.totalEvents = co_await std::move(events);
    QCoro::Task<int> alarms = _store->countAlarmsForUser(userId);
    s.totalAlarms = co_await std::move(alarms);
    QCoro::Task<int> pages = _store->countPagesForUser(userId);
    s.totalPages = co_await std::move(pages);
    QCoro::Task<int> goals = _store->countCompletedGoalsForUser(userId);
    s.completedGoals = co_await std::move(goals);
    QCoro::Task<int> members = _store->countMembersForUser(userId);
    s.totalMembers = co_await std::move(members);
    co_return s;
}

QCoro::Task<> AnalyticsNotifier::_loadData() {
    // The number is taken before the check for a user, so even a call without one makes older
    // loads still under way outdated.
    const quint64 generation = ++_generation;
    const std::optional<QString> userId = _auth ? _auth->state().userId : std::nullopt;
    if (!userId) {
        // isLoading starts as true, so it has to be cleared here as well, or the screen would keep
        // showing progress with no load running.
        AnalyticsState idle = state();
        idle.isLoading = false;
        idle.error.reset();
        set(idle);
        co_return;
    }
    // A reload (a commit to a counted table) keeps the figures on screen and their scroll; only
    // a load without figures shows its progress.
    if (!state().summary) {
        AnalyticsState loading = state();
        loading.isLoading = true;
        loading.error.reset();
        set(loading);
    }
    // This copy holds the earlier figures. New ones are written to it only after all queries have
    // returned, so a failure leaves the old figures whole and adds just the error.
    AnalyticsState next = state();
    try {
        QCoro::Task<AnalyticsSummary> summarising = summaryFor(*userId);
        const AnalyticsSummary summary = co_await std::move(summarising);
        // The same bounds go to the query and to dailySeries, so count i belongs to day i even if
        // midnight passes in between.
        const QList<QDateTime> bounds = AnalyticsRules::weekBounds(Clock::current().now());
        // The user's own actions: sync runs and error reports are the application's entries.
        const QStringList systemFeatures{QStringLiteral("sync"), QStringLiteral("crash")};
        QCoro::Task<QList<int>> counting =
            DashboardQueries::countActivityLogsInRanges(*_store, bounds, *userId, systemFeatures);
        const QList<int> counts = co_await std::move(counting);
        QCoro::Task<QList<ActivityLog>> recent =
            DashboardQueries::recentActivityLogsForUser(*_store, *userId);
        const QList<ActivityLog> rows = co_await std::move(recent);
        next.summary = summary;
        next.dailyActivity = AnalyticsRules::dailySeries(bounds, counts);
        next.recentActivity = AnalyticsRules::recentActivities(rows);
        next.lastUpdated = Clock::current().now();
        next.error.reset();
    } catch (const std::exception& e) {
        next.error = QString::fromUtf8(e.what());
    }
    // Reached after success and after failure alike, so progress ends in both cases.
    next.isLoading = false;
    // If load 1 is still waiting when load 2 starts, _generation is 2, and load 1 finds 1 != 2 and
    // drops its result.
    if (generation == _generation)
        set(next);
}

const Provider<AnalyticsNotifier>
    analyticsProvider(QStringLiteral("analyticsProvider"), [](Registry& registry) {
        // The list's holder serves twice: the callable reads its size at the moment of each call,
        // and its change signal tells when to call. The callable keeps a bare pointer, so the
        // holder must outlive the notifier's use of it.
        WorkspaceNotifier* workspaces = registry.read(workspaceListProvider);
        return new AnalyticsNotifier(
            registry.read(databaseProvider), registry.read(authProvider),
            [workspaces] { return int(workspaces->state().size()); }, workspaces);
    });
