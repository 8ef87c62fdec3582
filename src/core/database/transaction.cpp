#include "core/database/transaction.h"

#include "core/database/database_worker.h"

Transaction::Transaction(WorkerContext& context)
    : m_context(context)
    , m_db(&context.connection()) {
}

void Transaction::report(TableId table) {
    m_context.report(table);
}

QList<SqlRow> Transaction::query(const QString& sql, const QList<SqlValue>& args) {
    return m_db->query(m_db->cached(sql), args);
}

int Transaction::run(const QString& sql, const QList<SqlValue>& args) {
    return m_db->run(m_db->cached(sql), args);
}

void Transaction::setGeneration(std::shared_ptr<const std::atomic<quint64>> current, quint64 expected) {
    m_generation = std::move(current);
    m_expected = expected;
}

void Transaction::checkStillCurrent() const {
    if (m_generation && m_generation->load() != m_expected)
        throw TransactionOvertaken();
}
