#include "core/database/sqlite_connection.h"

#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
// Leaves a cached statement ready for its next use, whatever happened while it ran.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

SqlValue columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return SqlValue();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
    }
}
} // namespace

SqliteConnection::SqliteConnection(const QString& path) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DatabaseError(
            QStringLiteral("Cannot open the database file ") + path + QStringLiteral(": ") + message, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection to the file (a backup tool, a second process during a hand-over) holds
    // its lock for moments only; waiting for it beats failing the user's write.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    for (sqlite3_stmt* s : std::as_const(m_byKey))
        sqlite3_finalize(s);
    for (sqlite3_stmt* s : std::as_const(m_bySql))
        sqlite3_finalize(s);
    sqlite3_close_v2(m_db);
}

sqlite3_stmt* SqliteConnection::prepare(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    if (!stmt)
        throw DatabaseError(QStringLiteral("Empty statement: ") + sql);
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("Only one statement may be run at a time: ") + sql);
    }
    return stmt;
}

sqlite3_stmt* SqliteConnection::cached(quint64 key, const std::function<QString()>& build) {
    if (sqlite3_stmt* s = m_byKey.value(key))
        return s;
    sqlite3_stmt* s = prepare(build());
    m_byKey.insert(key, s);
    return s;
}

sqlite3_stmt* SqliteConnection::cached(const QString& sql) {
    if (sqlite3_stmt* s = m_bySql.value(sql))
        return s;
    sqlite3_stmt* s = prepare(sql);
    m_bySql.insert(sql, s);
    return s;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, int index, const SqlValue& value) {
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (value.isInteger()) {
        sqlite3_bind_int64(stmt, index, value.toInteger());
    } else if (value.isReal()) {
        sqlite3_bind_double(stmt, index, value.toReal());
    } else {
        const QByteArray utf8 = value.toText().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

void SqliteConnection::bindAll(sqlite3_stmt* stmt, const QList<SqlValue>& args) {
    if (args.size() != sqlite3_bind_parameter_count(stmt))
        throw DatabaseError(QStringLiteral("Statement expects %1 values, %2 given: %3")
                                .arg(sqlite3_bind_parameter_count(stmt))
                                .arg(args.size())
                                .arg(QString::fromUtf8(sqlite3_sql(stmt))));
    for (int i = 0; i < args.size(); ++i)
        bind(stmt, i + 1, args.at(i));
}

void SqliteConnection::forEachRow(sqlite3_stmt* stmt, const QList<SqlValue>& args,
                                  const std::function<void(const QList<SqlValue>&)>& onRow) {
    ResetOnExit guard{stmt};
    bindAll(stmt, args);
    const int columns = sqlite3_column_count(stmt);
    QList<SqlValue> values(columns);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail(rc, QString::fromUtf8(sqlite3_sql(stmt)));
        for (int i = 0; i < columns; ++i)
            values[i] = columnValue(stmt, i);
        onRow(values);
    }
}

QList<SqlRow> SqliteConnection::query(sqlite3_stmt* stmt, const QList<SqlValue>& args) {
    QStringList names;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    auto shared = std::make_shared<const QStringList>(std::move(names));
    QList<SqlRow> rows;
    forEachRow(stmt, args, [&](const QList<SqlValue>& values) { rows.append(SqlRow(shared, values)); });
    return rows;
}

int SqliteConnection::run(sqlite3_stmt* stmt, const QList<SqlValue>& args) {
    ResetOnExit guard{stmt};
    bindAll(stmt, args);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc, QString::fromUtf8(sqlite3_sql(stmt)));
    return sqlite3_changes(m_db);
}

QList<SqlRow> SqliteConnection::queryOnce(const QString& sql, const QList<SqlValue>& args) {
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(prepare(sql), sqlite3_finalize);
    return query(stmt.get(), args);
}

int SqliteConnection::runOnce(const QString& sql, const QList<SqlValue>& args) {
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(prepare(sql), sqlite3_finalize);
    return run(stmt.get(), args);
}

qint64 SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const {
    return sqlite3_changes(m_db);
}

void SqliteConnection::fail(int rc, const QString& context) const {
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)) +
                            QStringLiteral(" (code %1) while running: ").arg(rc) + context,
                        rc);
}
