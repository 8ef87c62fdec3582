#include "core/database/database_worker.h"

SqliteConnection& WorkerContext::connection() {
    if (m_openError)
        std::rethrow_exception(m_openError);
    return *m_connection;
}

DatabaseWorker::DatabaseWorker(Opener open, Closer close)
    : m_open(std::move(open))
    , m_close(std::move(close)) {
}

DatabaseWorker::~DatabaseWorker() {
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
    }
    m_wake.wakeAll();
    m_thread->wait();
}

void DatabaseWorker::post(Job job) {
    {
        QMutexLocker lock(&m_mutex);
        m_queue.push_back(std::move(job));
        if (!m_thread) {
            // The thread starts with the first operation: building the store touches nothing.
            m_thread.reset(QThread::create([this] { loop(); }));
            m_thread->setObjectName(QStringLiteral("tolvane-store"));
            m_thread->start();
        }
    }
    m_wake.wakeOne();
}

bool DatabaseWorker::waitUntilIdle(QDeadlineTimer deadline) {
    QMutexLocker lock(&m_mutex);
    while (!m_queue.empty() || m_running) {
        if (!m_idle.wait(&m_mutex, deadline))
            return false;
    }
    return true;
}

void DatabaseWorker::openIfNeeded(WorkerContext& context, std::unique_ptr<SqliteConnection>& connection) {
    if (connection)
        return;
    try {
        connection = m_open();
        context.m_connection = connection.get();
        context.m_openError = nullptr;
    } catch (...) {
        // This job fails with the opening's error; the next one tries again, so a file that was
        // locked or on a folder not yet there does not fail the store for the whole process.
        // Every upgrade step commits on its own, so opening again never repeats half a step.
        context.m_openError = std::current_exception();
    }
}

void DatabaseWorker::loop() {
    WorkerContext context;
    std::unique_ptr<SqliteConnection> connection;
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            m_running = false;
            if (m_queue.empty())
                m_idle.wakeAll();
            while (m_queue.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_queue.empty())
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = true;
        }
        openIfNeeded(context, connection);
        job(context);
    }
    if (connection && m_close)
        m_close(std::move(connection));
}
