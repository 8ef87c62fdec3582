#pragma once

#include "core/database/database_connection.h"
#include "core/database/database_worker.h"
#include "core/database/file_stamp.h"
#include "core/database/store_unusable_error.h"
#include "core/database/tables.h"
#include "core/database/transaction.h"
#include "core/database/watch_and_batch.h"
#include "core/providers/work_in_flight.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <memory>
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

    // The process is ending: an integrity check still reading the file stops at once, and a file
    // that would need one is not opened any more. The check's end is not recorded, so the next
    // start checks again. Called on the UI thread, at any time.
    void abandonOpening();
    // How much of the running integrity check is done, from 0 to 1; nothing when no check runs
    // or the system does not tell how much the check has read.
    std::optional<double> integrityCheckProgress() const;
    // Lets the store ask, once for each damage, before it rebuilds damaged indexes: when the
    // integrity check finds only indexes that disagree with their tables (the records themselves
    // whole), the store emits damagedIndexesFound and waits for answerIndexRebuild, and every
    // operation waits behind it. The check runs at an opening that cannot trust the file, and in
    // use once an operation meets a damaged file. Without the offer such a file fails like any
    // damaged one, untouched, and damage met in use is not checked at all.
    void offerIndexRebuild();
    // Rebuild: every index is made anew from its table, the whole file is checked again, and
    // the opening, or the work in use, goes on when it passes. Otherwise the file stays as it is
    // and the store refuses it with StoreUnusableError. Called on the UI thread.
    void answerIndexRebuild(bool rebuild);
    // Whether an opening of this process succeeded, so that damage told later was met in use,
    // with the window showing what was read before.
    bool wasOpened() const { return _opened.load(); }

    // Operations posted to the worker whose caller has not resumed yet.
    int operationsInFlight() const { return _inFlight; }

    // Marks a long write under way (a pull applying its answer) while the returned guard lives.
    // What follows the store's changes (StoreChanges) holds its reloads meanwhile: a read asked
    // for now would only wait behind the write on the worker and then be made again for the
    // write's own report. They are taken once, after longWriteEnded.
    [[nodiscard]] std::shared_ptr<void> markLongWrite();
    bool longWriteUnderWay() const { return _longWrites > 0; }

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
        return selectSingle(Query<R>().where(TableOfRecord<R>::id, id));
    }
    template <WithServerId R> QCoro::Task<std::optional<R>> getByServerId(const QString& serverId) {
        return selectSingle(Query<R>().where(TableOfRecord<R>::serverId, serverId));
    }
    template <typename R> QCoro::Task<int> deleteById(const QString& id) {
        return deleteWhere(Query<R>().where(TableOfRecord<R>::id, id));
    }
    // The rows changed here that the server has not taken yet.
    template <WithNeedsPush R> QCoro::Task<QList<R>> getAllForPush() {
        return select(Query<R>().where(TableOfRecord<R>::needsPush, true));
    }
    // Clears needs_push and nothing else; an unknown id changes nothing.
    template <WithNeedsPush R> QCoro::Task<> markSynced(QString id);
    // Rows of a workspace; with a user id only that user's rows (rows without a user never).
    template <WithWorkspaceId R> QCoro::Task<QList<R>> getByWorkspace(const QString& workspaceId) {
        return select(Query<R>().where(TableOfRecord<R>::workspaceId, workspaceId));
    }
    template <WithWorkspaceAndUser R>
    QCoro::Task<QList<R>> getByWorkspace(const QString& workspaceId, const std::optional<QString>& userId) {
        Query<R> q;
        q.where(TableOfRecord<R>::workspaceId, workspaceId);
        if (userId)
            q.where(TableOfRecord<R>::userId, *userId);
        return select(std::move(q));
    }

    // ---- Queries with a meaning of their own.
    // The date is a day key compared as text; a null user id lists every user's timings.
    QCoro::Task<QList<Timing>> getTimingsByWorkspaceAndDate(const QString& workspaceId, const QString& date,
                                                            const std::optional<QString>& userId);
    QCoro::Task<QList<Goal>> getGoals(const QString& goalBookId) {
        return select(Query<Goal>().where(GoalsTable::goalBookId, goalBookId));
    }
    // Oldest first.
    QCoro::Task<QList<Workspace>> getWorkspaces() {
        return select(Query<Workspace>().orderBy(WorkspacesTable::createdAt));
    }
    // Lowest order first.
    QCoro::Task<QList<CustomTheme>> getCustomThemes() {
        return select(Query<CustomTheme>().orderBy(CustomThemesTable::order));
    }

    // ---- Sync cursor, clearing and the activity log.
    QCoro::Task<std::optional<QString>> getLastSyncedAt();
    QCoro::Task<> setLastSyncedAt(QString cursor);
    QCoro::Task<int> resetSyncMeta();
    // Makes the default workspace ("Personal") when the store holds no workspace at all, in one
    // job so that nothing can add one in between; true when it was made.
    QCoro::Task<bool> insertDefaultWorkspaceIfNone();
    // The condition (on the table "workspaces") of the default workspace as the store made it,
    // untouched, never sent, with nothing that belongs to it in any table.
    static QString untouchedDefaultWorkspaceSql();
    // Empties every record table except sync_meta and activity_logs, one statement per table.
    QCoro::Task<> clearAllData();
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
    QCoro::Task<QList<TimerHistoryData>> getTimerHistory() { return select(Query<TimerHistoryData>()); }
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
    const StoreUnusableError* unusableError() const { return _unusable ? &*_unusable : nullptr; }

    // Files at least this large get a visible notice while their integrity check runs.
    static constexpr qint64 kNoticeCheckBytes = 16 * 1024 * 1024;

