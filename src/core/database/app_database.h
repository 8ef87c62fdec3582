#pragma once

#include "core/database/database_connection.h"
#include "core/database/database_worker.h"
#include "core/database/store_unusable_error.h"
#include "core/database/tables.h"
#include "core/database/transaction.h"
#include "core/database/watch_and_batch.h"
#include "core/providers/work_in_flight.h"

#include <QMap>
#include <QObject>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

// The application's one way into its SQLite file. Every operation is called on the UI thread,
// returns at once and completes there; its SQL runs on the store's worker thread, which opens
// the file (creating or upgrading the schema) before the first operation runs.
//
// Writes report the tables they changed: an insert always, an update or delete only when a row
// changed, a batch all of its tables after it committed, raw statements never. Watched selects
// of a reported table run again.
class AppDatabase final : public QObject, public WorkInFlight {
    Q_OBJECT

public:
    static constexpr int schemaVersion = 17;

    explicit AppDatabase(DatabaseConnection connection, QObject* parent = nullptr);
    // A job that was posted still runs (its write is kept), but no waiting coroutine is resumed:
    // its owner may be gone already. Whoever owns the store ends its work first, while everything
    // waiting on it still lives (the registry does, see WorkInFlight; so does the application).
    ~AppDatabase() override;

    // Table accessors, for the queries that holders build themselves.
    NotesTable notes() const { return NotesTable(); }
    GoalBooksTable goalBooks() const { return GoalBooksTable(); }
    GoalsTable goals() const { return GoalsTable(); }
    TimelinesTable timelines() const { return TimelinesTable(); }
    TimingsTable timings() const { return TimingsTable(); }
    SummariesTable summaries() const { return SummariesTable(); }
    TimerHistoryTable timerHistory() const { return TimerHistoryTable(); }
    TimerStateTableTable timerStateTable() const { return TimerStateTableTable(); }
    TimerPausesTable timerPauses() const { return TimerPausesTable(); }
    TimerTimelinesTable timerTimelines() const { return TimerTimelinesTable(); }
    HomeRecordsTable homeRecords() const { return HomeRecordsTable(); }
    SyncMetaTable syncMeta() const { return SyncMetaTable(); }
    CustomThemesTable customThemes() const { return CustomThemesTable(); }
    WorkspacesTable workspaces() const { return WorkspacesTable(); }
    EventsTable events() const { return EventsTable(); }
    AlarmsTable alarms() const { return AlarmsTable(); }
    BoardsTable boards() const { return BoardsTable(); }
    BoardItemsTable boardItems() const { return BoardItemsTable(); }
    BoardConnectionsTable boardConnections() const { return BoardConnectionsTable(); }
    WorkspaceMembersTable workspaceMembers() const { return WorkspaceMembersTable(); }
    ChatMessagesTable chatMessages() const { return ChatMessagesTable(); }
    PagesTable pages() const { return PagesTable(); }
    DeviceSessionsTable deviceSessions() const { return DeviceSessionsTable(); }
    InvitationsTable invitations() const { return InvitationsTable(); }
    ActivityLogsTable activityLogs() const { return ActivityLogsTable(); }
    // The 25 tables in creation order.
    static QList<const TableInfo*> allSchemaEntities();

    // Whether this process's opening created the file: a new store that no account owns yet.
    // Meaningful once an operation has completed.
    bool createdNewFile() const { return _createdNewFile.load(); }

    // For the end of the process, once the event loop is gone: runs every queued job and lets
    // every operation already started go on to its end (its continuations run here, and the jobs
    // they post in turn), waiting at most `limit`. True when nothing is left in flight.
    bool finishPendingWork(std::chrono::milliseconds limit = std::chrono::seconds(5));
    void finishWorkInFlight() override { finishPendingWork(); }
    // Runs on the worker at the end of every upgrade step, before the step commits; an exception
    // fails the step (tests use it to interrupt the upgrade at a chosen step).
    using UpgradeStepCheck = std::function<void(int step)>;
    static void setUpgradeStepCheck(UpgradeStepCheck check);

    // Operations posted to the worker whose caller has not resumed yet.
    int operationsInFlight() const { return _inFlight; }

