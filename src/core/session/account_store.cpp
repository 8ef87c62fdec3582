/*
 * Carries out the account layer's requests on the local database, handing wipes and sync resets
 * straight to it. The two checks for unsent work share one builder, which writes a SELECT per
 * syncable table from the schema list; one caller asks whether a row exists, the other adds up
 * counts.
 */
#include "core/session/account_store.h"

#include "core/database/app_database.h"

namespace {
// The rows of every table that exist only on this device: flagged, or never taken by the server.
QStringList unsyncedParts(const QString& what) {
    QStringList parts;
    for (const TableInfo* table : AppDatabase::allSchemaEntities()) {
        // A table without this column adds no part, even if it has a server_id.
        if (table->indexOfSql("needs_push") < 0)
            continue;
        QString part =
            QStringLiteral("SELECT %1 FROM \"%2\" WHERE (\"needs_push\" = 1").arg(what, table->name());
        if (table->indexOfSql("server_id") >= 0)
            part += QStringLiteral(" OR \"server_id\" IS NULL");
        // The bracket closes before the workspace exclusion, since AND binds tighter than OR and
        // would otherwise apply only to the server_id test.
        part += QLatin1Char(')');
        if (table->name() == QLatin1String("workspaces"))
            part += QStringLiteral(" AND NOT ") + AppDatabase::untouchedDefaultWorkspaceSql();
        parts << part;
    }
    return parts;
}

// One query over every table that records unsynced changes.
QString unsyncedQuery() {
    return QStringLiteral("SELECT EXISTS(") +
           unsyncedParts(QStringLiteral("1")).join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") AS any_left");
}
} // namespace

QCoro::Task<> DatabaseAccountStore::clearAllData() {
    co_await _db->clearAllData();
}

QCoro::Task<> DatabaseAccountStore::resetSyncMeta() {
    co_await _db->resetSyncMeta();
}

QCoro::Task<bool> DatabaseAccountStore::hasUnsyncedChanges() {
    const QString sql = unsyncedQuery();
    const QList<SqlRow> rows = co_await _db->customSelect(sql);
    co_return !rows.isEmpty() && rows.first().at(0).toInteger() != 0;
}

QCoro::Task<int> DatabaseAccountStore::countUnsyncedRecords() {
    // Each part yields one count, so tables with 2, 0 and 3 matches give 5; a row both flagged and
    // lacking a server id counts once.
    const QString sql = QStringLiteral("SELECT SUM(n) FROM (") +
                        unsyncedParts(QStringLiteral("COUNT(*) AS n")).join(QStringLiteral(" UNION ALL ")) +
                        QLatin1Char(')');
    const QList<SqlRow> rows = co_await _db->customSelect(sql);
    co_return rows.isEmpty() ? 0 : int(rows.first().at(0).toInteger());
}

QCoro::Task<bool> DatabaseAccountStore::createdNewFile() {
    // Any statement opens the store; the flag is set by then.
    const QString sql = QStringLiteral("SELECT 1");
    co_await _db->customSelect(sql);
    co_return _db->createdNewFile();
}

QCoro::Task<> DatabaseAccountStore::dropUntouchedDefaultWorkspace() {
    // Shares its condition with the unsynced queries, so the row deleted here is one they already
    // leave out.
    const QString sql =
        QStringLiteral("DELETE FROM \"workspaces\" WHERE ") + AppDatabase::untouchedDefaultWorkspaceSql();
    co_await _db->customStatement(sql);
}
