#pragma once

#include "core/providers/registry.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"
#include "features/notes/models/note_model.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

class AppDatabase;

// A goal as the dashboard lists it.
struct WorkspaceGoal {
    QString id;
    QString goalBookId;
    QString description;
    bool completed = false;
    friend bool operator==(const WorkspaceGoal&, const WorkspaceGoal&) = default;
};

// A summary as the dashboard lists it.
struct DashboardSummary {
    QString id;
    QString title;
    QString importance;
    friend bool operator==(const DashboardSummary&, const DashboardSummary&) = default;
};

struct WorkspaceMetrics {
    int completedGoals = 0;
    int totalGoals = 0;
    // completed / total, 0 without goals.
    double completionRatio() const { return totalGoals > 0 ? double(completedGoals) / totalGoals : 0.0; }
    friend bool operator==(const WorkspaceMetrics&, const WorkspaceMetrics&) = default;
};

// Base of the dashboard's store readers: reloads when one of its tables changes (once per
// burst of writes) and when the member filter changes. A load asked for while one runs is
// remembered and runs once after it, so the last change is never missed.
class DashboardReader : public HolderBase {
    Q_OBJECT

public:
    DashboardReader(AppDatabase* store, SelectedUserIdHolder* memberFilter, quint32 tables, QObject* parent);

    QCoro::Task<> reload();
    bool isLoaded() const { return _loaded; }

protected:
    virtual QCoro::Task<> load(std::optional<QString> userId) = 0;
    void scheduleReload();

    AppDatabase* _store;
    bool _loaded = false;

private:
    SelectedUserIdHolder* _memberFilter;
    bool _running = false;
    bool _again = false;
    bool _pending = false;
};

// The goals of one workspace: book by book, each book's goals in stored order.
class DashboardGoalsHolder final : public DashboardReader {
    Q_OBJECT

public:
    DashboardGoalsHolder(AppDatabase* store, SelectedUserIdHolder* memberFilter, QString workspaceId,
                         QObject* parent = nullptr);
    const QList<WorkspaceGoal>& state() const { return _goals; }

protected:
    QCoro::Task<> load(std::optional<QString> userId) override;

private:
    QString _workspaceId;
    QList<WorkspaceGoal> _goals;
};

extern const ProviderFamily<DashboardGoalsHolder, QString> dashboardGoalsProvider;

// Completed and total goals of one workspace, following its goals.
class WorkspaceMetricsHolder final : public StateHolder<WorkspaceMetrics> {
    Q_OBJECT

public:
    explicit WorkspaceMetricsHolder(DashboardGoalsHolder* goals, QObject* parent = nullptr);
};

extern const ProviderFamily<WorkspaceMetricsHolder, QString> workspaceMetricsProvider;

// The counts and short lists of one workspace that the dashboard shows.
struct DashboardLists {
    int notesCount = 0;
    QList<NoteModel> recentNotes;
    int timingsCount = 0;
    int timelinesCount = 0;
    QList<DashboardSummary> summaries;
    friend bool operator==(const DashboardLists&, const DashboardLists&) = default;
};

class DashboardListsHolder final : public DashboardReader {
    Q_OBJECT

public:
    static constexpr int kRecentNotes = 3;
    static constexpr int kSummaries = 5;

    DashboardListsHolder(AppDatabase* store, SelectedUserIdHolder* memberFilter, QString workspaceId,
                         QObject* parent = nullptr);
    const DashboardLists& state() const { return _lists; }

protected:
    QCoro::Task<> load(std::optional<QString> userId) override;

private:
    QString _workspaceId;
    DashboardLists _lists;
};

extern const ProviderFamily<DashboardListsHolder, QString> workspaceDashboardListsProvider;
