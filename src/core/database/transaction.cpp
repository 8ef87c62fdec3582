/*
 * Runs a job's raw SQL through the connection's cache of prepared statements and passes table
 * reports to the worker context. A shared generation counter lets the job stop after a change of
 * user.
 */
#include "core/database/transaction.h"

#include "core/database/database_worker.h"

Transaction::Transaction(WorkerContext& context)
    : _context(context)
    , _db(&context.connection()) {
}

void Transaction::report(TableId table) {
    _context.report(table);
}

QList<SqlRow> Transaction::query(const QString& sql, const QList<SqlValue>& args) {
    return _db->query(_db->cached(sql), args);
}

// Reports no table itself; the job calls report for what it changed.
int Transaction::run(const QString& sql, const QList<SqlValue>& args) {
    return _db->run(_db->cached(sql), args);
}

void Transaction::setGeneration(std::shared_ptr<const std::atomic<quint64>> current, quint64 expected) {
    _generation = std::move(current);
    _expected = expected;
}

// Passes when no counter was set. The exception has to leave the job for its earlier writes to be
// undone.
void Transaction::checkStillCurrent() const {
    if (_generation && _generation->load() != _expected)
        throw TransactionOvertaken();
}
