#include "features/analytics/providers/analytics_provider.h"

#include "core/database/app_database.h"
#include "core/database/dashboard_queries.h"
#include "core/database/database_provider.h"
#include "core/session/auth_provider.h"
#include "core/session/auth_state.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QTimer>
#include <exception>

AnalyticsNotifier::AnalyticsNotifier(AppDatabase* store, StateHolder<AuthState>* auth, StateHolder<int>* syncVersion,
                                     WorkspaceCount workspaceCount, QObject* parent)
    : StateHolder(AnalyticsState{}, parent)
    , m_store(store)
    , m_auth(auth)
    , m_workspaceCount(std::move(workspaceCount)) {
    if (syncVersion)
        connect(syncVersion, &HolderBase::changed, this,
                [this] { spawn(_loadData(), QStringLiteral("AnalyticsNotifier.sync")); });
    if (m_auth)
        connect(m_auth, &HolderBase::changed, this, [this] {
            if (m_auth->previous().status != AuthStatus::authenticated &&
                m_auth->state().status == AuthStatus::authenticated)
                spawn(_loadData(), QStringLiteral("AnalyticsNotifier.signedIn"));
        });
    QTimer::singleShot(0, this, [this] { spawn(_loadData(), QStringLiteral("AnalyticsNotifier.first")); });
}

QCoro::Task<AnalyticsSummary> AnalyticsNotifier::summaryFor(QString userId) {
    AnalyticsSummary s;
    s.totalWorkspaces = m_workspaceCount ? m_workspaceCount() : 0;
    QCoro::Task<int> notes = m_store->countNotesForUserToday(userId);
    s.notesToday = co_await std::move(notes);
    QCoro::Task<int> timings = m_store->countTimingsForUserToday(userId);
    s.timingsToday = co_await std::move(timings);
    QCoro::Task<int> events = m_store->countEventsForUser(userId);
    s.totalEvents = co_await std::move(events);
    QCoro::Task<int> alarms = m_store->countAlarmsForUser(userId);
    s.totalAlarms = co_await std::move(alarms);
    QCoro::Task<int> pages = m_store->countPagesForUser(userId);
    s.totalPages = co_await std::move(pages);
    QCoro::Task<int> goals = m_store->countCompletedGoalsForUser(userId);
    s.completedGoals = co_await std::move(goals);
    QCoro::Task<int> members = m_store->countMembersForUser(userId);
    s.totalMembers = co_await std::move(members);
    co_return s;
}

QCoro::Task<> AnalyticsNotifier::_loadData() {
    const quint64 generation = ++m_generation;
    const std::optional<QString> userId = m_auth ? m_auth->state().userId : std::nullopt;
    if (!userId) {
        AnalyticsState idle = state();
        idle.isLoading = false;
        idle.error.reset();
        set(idle);
        co_return;
    }
    AnalyticsState loading = state();
    loading.isLoading = true;
    loading.error.reset();
    set(loading);
    AnalyticsState next = state();
    try {
        QCoro::Task<AnalyticsSummary> summarising = summaryFor(*userId);
        const AnalyticsSummary summary = co_await std::move(summarising);
        const QList<QDateTime> bounds = AnalyticsRules::weekBounds(Clock::current().now());
        // The user's own actions: sync runs and error reports are the application's entries.
        const QStringList systemFeatures{QStringLiteral("sync"), QStringLiteral("crash")};
        QCoro::Task<QList<int>> counting =
            DashboardQueries::countActivityLogsInRanges(*m_store, bounds, *userId, systemFeatures);
        const QList<int> counts = co_await std::move(counting);
        QCoro::Task<QList<ActivityLog>> recent = DashboardQueries::recentActivityLogsForUser(*m_store, *userId);
        const QList<ActivityLog> rows = co_await std::move(recent);
        next.summary = summary;
        next.dailyActivity = AnalyticsRules::dailySeries(bounds, counts);
        next.recentActivity = AnalyticsRules::recentActivities(rows);
        next.lastUpdated = Clock::current().now();
        next.error.reset();
    } catch (const std::exception& e) {
        next.error = QString::fromUtf8(e.what());
    }
    next.isLoading = false;
    if (generation == m_generation)
        set(next);
}

const Provider<AnalyticsNotifier> analyticsProvider(QStringLiteral("analyticsProvider"), [](Registry& registry) {
    WorkspaceNotifier* workspaces = registry.read(workspaceListProvider);
    return new AnalyticsNotifier(registry.read(databaseProvider), registry.read(authProvider),
                                 registry.read(syncVersionProvider),
                                 [workspaces] { return int(workspaces->state().size()); });
});
