#include "features/auth/providers/account_store.h"

#include "core/database/app_database.h"

namespace {
// The default workspace as the store's creation made it, untouched, with nothing that belongs
// to it in any table. Table and column names come only from the store's own declarations.
QString untouchedDefaultWorkspace() {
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
    for (const TableInfo* table : AppDatabase::allSchemaEntities()) {
        if (table->indexOfSql("workspace_id") >= 0)
            parts << QStringLiteral(
                         "NOT EXISTS (SELECT 1 FROM \"%1\" WHERE \"workspace_id\" = \"workspaces\".\"id\")")
                         .arg(table->name());
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

// One query over every table that records unsynced changes.
QString unsyncedQuery() {
    QStringList parts;
    for (const TableInfo* table : AppDatabase::allSchemaEntities()) {
        if (table->indexOfSql("needs_push") < 0)
            continue;
        QString part = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"needs_push\" = 1").arg(table->name());
        if (table->name() == QLatin1String("workspaces"))
            part += QStringLiteral(" AND NOT ") + untouchedDefaultWorkspace();
        parts << part;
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

QCoro::Task<bool> DatabaseAccountStore::createdNewFile() {
    // Any statement opens the store; the flag is set by then.
    const QString sql = QStringLiteral("SELECT 1");
    co_await _db->customSelect(sql);
    co_return _db->createdNewFile();
}

QCoro::Task<> DatabaseAccountStore::dropUntouchedDefaultWorkspace() {
    const QString sql = QStringLiteral("DELETE FROM \"workspaces\" WHERE ") + untouchedDefaultWorkspace();
    co_await _db->customStatement(sql);
}
