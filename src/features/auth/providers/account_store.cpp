#include "features/auth/providers/account_store.h"

#include "core/database/app_database.h"

namespace {
// One query over every table that records unsynced changes; table names come only from the
// store's own declarations.
QString unsyncedQuery() {
    QStringList parts;
    for (const TableInfo* table : AppDatabase::allSchemaEntities()) {
        if (table->indexOfSql("needs_push") >= 0)
            parts << QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"needs_push\" = 1").arg(table->name());
    }
    return QStringLiteral("SELECT EXISTS(") + parts.join(QStringLiteral(" UNION ALL ")) +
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