    // ---- Raw SQL: nothing is reported to watched selects.
    QCoro::Task<QList<SqlRow>> customSelect(QString sql, QList<SqlValue> args = {});
    QCoro::Task<> customStatement(QString sql, QList<SqlValue> args = {});
    // Builds the statements on the calling thread, runs them in one transaction, reports their
    // tables once after the commit. When a statement fails, nothing of the batch stays.
    QCoro::Task<> batch(std::function<void(Batch&)> build);
    // Runs `work` on the worker inside one transaction: reads, comparisons and writes as one job,
    // all or nothing. Its value comes back on the UI thread; an exception it throws rolls the
    // whole job back and is thrown again here. `work` must not touch objects of the UI thread.
    template <typename T> QCoro::Task<T> inTransaction(std::function<T(Transaction&)> work);

    // ---- Typed single-table operations.
    // Validated as an insert; with InsertOrUpdate an existing row gets only the present columns.
    template <typename C> QCoro::Task<qint64> insertRow(C c, InsertMode mode = InsertMode::InsertOrUpdate);
    // Validated as an insert; rewrites the row with the change set's id: present columns take their
    // value, absent columns with a default take the default. False when no row has the id.
    template <typename C> QCoro::Task<bool> replaceRow(C c);
    template <typename R> QCoro::Task<QList<R>> select(Query<R> query);
    // The rows turned into values by `convert` on the worker while it reads them, so the UI thread
    // never builds nor frees the full rows. `convert` must touch nothing but its row.
    template <typename R, typename Convert>
    QCoro::Task<QList<std::invoke_result_t<Convert, R&&>>> selectMapped(Query<R> query, Convert convert);
    // Null when nothing matches; fails when more than one row matches.
    template <typename R> QCoro::Task<std::optional<R>> selectSingle(Query<R> query);
    template <typename R> QCoro::Task<int> deleteWhere(Query<R> query);
    // Delivers the rows now and after every reported write to the query's table.
    template <typename R>
    std::unique_ptr<QueryWatch> watch(Query<R> query,
                                      std::type_identity_t<std::function<void(const QList<R>&)>> onRows,
                                      std::function<void(const QString&)> onError = {});

    template <typename R> QCoro::Task<std::optional<R>> getById(const QString& id) {
        return selectSingle(Query<R>().where(idColumn<R>(), id));
    }
    template <typename R> QCoro::Task<std::optional<R>> getByServerId(const QString& serverId) {
        return selectSingle(Query<R>().where(textColumn<R>("server_id"), serverId));
    }
    template <typename R> QCoro::Task<int> deleteById(const QString& id) {
        return deleteWhere(Query<R>().where(idColumn<R>(), id));
    }
    template <typename R> QCoro::Task<QList<R>> getAllForPush() {
        return select(Query<R>().where(Column<bool>{int(R::tableInfo().id), column<R>("needs_push")}, true));
    }
    // Clears needs_push and nothing else; an unknown id changes nothing.
    template <typename R> QCoro::Task<> markSynced(QString id);
    // Rows of a workspace; with a user id only that user's rows (rows without a user never).
    template <typename R>
    QCoro::Task<QList<R>> getByWorkspace(const QString& workspaceId,
                                         const std::optional<QString>& userId = {}) {
        Query<R> q;
        q.where(textColumn<R>("workspace_id"), workspaceId);
        if (userId)
            q.where(textColumn<R>("user_id"), *userId);
        return select(std::move(q));
    }

    // ---- Record families.
#define TOLVANE_SYNCED_FAMILY(Name, Rec, Comp, Plural, SyncName)                                             \
    QCoro::Task<qint64> insert##Name(Comp c) {                                                               \
        return insertRow(std::move(c));                                                                      \
    }                                                                                                        \
    QCoro::Task<QList<Rec>> getAll##Plural##ForPush() {                                                      \
        return getAllForPush<Rec>();                                                                         \
    }                                                                                                        \
    QCoro::Task<> mark##SyncName##Synced(const QString& id) {                                                \
        return markSynced<Rec>(id);                                                                          \
    }
#define TOLVANE_REPLACE(Rec, Comp)                                                                           \
    QCoro::Task<bool> update##Rec(Comp c) {                                                                  \
        return replaceRow(std::move(c));                                                                     \
    }
