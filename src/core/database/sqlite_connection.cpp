#include "core/database/sqlite_connection.h"

#include "core/database/store_unusable_error.h"
#include "core/utils/disk_full.h"

#include <QDebug>
#include <QScopeGuard>
#include <cerrno>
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

namespace {
// SQLite's "unix-excl" takes one lock for the whole process on the file and keeps the log's
// index in this process's memory instead of a "-shm" file: nothing is left that a stray
// descriptor could unlock, and no other process shares the log. The guard keeps them out.
const char* storeVfs() {
#ifdef Q_OS_UNIX
    return "unix-excl";
#else
    return nullptr;
#endif
}
} // namespace

SqliteConnection::SqliteConnection(const QString& path)
    : _path(path) {
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, storeVfs());
    if (rc != SQLITE_OK) {
        const QString message =
            _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw DatabaseError(
            QStringLiteral("Cannot open the database file ") + path + QStringLiteral(": ") + message, rc);
    }
    sqlite3_extended_result_codes(_db, 1);
    // Another connection to the file (a second process during a hand-over) holds its lock for
    // moments only; waiting for it beats failing the user's write.
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    try {
        _guard = std::make_unique<StoreFileGuard>(path, kBusyTimeoutMs);
    } catch (...) {
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw;
    }
    _file = FileStamp::of(path);
}

SqliteConnection::~SqliteConnection() {
    close();
}

bool SqliteConnection::close() {
    if (!_db)
        return false;
    for (sqlite3_stmt* s : std::as_const(_byKey))
        sqlite3_finalize(s);
    for (sqlite3_stmt* s : std::as_const(_bySql))
        sqlite3_finalize(s);
    _byKey.clear();
    _bySql.clear();
    // A damaged file or one that is no longer ours gets nothing more, not even the log.
    if (_unusable)
        sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool closed = sqlite3_close(_db) == SQLITE_OK;
    if (!closed)
        sqlite3_close_v2(_db);
    _db = nullptr;
    // Only once SQLite let go of the file: until then no other process may touch it.
    _guard.reset();
    return closed && !_unusable && !FileStamp::of(_path + QStringLiteral("-wal"));
}

void SqliteConnection::interrupt() {
    if (_db)
        sqlite3_interrupt(_db);
}

void SqliteConnection::watchFiles() {
    _log = FileStamp::of(_path + QStringLiteral("-wal"));
    if (!_watching)
        sqlite3_commit_hook(_db, &SqliteConnection::beforeCommit, this);
    _watching = true;
}

void SqliteConnection::setUnusableListener(std::function<void(const StoreUnusableError&)> listener) {
    _onUnusable = std::move(listener);
}

int SqliteConnection::beforeCommit(void* self) {
    // Non-zero turns the commit into a rollback.
    return static_cast<SqliteConnection*>(self)->filesStillOurs() ? 0 : 1;
}

bool SqliteConnection::filesStillOurs() {
    const std::optional<FileStamp> file = FileStamp::of(_path);
    bool ours = file && _file && file->sameFile(*_file);
    if (ours) {
        const std::optional<FileStamp> log = FileStamp::of(_path + QStringLiteral("-wal"));
        // A log first created after the watch began is taken as it is found.
        if (!_log)
            _log = log;
        ours = log && _log && log->sameFile(*_log);
    }
    _filesLost = !ours;
    return ours;
}

void SqliteConnection::throwIfUnusable() const {
    if (_unusable)
        throw *_unusable;
}

QStringList SqliteConnection::whileSetAside(const std::function<QStringList()>& work) {
    std::shared_ptr<const StoreUnusableError> kept = std::exchange(_unusable, nullptr);
    _setAside = true;
    _recovered = false;
    const auto restore = qScopeGuard([this, kept] {
        _setAside = false;
        _unusable = std::exchange(_recovered, false) ? nullptr : kept;
    });
    if (_db && !sqlite3_get_autocommit(_db))
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return work();
}

void SqliteConnection::becomeUnusable(const StoreUnusableError& error) {
    const bool first = !_unusable && !_setAside;
    _unusable = std::make_shared<const StoreUnusableError>(error);
    if (first && _onUnusable)
        _onUnusable(error);
    throw error;
}

sqlite3_stmt* SqliteConnection::prepare(const QString& sql) {
    throwIfUnusable();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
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
    if (sqlite3_stmt* s = _byKey.value(key))
        return s;
    sqlite3_stmt* s = prepare(build());
    _byKey.insert(key, s);
    return s;
}

sqlite3_stmt* SqliteConnection::cached(const QString& sql) {
    if (sqlite3_stmt* s = _bySql.value(sql))
        return s;
    sqlite3_stmt* s = prepare(sql);
    _bySql.insert(sql, s);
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
    throwIfUnusable();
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
    throwIfUnusable();
    ResetOnExit guard{stmt};
    bindAll(stmt, args);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc, QString::fromUtf8(sqlite3_sql(stmt)));
    return sqlite3_changes(_db);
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
    return sqlite3_last_insert_rowid(_db);
}

int SqliteConnection::changes() const {
    return sqlite3_changes(_db);
}

bool SqliteConnection::inTransaction() const {
    return _db && !sqlite3_get_autocommit(_db);
}

bool SqliteConnection::refusesValues(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH;
}

void SqliteConnection::rollbackAfterFailure() noexcept {
    if (!_db || _unusable || sqlite3_get_autocommit(_db))
        return;
    if (sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        qWarning().noquote() << QStringLiteral("The store could not roll back: ") +
                                    QString::fromUtf8(sqlite3_errmsg(_db));
}

void SqliteConnection::fail(int rc, const QString& context) {
    // The system's error of the write that failed, read first, before anything else may set it
    // (SQLite's own reading of it does the same, and only where it reads it at all).
    const int systemError = errno;
    if (_filesLost)
        becomeUnusable(StoreUnusableError(StoreUnusableError::Kind::Replaced, _path,
                                          QStringLiteral("it was deleted or replaced by another program "
                                                         "while in use"),
                                          rc));
    const int primary = rc & 0xff;
    if (_watching && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
        becomeUnusable(StoreUnusableError(StoreUnusableError::Kind::Unreadable, _path,
                                          QString::fromUtf8(sqlite3_errmsg(_db)), rc));
    const QString message = QString::fromUtf8(sqlite3_errmsg(_db)) +
                            QStringLiteral(" (code %1) while running: ").arg(rc) + context;
    // SQLite names a full disk only when the system said so in those words (ENOSPC); a write
    // refused for a full quota or a file that may grow no larger is an I/O error to it, and a
    // full disk to the user.
    if (rc == SQLITE_IOERR_WRITE &&
        (DiskFull::isNoRoom(sqlite3_system_errno(_db)) || DiskFull::isNoRoom(systemError)))
        throw DatabaseError(message, SQLITE_FULL);
    throw DatabaseError(message, rc);
}
