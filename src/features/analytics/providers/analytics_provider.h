#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/analytics/models/analytics_models.h"

#include <QList>
#include <functional>
#include <qcorotask.h>

class AppDatabase;
class HolderBase;
struct AuthState;

// The figures of the analytics dashboard, computed from the local store for the signed-in user.
// Loads right after it is made, after every successful sync, when a user signs in, and on request.
// Only the newest load publishes its result, so a slow older load never overwrites it.
class AnalyticsNotifier final : public StateHolder<AnalyticsState> {
    Q_OBJECT

public:
    // The workspace count comes from a callable, so the holder does not depend on the list's holder.
    using WorkspaceCount = std::function<int()>;

    // `workspaceList`, when given, tells when the count may have changed: the list loads on its
    // own after a sign-in, often after the figures, and the count follows it.
    // The figures load again whenever a write to a table they count commits (pulled records too).
    AnalyticsNotifier(AppDatabase* store, StateHolder<AuthState>* auth, WorkspaceCount workspaceCount,
                      HolderBase* workspaceList = nullptr, QObject* parent = nullptr);

    // Never fails: a failure is published as the state's error.
    QCoro::Task<> _loadData();

private:
    QCoro::Task<AnalyticsSummary> summaryFor(QString userId);
    void countWorkspaces();

    AppDatabase* _store;
    StateHolder<AuthState>* _auth;
    WorkspaceCount _workspaceCount;
    quint64 _generation = 0;
};

extern const Provider<AnalyticsNotifier> analyticsProvider;
