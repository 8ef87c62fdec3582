#include "core/database/database_worker.h"

SqliteConnection& WorkerContext::connection() {
    if (_openError)
        std::rethrow_exception(_openError);
    return *_connection;
}

DatabaseWorker::DatabaseWorker(Opener open, Closer close)
    : _open(std::move(open))
    , _close(std::move(close)) {
}

DatabaseWorker::~DatabaseWorker() {
    if (!_thread)
        return;
    {
        QMutexLocker lock(&_mutex);
        _stopping = true;
    }
    _wake.wakeAll();
    _thread->wait();
}

void DatabaseWorker::post(Job job) {
    {
        QMutexLocker lock(&_mutex);
        _queue.push_back(std::move(job));
        if (!_thread) {
            // The thread starts with the first operation: building the store touches nothing.
            _thread.reset(QThread::create([this] { loop(); }));
            _thread->setObjectName(QStringLiteral("tolvane-store"));
            _thread->start();
        }
    }
    _wake.wakeOne();
}

void DatabaseWorker::postNext(Job job) {
    {
        QMutexLocker lock(&_mutex);
        if (!_thread) {
            lock.unlock();
            post(std::move(job));
            return;
        }
        _queue.push_front(std::move(job));
    }
    _wake.wakeOne();
}

bool DatabaseWorker::waitUntilIdle(QDeadlineTimer deadline) {
    QMutexLocker lock(&_mutex);
    while (!_queue.empty() || _running) {
        if (!_idle.wait(&_mutex, deadline))
            return false;
    }
    return true;
}

void DatabaseWorker::openIfNeeded(WorkerContext& context, std::unique_ptr<SqliteConnection>& connection) {
    if (connection)
        return;
    try {
        connection = _open();
        context._connection = connection.get();
        context._openError = nullptr;
    } catch (...) {
        // This job fails with the opening's error; the next one tries again, so a file that was
        // locked or on a folder not yet there does not fail the store for the whole process.
        // Every upgrade step commits on its own, so opening again never repeats half a step.
        context._openError = std::current_exception();
    }
}

void DatabaseWorker::loop() {
    WorkerContext context;
    std::unique_ptr<SqliteConnection> connection;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&_mutex);
            _running = false;
            if (_queue.empty())
                _idle.wakeAll();
            while (_queue.empty() && !_stopping)
                _wake.wait(&_mutex);
            if (_queue.empty())
                break;
            job = std::move(_queue.front());
            _queue.pop_front();
            _running = true;
        }
        openIfNeeded(context, connection);
        job(context);
    }
    if (connection && _close)
        _close(std::move(connection));
}
