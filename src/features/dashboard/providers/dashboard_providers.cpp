/*
 * Keeps one workspace's goals, counts and short lists in memory and emits changed() when a read
 * brings something different. Store writes and member-filter changes both lead to
 * scheduleReload(), which queues one reload() on the event loop; reload() then awaits the
 * subclass's load(), passing the current filter. The goal metrics are not read from the store:
 * they are counted again from the goals holder each time it emits. The provider families at file
 * level build the holders from a workspace id.
 */
#include "features/dashboard/providers/dashboard_providers.h"

#include "core/database/app_database.h"
#include "core/database/dashboard_queries.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/utils/spawn.h"

#include <QScopeGuard>
#include <QTimer>

DashboardReader::DashboardReader(AppDatabase* store, SelectedUserIdHolder* memberFilter, quint32 tables,
                                 QObject* parent)
    : HolderBase(parent)
    , _store(store)
    , _memberFilter(memberFilter) {
    // Without a filter holder there is nothing to follow, and reload() passes nullopt to load().
    if (_memberFilter)
        connect(_memberFilter, &HolderBase::changed, this, &DashboardReader::scheduleReload);
    StoreChanges::follow(_store, tables, this, [this] { scheduleReload(); });
    // The first read must go through the event loop: load() is pure virtual here and the derived
    // object is not built until this constructor has returned.
    scheduleReload();
}

void DashboardReader::scheduleReload() {
    // Ten writes in a row give one reload: the first sets the flag and the other nine return here.
    if (_pending)
        return;
    _pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reload starts, so a change that arrives while load() is suspended can
        // queue another call.
        _pending = false;
        spawn(reload(), QStringLiteral("DashboardReader.reload"));
    });
}

QCoro::Task<> DashboardReader::reload() {
    // A call made during a load returns at once and only leaves a note for the running one.
    // Whoever awaits it gets control back before the new data is in.
    if (_running) {
        _again = true;
        co_return;
    }
    _running = true;
    // Resets the flag also when load() throws; otherwise each later reload would stop at the check
    // above.
    const auto clearBusy = qScopeGuard([this] { _running = false; });
    do {
        // Cleared before load(), not after, so a request made during the load survives until the
        // loop condition. Three such requests still cost one extra pass.
        _again = false;
        // Read again on each pass, so a repeat caused by a filter change uses the new member.
        const std::optional<QString> userId = _memberFilter ? _memberFilter->state() : std::nullopt;
        co_await load(userId);
        _loaded = true;
    } while (_again);
}

DashboardGoalsHolder::DashboardGoalsHolder(AppDatabase* store, SelectedUserIdHolder* memberFilter,
                                           QString workspaceId, QObject* parent)
    : DashboardReader(store, memberFilter, tableBit(TableId::Goals) | tableBit(TableId::GoalBooks), parent)
    , _workspaceId(std::move(workspaceId)) {
}

QCoro::Task<> DashboardGoalsHolder::load(std::optional<QString> userId) {
    QCoro::Task<QList<Goal>> reading = DashboardQueries::workspaceGoals(*_store, _workspaceId, userId);
    const QList<Goal> rows = co_await std::move(reading);
    QList<WorkspaceGoal> goals;
    goals.reserve(rows.size());
    for (const Goal& g : rows)
        goals << WorkspaceGoal{g.id, g.goalBookId, g.description, g.completed};
    // The first load emits even when nothing differs: an empty workspace yields a list equal to
    // the initial one, and listeners would otherwise not hear that reading is done.
    if (goals != _goals || !_loaded) {
        _goals = goals;
        Q_EMIT changed();
    }
}

const ProviderFamily<DashboardGoalsHolder, QString>
    dashboardGoalsProvider(QStringLiteral("dashboardGoalsProvider"),
                           [](Registry& registry, const QString& ws) {
                               return new DashboardGoalsHolder(registry.read(databaseProvider),
                                                               registry.read(selectedUserIdProvider), ws);
                           });

namespace {
// Three goals with two completed give 2 of 3; an empty list gives 0 of 0.
WorkspaceMetrics metricsOf(const QList<WorkspaceGoal>& goals) {
    WorkspaceMetrics m;
    m.totalGoals = int(goals.size());
    for (const WorkspaceGoal& g : goals)
        m.completedGoals += g.completed ? 1 : 0;
    return m;
}
} // namespace

WorkspaceMetricsHolder::WorkspaceMetricsHolder(DashboardGoalsHolder* goals, QObject* parent)
    : StateHolder(metricsOf(goals->state()), parent) {
    // The raw pointer is used only while that same holder is emitting, so it is valid whenever the
    // lambda runs.
    connect(goals, &HolderBase::changed, this, [this, goals] { set(metricsOf(goals->state())); });
}

const ProviderFamily<WorkspaceMetricsHolder, QString>
    workspaceMetricsProvider(QStringLiteral("workspaceMetricsProvider"),
                             [](Registry& registry, const QString& ws) {
                                 return new WorkspaceMetricsHolder(registry.read(dashboardGoalsProvider(ws)));
                             });

// A write to any of these four tables reads all the lists and counts again.
DashboardListsHolder::DashboardListsHolder(AppDatabase* store, SelectedUserIdHolder* memberFilter,
                                           QString workspaceId, QObject* parent)
    : DashboardReader(store, memberFilter,
                      tableBit(TableId::Notes) | tableBit(TableId::Timings) | tableBit(TableId::Timelines) |
                          tableBit(TableId::Summaries),
                      parent)
    , _workspaceId(std::move(workspaceId)) {
}

QCoro::Task<> DashboardListsHolder::load(std::optional<QString> userId) {
    DashboardLists next;
    // The five queries run one after another and fill a local value, so state() keeps answering
    // the previous complete set until the last one has returned.
    QCoro::Task<int> notes = DashboardQueries::countNotesInWorkspace(*_store, _workspaceId, userId);
    next.notesCount = co_await std::move(notes);
    QCoro::Task<QList<Note>> newest =
        DashboardQueries::newestNotes(*_store, _workspaceId, userId, kRecentNotes);
    const QList<Note> newestRows = co_await std::move(newest);
    for (const Note& n : newestRows)
        next.recentNotes << NoteModel{n.id, n.title, QString(), n.createdAt};
    QCoro::Task<int> timings = DashboardQueries::countTimingsInWorkspace(*_store, _workspaceId, userId);
    next.timingsCount = co_await std::move(timings);
    QCoro::Task<int> timelines = DashboardQueries::countTimelinesInWorkspace(*_store, _workspaceId, userId);
    next.timelinesCount = co_await std::move(timelines);
    QCoro::Task<QList<Summary>> summaries =
        DashboardQueries::firstSummaries(*_store, _workspaceId, userId, kSummaries);
    const QList<Summary> summaryRows = co_await std::move(summaries);
    for (const Summary& s : summaryRows)
        next.summaries << DashboardSummary{s.id, s.title, s.importance};
    // Compared as a whole: one changed count or title replaces everything and emits once.
    if (next != _lists || !_loaded) {
        _lists = next;
        Q_EMIT changed();
    }
}

const ProviderFamily<DashboardListsHolder, QString> workspaceDashboardListsProvider(
    QStringLiteral("workspaceDashboardListsProvider"), [](Registry& registry, const QString& ws) {
        return new DashboardListsHolder(registry.read(databaseProvider),
                                        registry.read(selectedUserIdProvider), ws);
    });