#define TOLVANE_DELETE(Rec)                                                                                  \
    QCoro::Task<int> delete##Rec(const QString& id) {                                                        \
        return deleteById<Rec>(id);                                                                          \
    }
#define TOLVANE_BY_SERVER_ID(Rec, Name)                                                                      \
    QCoro::Task<std::optional<Rec>> Name(const QString& serverId) {                                          \
        return getByServerId<Rec>(serverId);                                                                 \
    }
#define TOLVANE_BY_ID(Rec, Name)                                                                             \
    QCoro::Task<std::optional<Rec>> Name(const QString& id) {                                                \
        return getById<Rec>(id);                                                                             \
    }
#define TOLVANE_BY_WORKSPACE_AND_USER(Rec, Plural)                                                           \
    QCoro::Task<QList<Rec>> get##Plural##ByWorkspace(const QString& workspaceId,                             \
                                                     const std::optional<QString>& userId = {}) {            \
        return getByWorkspace<Rec>(workspaceId, userId);                                                     \
    }

    TOLVANE_SYNCED_FAMILY(Note, Note, NotesCompanion, Notes, Note)
    TOLVANE_REPLACE(Note, NotesCompanion)
    TOLVANE_BY_ID(Note, getNote)
    TOLVANE_BY_WORKSPACE_AND_USER(Note, Notes)
    TOLVANE_DELETE(Note)

    TOLVANE_SYNCED_FAMILY(Page, Page, PagesCompanion, Pages, Page)
    TOLVANE_REPLACE(Page, PagesCompanion)
    TOLVANE_BY_ID(Page, getPage)
    TOLVANE_BY_WORKSPACE_AND_USER(Page, Pages)
    TOLVANE_DELETE(Page)
    TOLVANE_BY_SERVER_ID(Page, getPageByServerId)

    TOLVANE_SYNCED_FAMILY(Summary, Summary, SummariesCompanion, Summaries, Summary)
    TOLVANE_REPLACE(Summary, SummariesCompanion)
    TOLVANE_BY_ID(Summary, getSummary)
    TOLVANE_BY_WORKSPACE_AND_USER(Summary, Summaries)
    TOLVANE_DELETE(Summary)

    TOLVANE_SYNCED_FAMILY(Timeline, Timeline, TimelinesCompanion, Timelines, Timeline)
    TOLVANE_REPLACE(Timeline, TimelinesCompanion)
    TOLVANE_BY_WORKSPACE_AND_USER(Timeline, Timelines)
    TOLVANE_DELETE(Timeline)
    TOLVANE_BY_SERVER_ID(Timeline, getTimelineByServerId)

    TOLVANE_SYNCED_FAMILY(Timing, Timing, TimingsCompanion, Timings, Timing)
    TOLVANE_REPLACE(Timing, TimingsCompanion)
    TOLVANE_BY_ID(Timing, getTiming)
    TOLVANE_DELETE(Timing)
    QCoro::Task<QList<Timing>> getTimingsByWorkspace(const QString& workspaceId) {
        return getByWorkspace<Timing>(workspaceId);
    }
    // The date is a day key compared as text; a null user id lists every user's timings.
    QCoro::Task<QList<Timing>> getTimingsByWorkspaceAndDate(const QString& workspaceId, const QString& date,
                                                            const std::optional<QString>& userId);

    TOLVANE_SYNCED_FAMILY(Event, Event, EventsCompanion, Events, Event)
    TOLVANE_REPLACE(Event, EventsCompanion)
    TOLVANE_BY_ID(Event, getEvent)
    TOLVANE_BY_WORKSPACE_AND_USER(Event, Events)
    TOLVANE_DELETE(Event)
    TOLVANE_BY_SERVER_ID(Event, getEventByServerId)

    TOLVANE_SYNCED_FAMILY(Alarm, Alarm, AlarmsCompanion, Alarms, Alarm)
    TOLVANE_REPLACE(Alarm, AlarmsCompanion)
    TOLVANE_BY_ID(Alarm, getAlarm)
    TOLVANE_BY_WORKSPACE_AND_USER(Alarm, Alarms)
    TOLVANE_DELETE(Alarm)
    TOLVANE_BY_SERVER_ID(Alarm, getAlarmByServerId)

    TOLVANE_SYNCED_FAMILY(GoalBook, GoalBook, GoalBooksCompanion, GoalBooks, GoalBook)
    TOLVANE_REPLACE(GoalBook, GoalBooksCompanion)
    TOLVANE_BY_ID(GoalBook, getGoalBookById)
    TOLVANE_DELETE(GoalBook)
    TOLVANE_BY_SERVER_ID(GoalBook, getGoalBookByServerId)
    QCoro::Task<QList<GoalBook>> getGoalBooksByWorkspace(const QString& workspaceId) {
        return getByWorkspace<GoalBook>(workspaceId);
    }

    TOLVANE_SYNCED_FAMILY(Goal, Goal, GoalsCompanion, Goals, Goal)
    TOLVANE_REPLACE(Goal, GoalsCompanion)
    TOLVANE_DELETE(Goal)
    QCoro::Task<QList<Goal>> getGoals(const QString& goalBookId) {
        return select(Query<Goal>().where(GoalsTable::goalBookId, goalBookId));
    }

    TOLVANE_SYNCED_FAMILY(Workspace, Workspace, WorkspacesCompanion, Workspaces, Workspace)
    TOLVANE_REPLACE(Workspace, WorkspacesCompanion)
    TOLVANE_BY_ID(Workspace, getWorkspace)
    TOLVANE_DELETE(Workspace)
    // Oldest first.
    QCoro::Task<QList<Workspace>> getWorkspaces() {
        return select(Query<Workspace>().orderBy(WorkspacesTable::createdAt));
    }

    TOLVANE_SYNCED_FAMILY(WorkspaceMember, WorkspaceMember, WorkspaceMembersCompanion, WorkspaceMembers,
                          WorkspaceMember)
    TOLVANE_REPLACE(WorkspaceMember, WorkspaceMembersCompanion)
    TOLVANE_BY_ID(WorkspaceMember, getWorkspaceMember)
    TOLVANE_DELETE(WorkspaceMember)
    TOLVANE_BY_SERVER_ID(WorkspaceMember, getWorkspaceMemberByServerId)
    QCoro::Task<QList<WorkspaceMember>> getWorkspaceMembers(const QString& workspaceId) {
        return getByWorkspace<WorkspaceMember>(workspaceId);
    }

    TOLVANE_SYNCED_FAMILY(CustomTheme, CustomTheme, CustomThemesCompanion, CustomThemes, CustomTheme)
    TOLVANE_REPLACE(CustomTheme, CustomThemesCompanion)
    TOLVANE_BY_ID(CustomTheme, getCustomThemeById)
    TOLVANE_DELETE(CustomTheme)
    TOLVANE_BY_SERVER_ID(CustomTheme, getCustomThemeByServerId)
    // Lowest order first.
    QCoro::Task<QList<CustomTheme>> getCustomThemes() {
        return select(Query<CustomTheme>().orderBy(CustomThemesTable::order));
    }

    TOLVANE_SYNCED_FAMILY(TimerHistory, TimerHistoryData, TimerHistoryCompanion, TimerHistory, TimerRun)
    TOLVANE_BY_ID(TimerHistoryData, getTimerHistoryById)
    TOLVANE_BY_SERVER_ID(TimerHistoryData, getTimerHistoryByServerId)
    QCoro::Task<int> deleteTimerHistory(const QString& id) {
        return deleteById<TimerHistoryData>(id);
    }

    TOLVANE_SYNCED_FAMILY(Pause, TimerPause, TimerPausesCompanion, TimerPauses, TimerPause)
    TOLVANE_SYNCED_FAMILY(TimerTimeline, TimerTimeline, TimerTimelinesCompanion, TimerTimelines,
                          TimerTimeline)
    TOLVANE_SYNCED_FAMILY(HomeRecord, HomeRecord, HomeRecordsCompanion, HomeRecords, HomeRecord)

    QCoro::Task<QList<Board>> getBoardsByWorkspace(const QString& workspaceId) {
        return getByWorkspace<Board>(workspaceId);
    }
    TOLVANE_DELETE(Board)

