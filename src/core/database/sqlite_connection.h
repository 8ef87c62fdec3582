#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The one SQLite connection of the store. Lives on the worker thread and is used only there.
// Prepared statements are kept for the life of the connection, keyed by their SQL text or by a
// number the caller derives from table, operation and present columns.
class SqliteConnection {
public:
    // How long a statement waits for another connection's lock before it fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A statement prepared once and reused; `build` makes its SQL the first time.
    sqlite3_stmt* cached(quint64 key, const std::function<QString()>& build);
    sqlite3_stmt* cached(const QString& sql);

    // Binds the values (1-based, in order), runs the statement and hands back its rows.
    QList<SqlRow> query(sqlite3_stmt* stmt, const QList<SqlValue>& args = {});
    // Runs a statement that returns no rows; the number of rows it changed.
    int run(sqlite3_stmt* stmt, const QList<SqlValue>& args = {});
    // Steps through the rows, handing each one's values in column order.
    void forEachRow(sqlite3_stmt* stmt, const QList<SqlValue>& args,
                    const std::function<void(const QList<SqlValue>&)>& onRow);

    // One-off statements (schema changes, pragmas): prepared, run and finalised.
    QList<SqlRow> queryOnce(const QString& sql, const QList<SqlValue>& args = {});
    int runOnce(const QString& sql, const QList<SqlValue>& args = {});

    // The number of rows the statement gave last time (0 at first), for sizing result lists.
    int& rowCountHint(const QString& sql) { return m_rowCounts[sql]; }

    qint64 lastInsertRowId() const;
    int changes() const;

    static void bind(sqlite3_stmt* stmt, int index, const SqlValue& value);

private:
    sqlite3_stmt* prepare(const QString& sql);
    [[noreturn]] void fail(int rc, const QString& context) const;
    void bindAll(sqlite3_stmt* stmt, const QList<SqlValue>& args);

    sqlite3* m_db = nullptr;
    QHash<quint64, sqlite3_stmt*> m_byKey;
    QHash<QString, sqlite3_stmt*> m_bySql;
    QHash<QString, int> m_rowCounts;
};
