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
    co_await _db->insertActivityLog(c);
}

QCoro::Task<QList<ActivityLogEntry>> DatabaseActivityLogStore::unsent() {
    const QList<ActivityLog> rows = co_await _db->getUnsentActivityLogs();
    co_return entriesOf(rows);
}

QCoro::Task<> DatabaseActivityLogStore::markSent(QString id) {
    co_await _db->markActivityLogSent(id);
}
