#pragma once

#include <QString>

// What the sync engine remembers of every synced record: the server's version it last saw (the
// server's "updated_at" text of the last pull or push answer that touched the record) and the
// fingerprints of the texts it sent since then, and, for the kinds whose changes are merged field by
// field, the fields of that version (the base of the merge); and, for a copy of another device's version
// that this device made, the title of the record it was made beside (null for any other record). It lives in
// the store's own file, beside the records, so that it is written in the same transaction as the row it
// describes. The engine makes it when it first needs it: opening a store changes nothing in its schema.
namespace SyncVersionsTable {
inline const QString name = QStringLiteral("sync_versions");

inline QString createSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_versions\" ("
                          "\"type\" TEXT NOT NULL, "
                          "\"local_id\" TEXT NOT NULL, "
                          "\"server_id\" TEXT NOT NULL, "
                          "\"seen\" TEXT NOT NULL, "
                          "\"sent\" TEXT NOT NULL DEFAULT '', "
                          "\"base\" TEXT NOT NULL DEFAULT '', "
                          "\"copy_of\" TEXT, "
                          "PRIMARY KEY (\"type\", \"local_id\")) WITHOUT ROWID");
}

// A table made before the base was remembered gets the column; its rows start without a base.
inline QString addBaseSql() {
    return QStringLiteral("ALTER TABLE \"sync_versions\" ADD COLUMN \"base\" TEXT NOT NULL DEFAULT ''");
}

// Likewise for the title a copy made here was made beside.
inline QString addCopyOfSql() {
    return QStringLiteral("ALTER TABLE \"sync_versions\" ADD COLUMN \"copy_of\" TEXT");
}

inline QString indexSql() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_sync_versions_server_id\" ON \"sync_versions\" "
                          "(\"type\", \"server_id\")");
}
} // namespace SyncVersionsTable
