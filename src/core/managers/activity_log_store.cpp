/*
 * Stores activity log entries in the database, converting them to change sets on the way in and
 * back from rows on the way out. A single upsert writes one row, while the database version of
 * upsertAll puts the whole list into one batch. Pruning is a raw DELETE limited to unsent entries
 * without an owner, so sent or owned entries stay.
 */
#include "core/managers/activity_log_store.h"

#include "core/database/app_database.h"

namespace {
ActivityLogsCompanion companionOf(const ActivityLogEntry& e) {
    ActivityLogsCompanion c;
    c.id = e.id;
    c.timestamp = DbDateTime(e.timestamp);
    c.feature = e.feature;
    c.action = e.action;
    c.screen = e.screen;
    c.workspaceId = e.workspaceId;
    c.metadata = e.metadata;
    c.sent = e.sent;
    return c;
}

// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
QList<SqlValue> pruneArguments(const QDateTime& olderThan, int keepNewest) {
    return {SqlValue(DbDateTime(olderThan).toStoredSeconds()), SqlValue(keepNewest)};
}

// Entries are filled by position, so the values must keep the order of ActivityLogEntry's fields.
// Timestamps come back in local time.
QList<ActivityLogEntry> entriesOf(const QList<ActivityLog>& rows) {
    QList<ActivityLogEntry> out;
    out.reserve(rows.size());
    for (const ActivityLog& r : rows)
        out << ActivityLogEntry{r.id,     r.timestamp.toLocal(), r.feature,  r.action,
                                r.screen, r.workspaceId,         r.metadata, r.sent};
    return out;
}
} // namespace

QCoro::Task<> DatabaseActivityLogStore::upsert(ActivityLogEntry entry) {
    const ActivityLogsCompanion c = companionOf(entry);
    co_await _db->insertRow(c);
}

// Each upsert is awaited before the next starts, so entries are written in list order.
QCoro::Task<> ActivityLogStore::upsertAll(QList<ActivityLogEntry> entries) {
    for (const ActivityLogEntry& e : entries)
        co_await upsert(e);
}

QCoro::Task<> DatabaseActivityLogStore::upsertAll(QList<ActivityLogEntry> entries) {
    QList<ActivityLogsCompanion> rows;
    rows.reserve(entries.size());
    for (const ActivityLogEntry& e : entries)
        rows << companionOf(e);
    // Named, not a temporary inside the co_await: GCC 12 destroys those twice.
    const std::function<void(Batch&)> build = [rows](Batch& b) {
        // The rows are captured by value, so the job has its own copies. An id that occurs twice
        // is inserted and then updated by the later entry.
        for (const ActivityLogsCompanion& c : rows)
            b.insert(c);
    };
    co_await _db->batch(build);
}

// A store that does not override this keeps its entries.
QCoro::Task<> ActivityLogStore::pruneUnowned(QDateTime, int) {
    co_return;
}

QCoro::Task<> DatabaseActivityLogStore::pruneUnowned(QDateTime olderThan, int keepNewest) {
    // The owner sits in the metadata (see UserActivityLogger); metadata that is not JSON has none.
    static const QString unowned = QStringLiteral(
        "sent = 0 AND (CASE WHEN json_valid(metadata) THEN json_extract(metadata, '$._user') END) IS NULL");
    // With unowned entries at times 10, 20 and 30 and keepNewest 2, a cutoff of 5 deletes only 10,
    // as beyond the newest two; a cutoff of 25 deletes 10 and 20, since age alone is enough. The
    // inner SELECT repeats the condition so that owned entries do not use up the quota, and id
    // breaks ties between equal timestamps. The CASE keeps json_extract from failing on malformed
    // metadata.
    const QString sql =
        QStringLiteral("DELETE FROM activity_logs WHERE ") + unowned +
        QStringLiteral(" AND (timestamp < ? OR id NOT IN (SELECT id FROM activity_logs WHERE ") + unowned +
        QStringLiteral(" ORDER BY timestamp DESC, id DESC LIMIT ?))");
    // The order follows the placeholders: the cutoff first, then the limit.
    const QList<SqlValue> args = pruneArguments(olderThan, keepNewest);
    co_await _db->customStatement(sql, args);
}

QCoro::Task<QList<ActivityLogEntry>> DatabaseActivityLogStore::unsent() {
    const QList<ActivityLog> rows = co_await _db->getUnsentActivityLogs();
    co_return entriesOf(rows);
}

QCoro::Task<> DatabaseActivityLogStore::markSent(QString id) {
    co_await _db->markActivityLogSent(id);
}