#undef TOLVANE_SYNCED_FAMILY
#undef TOLVANE_REPLACE
#undef TOLVANE_DELETE
#undef TOLVANE_BY_SERVER_ID
#undef TOLVANE_BY_ID
#undef TOLVANE_BY_WORKSPACE_AND_USER

    // ---- Sync cursor, clearing and the activity log.
    QCoro::Task<std::optional<QString>> getLastSyncedAt();
    QCoro::Task<> setLastSyncedAt(QString cursor);
    QCoro::Task<int> resetSyncMeta();
    // Makes the default workspace ("Personal") when the store holds no workspace at all, in one
    // job so that nothing can add one in between; true when it was made.
    QCoro::Task<bool> insertDefaultWorkspaceIfNone();
    // Empties every record table except sync_meta and activity_logs, one statement per table.
    QCoro::Task<> clearAllData();
    QCoro::Task<qint64> insertActivityLog(ActivityLogsCompanion c) {
        return insertRow(std::move(c));
    }
    QCoro::Task<QList<ActivityLog>> getUnsentActivityLogs();
    QCoro::Task<> markActivityLogSent(QString id);
    // The 50 latest, newest first.
    QCoro::Task<QList<ActivityLog>> getRecentActivityLogs();

    // ---- Counters and analytics of the signed-in user. "Today" starts at local midnight of
    // the clock's current day; rows without a user never count.
    QCoro::Task<int> countPagesForUser(QString userId);
    QCoro::Task<int> countEventsForUser(QString userId);
    QCoro::Task<int> countAlarmsForUser(QString userId);
    QCoro::Task<int> countNotesForUserToday(QString userId);
    QCoro::Task<int> countGoalBooksForUserToday(QString userId);
    QCoro::Task<int> countGoalsForUserToday(QString userId);
    QCoro::Task<int> countTimelinesForUserToday(QString userId);
    QCoro::Task<int> countTimingsForUserToday(QString userId);
    QCoro::Task<int> countSummariesForUserToday(QString userId);
    // Completed goals of the goal books the user owns (the owner is read from the goal book).
    QCoro::Task<int> countCompletedGoalsForUser(QString userId);
    // Member rows of every workspace the user is a member of.
    QCoro::Task<int> countMembersForUser(QString userId);
    // Activity-log events with from <= timestamp < to, by local day key ("2026-03-07").
    QCoro::Task<QMap<QString, int>> getActivityCountsByDay(QDateTime from, QDateTime to);

    // ---- Time tracking.
    QCoro::Task<qint64> saveTimerState(TimerStateTableCompanion c) {
        return insertRow(std::move(c));
    }
    QCoro::Task<int> deleteTimerStateById(const QString& id) {
        return deleteById<TimerStateTableData>(id);
    }
    QCoro::Task<QList<TimerPause>> getPausesForRun(const QString& runId) {
        return select(Query<TimerPause>().where(TimerPausesTable::runId, runId));
    }
    QCoro::Task<int> deletePausesForRun(const QString& runId) {
        return deleteWhere(Query<TimerPause>().where(TimerPausesTable::runId, runId));
    }
    // Closes a break: its length is the whole seconds from the stored stop time to resumeTime,
    // truncated; the row is rewritten flagged for push. An unknown break id writes nothing.
    QCoro::Task<> updatePauseResume(QString pauseId, QDateTime resumeTime);
    // Runs whose date is exactly the given instant (callers pass local midnight of the day).
    QCoro::Task<QList<TimerHistoryData>> getTimerHistoryForDate(const QDateTime& date,
                                                                const std::optional<QString>& userId = {});
    QCoro::Task<QList<TimerHistoryData>> getTimerHistory() {
        return select(Query<TimerHistoryData>());
    }
    QCoro::Task<QList<TimerTimeline>> getTimelinesForRun(const QString& runId) {
        return select(Query<TimerTimeline>().where(TimerTimelinesTable::runId, runId));
    }
    QCoro::Task<int> deleteTimerTimelinesForRun(const QString& runId) {
        return deleteWhere(Query<TimerTimeline>().where(TimerTimelinesTable::runId, runId));
    }
    QCoro::Task<QList<TimerTimeline>> getTimerTimelinesForTimeline(const QString& timelineId) {
        return select(Query<TimerTimeline>().where(TimerTimelinesTable::timelineId, timelineId));
    }
    QCoro::Task<qint64> getTotalElapsedForTimeline(QString timelineId);

    // Why the open store refuses every operation, once `becameUnusable` was emitted.
    const StoreUnusableError* unusableError() const {
        return _unusable ? &*_unusable : nullptr;
    }

    // Files at least this large get a visible notice while their integrity check runs.
    static constexpr qint64 kNoticeCheckBytes = 16 * 1024 * 1024;

