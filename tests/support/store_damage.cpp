/*
 * Breaks a SQLite store file on purpose, either by writing bytes over a table page or by letting
 * an index and its table drift apart. The index damage swaps the stored index definition for one
 * that covers no rows, changes the notes, and puts the definition back. Each of these steps opens
 * its own connection, because a connection keeps the schema it has read and would go on using the
 * earlier definition.
 */
#include "support/store_damage.h"

#include "core/database/sqlite_connection.h"

#include <QFile>
#include <QTest>

void damageNotesTable(const QString& path) {
    int page = 0;
    int pageSize = 0;
    {
        // The block closes the connection before the file is written to directly.
        SqliteConnection raw(path);
        page = int(raw.queryOnce(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'notes'"))
                       .at(0)
                       .at(0)
                       .toInteger());
        pageSize = int(raw.queryOnce(QStringLiteral("PRAGMA page_size")).at(0).at(0).toInteger());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page 5 of 4096 bytes starts at offset 16384.
    QVERIFY(file.seek(qint64(page - 1) * pageSize));
    QCOMPARE(file.write(QByteArray(64, '\xee')), qint64(64));
}

namespace {
// The stored definition of the notes' server-id index, which the damage below rewrites for a
// moment: an index limited to no rows is left stale by the writes made meanwhile.
QString serverIdIndexSql(const QString& path) {
    SqliteConnection raw(path);
    const QList<SqlRow> found =
        raw.queryOnce(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_notes_server_id'"));
    // An empty text means that the index does not exist; both callers check for it before they
    // change anything.
    return found.isEmpty() ? QString() : found.first().at(0).toText();
}

void setServerIdIndexSql(const QString& path, const QString& sql) {
    SqliteConnection raw(path);
    // SQLite refuses to update sqlite_master without this, and the setting lasts only as long as
    // this connection.
    raw.runOnce(QStringLiteral("PRAGMA writable_schema = ON"));
    raw.runOnce(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = 'idx_notes_server_id'"),
                {SqlValue(sql)});
}
} // namespace

void hideRowsFromServerIdIndex(const QString& path, int rows) {
    const QString original = serverIdIndexSql(path);
    QVERIFY(!original.isEmpty());
    setServerIdIndexSql(path, original + QStringLiteral(" WHERE 0"));
    {
        SqliteConnection raw(path);
        raw.runOnce(QStringLiteral("CREATE TEMP TABLE extra AS SELECT * FROM notes LIMIT %1").arg(rows));
        // Both right-hand sides read the old id, so a copy of n0 becomes n0_hidden with the server
        // id srv_n0.
        raw.runOnce(QStringLiteral("UPDATE extra SET id = id || '_hidden', server_id = 'srv_' || id"));
        raw.runOnce(QStringLiteral("INSERT INTO notes SELECT * FROM extra"));
    }
    setServerIdIndexSql(path, original);
    SqliteConnection raw(path);
    // The quick check finds nothing wrong with such a file.
    QCOMPARE(raw.queryOnce(QStringLiteral("PRAGMA quick_check")).at(0).at(0).toText(), QStringLiteral("ok"));
}

void leaveStaleEntriesInServerIdIndex(const QString& path, int rows) {
    {
        SqliteConnection raw(path);
        // Indexed as any synced note is.
        for (int i = 0; i < rows; ++i)
            raw.runOnce(QStringLiteral("UPDATE notes SET server_id = 'srv_' || id WHERE id = ?"),
                        {SqlValue(QStringLiteral("n%1").arg(i))});
    }
    // Taken after the server ids are set, so the index already holds the entries that the deletes
    // below leave behind.
    const QString original = serverIdIndexSql(path);
    QVERIFY(!original.isEmpty());
    setServerIdIndexSql(path, original + QStringLiteral(" WHERE 0"));
    {
        SqliteConnection raw(path);
        for (int i = 0; i < rows; ++i)
            raw.runOnce(QStringLiteral("DELETE FROM notes WHERE id = ?"),
                        {SqlValue(QStringLiteral("n%1").arg(i))});
    }
    setServerIdIndexSql(path, original);
}