Q_SIGNALS:
    // Emitted on the UI thread for every change report.
    void tablesChanged(TableMask tables);
    // The last guard of markLongWrite went.
    void longWriteEnded();
    // The store reads every page of the file to make sure it is whole: at an opening after a
    // session that did not end cleanly, or when the file changed since the last clean close; in
    // use, once an operation met a damaged file (see offerIndexRebuild).
    void integrityCheckStarted(qint64 fileBytes);
    void integrityCheckFinished();
    // The opening waits for answerIndexRebuild about the file at `path` (see offerIndexRebuild).
    void damagedIndexesFound(const QString& path);
    // The rebuild asked for has ended; `whole` when the file passed the check afterwards.
    void indexRebuildFinished(bool whole);
    // The store met a damaged file, at an opening or in use, or found its file or log deleted or
    // replaced: from now on every operation fails with `unusableError()` at once and nothing more
    // is read from or written to the file, until the file at its path changes (another opening
    // then checks it again) or the process ends. Emitted once for each such damage; damaged
    // indexes rebuilt on request (see offerIndexRebuild) are not told.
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

    // The opening: creation of a new file, upgrade of an older one, then the version. A file that
    // cannot be used as it is fails with StoreUnusableError and is left untouched.
    // Runs on the worker.
    std::unique_ptr<SqliteConnection> open(const DatabaseConnection& connection);
    std::unique_ptr<SqliteConnection> openFile(const QString& path);
    // On the worker: tells the UI thread that the store refuses every operation (becameUnusable).
    void reportUnusable(const StoreUnusableError& error);
    // On the worker, next after the job that met damage in use: checks the file once and, when
    // only its indexes are damaged, offers to rebuild them; mended, the connection goes on,
    // otherwise the damage is told.
    void checkDamageMetInUse(SqliteConnection& db, const StoreUnusableError& error);
    static void close(std::unique_ptr<SqliteConnection> connection);
    static void throwIfUnusable(const QString& path, const DatabaseError& error);
    void refuseUnusable(SqliteConnection& db, const QString& path, int recorded, bool fullCheck);
    // The problems the integrity check lists (IntegrityReport), none when the file is whole.
    static QStringList runIntegrityCheck(SqliteConnection& db);
    // The check, open to abandonOpening's interruption and to integrityCheckProgress's reading,
    // between integrityCheckStarted and integrityCheckFinished.
    QStringList runInterruptibleIntegrityCheck(SqliteConnection& db, const QString& path);
    // Asks (see offerIndexRebuild) and, when told to, rebuilds the indexes and checks again;
    // the problems left.
    QStringList rebuildIndexesIfAsked(SqliteConnection& db, const QString& path, QStringList problems);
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
    template <WithUserId R> QCoro::Task<int> countForUser(const QString& userId);
    template <WithUserAndCreatedAt R> QCoro::Task<int> countToday(const QString& userId);

    // Set by the worker when the opening created the file; declared before the worker, which
    // is stopped first.
    std::atomic<bool> _createdNewFile{false};
    // Shared by the UI thread and the worker while the opening runs its integrity check; also
    // declared before the worker.
    std::atomic<bool> _abandoned{false};
    QMutex _checkMutex;
    SqliteConnection* _checking = nullptr;
    std::atomic<int> _checkThread{0};
    std::atomic<qint64> _checkReadAtStart{0};
    std::atomic<qint64> _checkExpectedRead{0};
    // The rebuild question, under _checkMutex.
    enum class RebuildAnswer { None, Pending, Rebuild, Leave };
    bool _rebuildOffered = false;
    RebuildAnswer _rebuildAnswer = RebuildAnswer::None;
    QWaitCondition _rebuildAnswered;
    std::atomic<bool> _opened{false};
    // The last file the opening refused, as it was then (worker only): the same file is refused
    // again without reading it, so that failing operations do not check it over and over.
    struct Refusal {
        std::optional<FileStamp> file;
        std::optional<FileStamp> log;
        StoreUnusableError error;
    };
    std::optional<Refusal> _refusal;
    DatabaseWorker _worker;
    QList<QueryWatch*> _watches;
    int _inFlight = 0;
    int _longWrites = 0;
    std::optional<StoreUnusableError> _unusable;
};

#include "core/database/app_database_impl.h"
#include "core/database/app_database_instances.h"
