#include "core/database/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"

std::unique_ptr<SqliteConnection> AppDatabase::open(const DatabaseConnection& connection) {
    auto db = std::make_unique<SqliteConnection>(connection.resolvePath());
    const int recorded =
        int(db->queryOnce(QStringLiteral("PRAGMA user_version;")).value(0).at(0).toInteger());
    if (recorded == 0) {
        createSchema(*db);
    } else if (recorded != schemaVersion) {
        upgrade(*db, recorded, schemaVersion);
    }
    // Only once creation or the whole upgrade succeeded: a failed one runs again next time.
    if (recorded != schemaVersion)
        db->runOnce(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));

    // The write-ahead log lets each single-statement write commit without waiting for the disk
    // twice; NORMAL keeps the file consistent after a crash and may lose only the last commits
    // on power loss.
    db->queryOnce(QStringLiteral("PRAGMA journal_mode = WAL"));
    db->runOnce(QStringLiteral("PRAGMA synchronous = NORMAL"));
    createIndexes(*db);
    return db;
}

void AppDatabase::createSchema(SqliteConnection& db) {
    for (const TableInfo* table : allSchemaEntities())
        db.runOnce(table->createSql());
    _insertDefaultWorkspace(db);
}

void AppDatabase::_insertDefaultWorkspace(SqliteConnection& db) {
    const QList<SqlRow> rows = db.queryOnce(QStringLiteral("SELECT COUNT(*) AS cnt FROM workspaces"));
    if (rows.value(0).value(QStringLiteral("cnt")).toInteger() != 0)
        return;
    WorkspacesCompanion c = WorkspacesCompanion::insert(
        IdSource::instance().next(QStringLiteral("ws_default_")), QStringLiteral("Personal"),
        QStringLiteral("home"), QStringLiteral("#5B4EE8"));
    c.description = QStringLiteral("Your personal workspace");
    c.isPinned = true;
    c.createdAt = DbDateTime(Clock::current().now());
    validateOrThrow(c, true);
    Statements::insert(db, WorkspacesCompanion::tableInfo(), presentMask(c), presentValues(c),
                       InsertMode::Plain);
}

std::optional<QString> AppDatabase::_getDefaultWorkspaceId(SqliteConnection& db) {
    const QList<SqlRow> rows =
        db.queryOnce(QStringLiteral("SELECT id FROM workspaces ORDER BY created_at LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("id")).toText();
}

void AppDatabase::createIndexes(SqliteConnection& db) {
    // Every synced table is looked up by server id (pull, results) and by its flag (push); the
    // workspace-bound ones also by workspace. The tables themselves keep their CREATE text.
    for (const TableInfo* table : allSchemaEntities()) {
        if (table->indexOfSql("needs_push") < 0 || table->indexOfSql("server_id") < 0)
            continue;
        const QString name = table->name();
        QStringList columns{QStringLiteral("server_id"), QStringLiteral("needs_push")};
        if (table->indexOfSql("workspace_id") >= 0)
            columns << QStringLiteral("workspace_id");
        // Only where the file has the column: a file of a later version may lack tables the
        // indexes are for, and it still opens.
        QStringList present;
        for (const SqlRow& row : db.queryOnce(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name)))
            present << row.value(QStringLiteral("name")).toText();
        for (const QString& column : columns) {
            if (!present.contains(column))
                continue;
            db.runOnce(QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_%1_%2\" ON \"%1\" (\"%2\")")
                           .arg(name, column));
        }
    }
}
