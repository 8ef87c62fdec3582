#include "core/database/database_worker.h"

SqliteConnection& WorkerContext::connection() {
    if (m_openError)
        std::rethrow_exception(m_openError);
    return *m_connection;
}

DatabaseWorker::DatabaseWorker(Opener open)
    : m_open(std::move(open)) {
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

void DatabaseWorker::loop() {
    WorkerContext context;
    std::unique_ptr<SqliteConnection> connection;
    try {
        connection = m_open();
        context.m_connection = connection.get();
    } catch (...) {
        // Every operation of this process fails with the opening's error; opening again would
        // repeat a half-done upgrade behind the caller's back.
        context.m_openError = std::current_exception();
    }
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_queue.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_queue.empty())
                break;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        job(context);
    }
}
