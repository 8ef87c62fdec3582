#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/analytics/models/analytics_models.h"

#include <QList>
#include <functional>
#include <qcorotask.h>

class AppDatabase;
struct AuthState;

// The figures of the analytics dashboard, computed from the local store for the signed-in user.
// Loads right after it is made, after every successful sync, when a user signs in, and on request.
// Only the newest load publishes its result, so a slow older load never overwrites it.
class AnalyticsNotifier final : public StateHolder<AnalyticsState> {
    Q_OBJECT

public:
    // The workspace count comes from a callable, so the holder does not depend on the list's holder.
    using WorkspaceCount = std::function<int()>;

    AnalyticsNotifier(AppDatabase* store, StateHolder<AuthState>* auth, StateHolder<int>* syncVersion,
                      WorkspaceCount workspaceCount, QObject* parent = nullptr);

    // Never fails: a failure is published as the state's error.
    QCoro::Task<> _loadData();

private:
    QCoro::Task<AnalyticsSummary> summaryFor(QString userId);

    AppDatabase* _store;
    StateHolder<AuthState>* _auth;
    WorkspaceCount _workspaceCount;
    quint64 _generation = 0;
};

extern const Provider<AnalyticsNotifier> analyticsProvider;
