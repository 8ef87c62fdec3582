/*
 * Keeps the local records that synchronisation depends on, and empties the database on sign-out.
 * The sync cursor lives in one row with a fixed id, which the first three methods read, write and
 * delete. Activity logs work as a queue: unsent rows are fetched, then marked one at a time by id.
 * Writes with their own SQL run inside a worker call and report a table only when its rows
 * changed, while the rest goes through the shared row and query helpers.
 */
#include "core/database/app_database.h"
#include "core/database/editor_drafts_table.h"
#include "core/database/sync_notices_table.h"
#include "core/database/sync_versions_table.h"
#include "core/utils/clock.h"

#include <QStringList>

namespace {
// Stored in the database as the row id, so a changed value would leave an existing cursor unread.
const QString singleton = QStringLiteral("singleton");
}

QCoro::Task<std::optional<QString>> AppDatabase::getLastSyncedAt() {
    QCoro::Task<std::optional<SyncMetaData>> pending = getById<SyncMetaData>(singleton);
    const std::optional<SyncMetaData> row = co_await std::move(pending);
    // A missing row and a row without a cursor both give nullopt, so callers cannot tell them
    // apart.
    co_return row ? row->lastSyncedAt : std::nullopt;
}

QCoro::Task<> AppDatabase::setLastSyncedAt(QString cursor) {
    SyncMetaCompanion c;
    c.id = singleton;
    c.lastSyncedAt = cursor;
    c.updatedAt = DbDateTime(Clock::current().now());
    QCoro::Task<qint64> pending = insertRow(std::move(c));
    co_await std::move(pending);
}

QCoro::Task<int> AppDatabase::resetSyncMeta() {
    return deleteById<SyncMetaData>(singleton);
}

QCoro::Task<bool> AppDatabase::insertDefaultWorkspaceIfNone() {
    // Count and insert share one worker call, with no suspension point between them.
    auto call = onWorker<bool>([](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        const QList<SqlRow> rows = db.queryOnce(QStringLiteral("SELECT COUNT(*) AS cnt FROM workspaces"));
        if (rows.value(0).value(QStringLiteral("cnt")).toInteger() != 0)
            return false;
        _insertDefaultWorkspace(db);
        context.report(TableId::Workspaces);
        return true;
    });
    co_return co_await call;
}

// Builds a condition for a query on workspaces, which must not be aliased because the subqueries
// name that table. Underscore is a LIKE wildcard, hence the escapes: ws_default_1 matches,
// wsXdefaultX1 does not.
QString AppDatabase::untouchedDefaultWorkspaceSql() {
    // Table and column names come only from the store's own declarations.
    QStringList parts{
        QStringLiteral("\"id\" LIKE 'ws\\_default\\_%' ESCAPE '\\'"),
        QStringLiteral("\"server_id\" IS NULL"),
        QStringLiteral("\"updated_at\" IS NULL"),
        QStringLiteral("\"name\" = 'Personal'"),
        QStringLiteral("\"icon\" = 'home'"),
        QStringLiteral("\"color\" = '#5B4EE8'"),
        QStringLiteral("\"description\" = 'Your personal workspace'"),
        QStringLiteral("\"is_pinned\" = 1"),
    };
    // Each table with a workspace_id column adds a NOT EXISTS test, so a single note in the
    // workspace makes the condition false. Tables added to the schema later are covered without a
    // change here.
    for (const TableInfo* table : allSchemaEntities()) {
        if (table->indexOfSql("workspace_id") >= 0)
            parts << QStringLiteral(
                         "NOT EXISTS (SELECT 1 FROM \"%1\" WHERE \"workspace_id\" = \"workspaces\".\"id\")")
                         .arg(table->name());
    }
    // The parentheses keep the AND chain whole when a caller combines it with OR or NOT.
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QCoro::Task<> AppDatabase::clearAllData() {
    // One statement per table, each awaited: not atomic, by design of the sign-out.
    static const TableId order[] = {
        TableId::Notes,
        TableId::Goals,
        TableId::GoalBooks,
        TableId::Timelines,
        TableId::Timings,
        TableId::Summaries,
        TableId::TimerHistory,
        TableId::TimerStateTable,
        TableId::TimerPauses,
        TableId::TimerTimelines,
        TableId::HomeRecords,
        TableId::CustomThemes,
        TableId::Workspaces,
        TableId::Events,
        TableId::Alarms,
        TableId::Boards,
        TableId::BoardItems,
        TableId::BoardConnections,
        TableId::WorkspaceMembers,
        TableId::ChatMessages,
        TableId::Pages,
        TableId::DeviceSessions,
        TableId::Invitations,
    };
    // If deleting Goals throws, Notes is already empty and the later tables and the drops below
    // are not reached. Running it again is harmless, since emptied tables just delete zero rows.
    for (TableId table : order) {
        auto call = onWorker<void>([table](WorkerContext& context) {
            SqliteConnection& db = context.connection();
            const TableInfo& info = tableInfo(table);
            const QString sql = QStringLiteral("DELETE FROM \"") + info.name() + QLatin1Char('"');
            if (db.run(db.cached(sql)) > 0)
                context.report(table);
        });
        ;
        co_await call;
    }
    // What the sync engine remembered of those records goes with them (the engine makes the
    // table again when it next needs it).
    auto forget = onWorker<void>([](WorkerContext& context) {
        // IF EXISTS matters because a table that was never made must not stop the sign-out.
        context.connection().runOnce(QStringLiteral("DROP TABLE IF EXISTS \"") + SyncVersionsTable::name +
                                     QLatin1Char('"'));
        for (const QString& table : {SyncNoticesTable::name, SyncClashesTable::name, SyncRefusalsTable::name})
            context.connection().runOnce(QStringLiteral("DROP TABLE IF EXISTS \"") + table +
                                         QLatin1Char('"'));
        // What editors held goes with the records it was typed for.
        context.connection().runOnce(QStringLiteral("DROP TABLE IF EXISTS \"") + EditorDraftsTable::name +
                                     QLatin1Char('"'));
    });
    co_await forget;
}

QCoro::Task<QList<ActivityLog>> AppDatabase::getUnsentActivityLogs() {
    return select(Query<ActivityLog>().where(ActivityLogsTable::sent, false));
}

QCoro::Task<> AppDatabase::markActivityLogSent(QString id) {
    auto call = onWorker<void>([id](WorkerContext& context) {
        SqliteConnection& db = context.connection();
        const QString sql = QStringLiteral("UPDATE \"activity_logs\" SET \"sent\" = 1 WHERE \"id\" = ?");
        // An unknown id updates nothing and reports nothing.
        if (db.run(db.cached(sql), {SqlValue(id)}) > 0)
            context.report(TableId::ActivityLogs);
    });
    ;
    co_await call;
}

QCoro::Task<QList<ActivityLog>> AppDatabase::getRecentActivityLogs() {
    return select(
        Query<ActivityLog>().orderBy(ActivityLogsTable::timestamp, SortOrder::Descending).limit(50));
}
