/*
 * Carries SQL to the worker and its results back, runs batches as transactions and keeps watched
 * selects up to date. When a job is done, resumeOnUiThread delivers the tables it changed and then
 * resumes the waiting coroutine. Delivery triggers the watches whose tables overlap the change.
 * The in-flight count, the long-write count and the watch list carry no lock and belong to the UI
 * thread.
 */
#include "core/database/app_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>

AppDatabase::AppDatabase(DatabaseConnection connection, QObject* parent)
    : QObject(parent)
    , _worker([this, connection] { return open(connection); }, &AppDatabase::close) {
}

AppDatabase::~AppDatabase() {
    // A watch may outlive the store; with a null pointer its destructor leaves the list alone.
    for (QueryWatch* w : std::as_const(_watches))
        w->_db = nullptr;
    // Nobody is left to answer: an opening leaves the file as it is, without asking.
    {
        QMutexLocker lock(&_checkMutex);
        _rebuildOffered = false;
    }
    answerIndexRebuild(false);
}

QList<const TableInfo*> AppDatabase::allSchemaEntities() {
    QList<const TableInfo*> tables;
    for (int i = 0; i < tableCount; ++i)
        tables.append(&tableInfo(TableId(i)));
    return tables;
}

void AppDatabase::resumeOnUiThread(TableMask changed, std::coroutine_handle<> handle) {
    QMetaObject::invokeMethod(
        this,
        [this, changed, handle] {
            --_inFlight;
            // Watches are triggered before the writer goes on, so its continuation finds their
            // reruns already requested.
            if (changed)
                deliverChanges(changed);
            handle.resume();
        },
        Qt::QueuedConnection);
}

bool AppDatabase::finishPendingWork(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (_inFlight > 0) {
        // The jobs first, then the continuations they queued for this thread, which may post
        // the operation's next job.
        const bool idle = _worker.waitUntilIdle(deadline);
        // Without an event loop nothing else would run the calls queued by resumeOnUiThread. They
        // are delivered even after a timeout, before the loop ends.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (!idle || deadline.hasExpired())
            break;
    }
    return _inFlight == 0;
}

std::shared_ptr<void> AppDatabase::markLongWrite() {
    ++_longWrites;
    // The guard points to nothing: only its deleter matters, which runs when the last copy goes.
    // With two guards alive the first release leaves the count at 1 and is silent; the second
    // emits. The guard may outlive the store, hence the QPointer.
    return std::shared_ptr<void>(nullptr, [store = QPointer<AppDatabase>(this)](void*) {
        if (store && --store->_longWrites == 0)
            Q_EMIT store->longWriteEnded();
    });
}

void AppDatabase::deliverChanges(TableMask changed) {
    Q_EMIT tablesChanged(changed);
    // A triggered watch can lead to others being added or removed, so the loop walks a copy and
    // skips those no longer listed.
    const QList<QueryWatch*> watches = _watches;
    for (QueryWatch* w : watches) {
        if (_watches.contains(w) && (w->tables() & changed))
            w->trigger();
    }
}

QCoro::Task<QList<SqlRow>> AppDatabase::customSelect(QString sql, QList<SqlValue> args) {
    auto call = onWorker<QList<SqlRow>>(
        [sql, args](WorkerContext& context) { return context.connection().queryOnce(sql, args); });
    co_return co_await call;
}

QCoro::Task<> AppDatabase::customStatement(QString sql, QList<SqlValue> args) {
    auto call =
        onWorker<void>([sql, args](WorkerContext& context) { context.connection().runOnce(sql, args); });
    co_await call;
}

QCoro::Task<> AppDatabase::batch(std::function<void(Batch&)> build) {
    Batch batch;
    build(batch);
    auto call =
        onWorker<void>([steps = std::move(batch._steps), tables = batch._tables](WorkerContext& context) {
            SqliteConnection& db = context.connection();
            // Takes the write lock at once, not at the first writing step. It stands outside the
            // try, as a failed BEGIN leaves nothing to roll back.
            db.run(db.cached(QStringLiteral("BEGIN IMMEDIATE")));
            try {
                for (const auto& step : steps)
                    step(db);
                db.run(db.cached(QStringLiteral("COMMIT")));
            } catch (...) {
                db.rollbackAfterFailure();
                throw;
            }
            context.report(tables);
        });
    co_await call;
}

void Batch::customStatement(const QString& sql, const QList<SqlValue>& args) {
    // Adds no table to the batch's mask, so this statement alone triggers no watch.
    _steps.push_back([sql, args](SqliteConnection& db) { db.runOnce(sql, args); });
}

QCoro::Task<QList<Timing>> AppDatabase::getTimingsByWorkspaceAndDate(const QString& workspaceId,
                                                                     const QString& date,
                                                                     const std::optional<QString>& userId) {
    Query<Timing> q;
    q.where(TimingsTable::workspaceId, workspaceId).where(TimingsTable::date, date);
    if (userId)
        q.where(TimingsTable::userId, *userId);
    return select(std::move(q));
}

QueryWatch::QueryWatch(AppDatabase* db, TableMask tables)
    : _db(db)
    , _tables(tables) {
}

QueryWatch::~QueryWatch() {
    if (_db)
        _db->_watches.removeOne(this);
}

void QueryWatch::trigger() {
    // Reports during a run only set the flag: three of them lead to one further run, not three.
    if (_running) {
        _dirty = true;
        return;
    }
    _running = true;
    _start();
}

void QueryWatch::finished() {
    _running = false;
    // The flag is cleared before the rerun, so that only reports arriving during it ask for
    // another.
    if (std::exchange(_dirty, false))
        trigger();
}
