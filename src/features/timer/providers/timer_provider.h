#pragma once

#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"
#include "features/timer/models/timer_models.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
class UserActivityLogger;

// The stopwatch of every workspace, keyed by workspace id, with its transitions (play, pause,
// resume, stop), today's history, upload and deletion of runs and the timelines attached to a
// run. Each transition publishes its new state before its first wait (resume excepted, which
// writes first), so a second press of the same control sees the new state. A running or paused
// run survives a restart through the workspace's state row, its attached timelines through rows
// of the run that are not yet uploaded.
class TimerNotifier final : public StateHolder<QHash<QString, TimerData>> {
    Q_OBJECT

public:
    using UserIdSource = std::function<std::optional<QString>()>;

    TimerNotifier(AppDatabase* store, SyncService* sync, SelectedWorkspaceIdHolder* selectedWorkspace,
                  SelectedUserIdHolder* memberFilter, UserIdSource signedInUser,
                  UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    // The workspace's timer, or the initial one.
    TimerData dataFor(const QString& workspaceId) const;
    static QString stateRowId(const QString& workspaceId) { return QStringLiteral("current_") + workspaceId; }

    QCoro::Task<> play(QString workspaceId);
    QCoro::Task<> pause(QString workspaceId);
    QCoro::Task<> stop(QString workspaceId);
    void tick(const QString& workspaceId);

    QCoro::Task<> loadState(QString workspaceId);
    QCoro::Task<> _loadWorkspaceTimer(QString workspaceId);
    // Reads today's runs again (a run uploaded, pulled or deleted anywhere) and replaces the
    // workspace's history with them, leaving the running timer and the selected runs alone;
    // nothing for a timer not loaded yet.
    QCoro::Task<> reloadHistory(QString workspaceId);

    // Stores the run with its attached timelines in one transaction; an upload that failed can
    // simply be repeated, it rewrites the same rows.
    QCoro::Task<> upload(QString workspaceId);
    void toggleHistorySelection(const QString& workspaceId, const QString& entryId);
    // Deletes the selected runs with their breaks and attached timelines.
    QCoro::Task<> deleteSelected(QString workspaceId);

    void addActiveTimeline(const QString& workspaceId, const QString& timelineId, const QString& title);
    // Throws when the workspace has no attachment of that id.
    void removeActiveTimeline(const QString& workspaceId, const QString& attachmentId);

    static QDateTime _todayMidnight();

private:
    void publish(const QString& workspaceId, const TimerData& data);
    QCoro::Task<> _persistState(QString workspaceId, bool running = false, bool paused = false);
    // Keeps the timelines attached to the current run in the store, so that they survive a quit.
    QCoro::Task<> _persistAttachments(QString workspaceId);
    QCoro::Task<> _ensureInitialized();
    QCoro::Task<QList<HistoryEntry>> readTodaysRuns();
    void log(const QString& action, const QString& workspaceId, const QJsonObject& metadata);

    AppDatabase* _store;
    UserActivityLogger* _log;
    SyncService* _sync;
    SelectedWorkspaceIdHolder* _selectedWorkspace;
    SelectedUserIdHolder* _memberFilter;
    UserIdSource _signedInUser;
    bool _initialized = false;
    // Workspaces whose resume is writing its break's end; a second press waits for nothing.
    QSet<QString> _resuming;
};

extern const Provider<TimerNotifier> timerProvider;

// One workspace's timer, following the timer holder; publishes only when that workspace's
// timer changed.
class TimerDataHolder final : public StateHolder<TimerData> {
    Q_OBJECT

public:
    TimerDataHolder(TimerNotifier* timer, QString workspaceId, QObject* parent = nullptr);
    QString workspaceId() const { return _workspaceId; }

private:
    QString _workspaceId;
};

extern const ProviderFamily<TimerDataHolder, QString> timerDataForWorkspaceProvider;
