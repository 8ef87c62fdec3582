#pragma once

#include "core/database/sqlite_connection.h"
#include "core/database/table.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

// What a job sees on the worker: the connection (opened by the first job) and the set of
// tables its writes changed.
class WorkerContext {
public:
    // Throws the opening's error when the file could not be opened.
    SqliteConnection& connection();
    void report(TableId table) { _changed |= tableBit(table); }
    void report(TableMask tables) { _changed |= tables; }
    TableMask takeChanged() { return std::exchange(_changed, 0); }

private:
    friend class DatabaseWorker;
    SqliteConnection* _connection = nullptr;
    std::exception_ptr _openError;
    TableMask _changed = 0;
};

// The store's background thread: owns the only SQLite connection and runs posted jobs one at a
// time, in the order they were posted. The connection is opened by `open` before the first job
// runs; operations posted while it opens wait behind it. A failed opening fails the job that
// needed it and is tried again for the next one.
class DatabaseWorker final {
public:
    using Job = std::function<void(WorkerContext&)>;
    using Opener = std::function<std::unique_ptr<SqliteConnection>()>;
    // Runs on the worker at its end with the open connection, which it closes.
    using Closer = std::function<void(std::unique_ptr<SqliteConnection>)>;

    explicit DatabaseWorker(Opener open, Closer close = {});
    // Runs what is still queued, then closes the connection and ends the thread.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    void post(Job job);
    // Runs `job` before every job still queued; called from a job on the worker, it runs next.
    void postNext(Job job);
    // Waits until every posted job has run, or the deadline passed; true when idle.
    bool waitUntilIdle(QDeadlineTimer deadline);

private:
    void loop();
    void openIfNeeded(WorkerContext& context, std::unique_ptr<SqliteConnection>& connection);

    Opener _open;
    Closer _close;
    QMutex _mutex;
    QWaitCondition _wake;
    QWaitCondition _idle;
    std::deque<Job> _queue;
    bool _running = false;
    bool _stopping = false;
    std::unique_ptr<QThread> _thread;
};