Q_SIGNALS:
    // Emitted on the UI thread for every change report.
    void tablesChanged(TableMask tables);
    // The opening reads every page of the file to make sure it is whole: after a session that
    // did not end cleanly, or when the file changed since the last clean close.
    void integrityCheckStarted(qint64 fileBytes);
    void integrityCheckFinished();
    // The open store met a damaged file, or found its file or log deleted or replaced: from now
    // on every operation fails with `unusableError()` and nothing more is written.
    void becameUnusable();

private:
    friend class QueryWatch;
    template <typename T, typename Fn> class WorkerCall;

    // Runs `fn(WorkerContext&)` on the worker; co_await the result on the UI thread.
    template <typename T, typename Fn> WorkerCall<T, Fn> onWorker(Fn fn) {
        return WorkerCall<T, Fn>(this, std::move(fn));
    }
    void resumeOnUiThread(TableMask changed, std::coroutine_handle<> handle);
    void deliverChanges(TableMask changed);

    template <typename R> static int column(const char* sqlName) {
        const int i = R::tableInfo().indexOfSql(sqlName);
        Q_ASSERT_X(i >= 0, "AppDatabase", sqlName);
        return i;
    }
    template <typename R> static Column<QString> textColumn(const char* sqlName) {
        return {int(R::tableInfo().id), column<R>(sqlName)};
    }
    template <typename R> static Column<QString> idColumn() {
        return {int(R::tableInfo().id), 0};
    }

    // The opening: creation of a new file, upgrade of an older one, then the version. A file that
    // cannot be used as it is fails with StoreUnusableError and is left untouched.
    // Runs on the worker.
    std::unique_ptr<SqliteConnection> open(const DatabaseConnection& connection);
    static void close(std::unique_ptr<SqliteConnection> connection);
    static void throwIfUnusable(const QString& path, const DatabaseError& error);
    void refuseUnusable(SqliteConnection& db, const QString& path, int recorded, bool fullCheck);
    static void runIntegrityCheck(SqliteConnection& db, const QString& path);
    static void createSchema(SqliteConnection& db);
    // The lookup indexes of the sync engine (server id, workspace, flag), made when missing.
    static void createIndexes(SqliteConnection& db);
    static void _insertDefaultWorkspace(SqliteConnection& db);
    static std::optional<QString> _getDefaultWorkspaceId(SqliteConnection& db);
    static void upgrade(SqliteConnection& db, int from, int to);
    static void upgradeStep(SqliteConnection& db, int step);
    static UpgradeStepCheck& upgradeStepCheck();
    static void addColumnIfNotExists(SqliteConnection& db, const QString& table, const QString& column,
                                     const QString& type);
    static void _repairCorruptedDateColumn(SqliteConnection& db, const QString& table, const QString& column);
    static void bringToCurrentLayout(SqliteConnection& db, TableId table);
    // Counts the rows of a query on the worker; reports nothing.
    QCoro::Task<int> countRows(QString sql, QList<SqlValue> args);
    template <typename R> QCoro::Task<int> countForUser(const QString& userId);
    template <typename R> QCoro::Task<int> countToday(const QString& userId);

    // Set by the worker when the opening created the file; declared before the worker, which
    // is stopped first.
    std::atomic<bool> _createdNewFile{false};
    DatabaseWorker _worker;
    QList<QueryWatch*> _watches;
    int _inFlight = 0;
    std::optional<StoreUnusableError> _unusable;
};

#include "core/database/app_database_impl.h"
#include "core/database/app_database_instances.h"
