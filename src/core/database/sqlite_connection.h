#pragma once

#include "core/database/file_stamp.h"
#include "core/database/sql_value.h"
#include "core/database/store_file_guard.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class StoreUnusableError;

// The one SQLite connection of the store. Lives on the worker thread and is used only there.
// Prepared statements are kept for the life of the connection, keyed by their SQL text or by a
// number the caller derives from table, operation and present columns.
//
// The file is held against other processes for the connection's life (see StoreFileGuard and
// the opening). Once SQLite reports the file damaged, or the file or its write-ahead log turned
// out deleted or replaced under the connection, the connection is unusable: every later
// statement fails with the same StoreUnusableError and nothing more is written, not even the
// check point at closing.
class SqliteConnection {
public:
    // How long a statement waits for another connection's lock before it fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    QString path() const { return _path; }

    // From now on every commit first makes sure the file and its write-ahead log are still the
    // ones this connection writes; when one was deleted or replaced, the commit is refused and
    // the connection becomes unusable. Called once the log is in use.
    void watchFiles();
    // Called (on the worker) the first time the connection becomes unusable after `watchFiles`.
    void setUnusableListener(std::function<void(const StoreUnusableError&)> listener);
    bool isUnusable() const { return _unusable != nullptr; }
    // Runs `work` on a connection that became unusable as if it were not: to check its file and,
    // when the user asks for it, rebuild the indexes. A transaction the failing job left open is
    // rolled back first (with the write-ahead log that writes nothing to the file). Damage met
    // meanwhile is not told to the listener again, and afterwards the connection is unusable as
    // before unless `recover` was called.
    QStringList whileSetAside(const std::function<QStringList()>& work);
    // The damage was mended (the indexes rebuilt, the file whole again): the connection is usable
    // again. Only within `whileSetAside`.
    void recover() { _recovered = true; }
    // Closes the file (check pointing the log unless the connection is unusable). True when it
    // closed cleanly and left no log behind.
    bool close();
    // Makes the statement running on the worker fail with SQLITE_INTERRUPT as soon as it can.
    // The one call that may come from another thread, while the connection lives.
    void interrupt();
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
    int& rowCountHint(const QString& sql) { return _rowCounts[sql]; }

    qint64 lastInsertRowId() const;
    int changes() const;
    // Whether a transaction is open: SQLite ends one by itself after some failures (a full disk,
    // an I/O error), and later statements would then each commit on their own.
    bool inTransaction() const;
    // Whether a result code says the statement's values were refused (a constraint, a value too
    // large), as opposed to a failure of the store itself (a full disk, an I/O error).
    static bool refusesValues(int code);

    // Ends the open transaction without keeping its changes, on the way out of a failed job:
    // SQLite may already have rolled back by itself (a full disk, an interrupt), and a failing
    // rollback must not replace the error being handled. Never throws.
    void rollbackAfterFailure() noexcept;

    static void bind(sqlite3_stmt* stmt, int index, const SqlValue& value);

private:
    sqlite3_stmt* prepare(const QString& sql);
    [[noreturn]] void fail(int rc, const QString& context);
    void bindAll(sqlite3_stmt* stmt, const QList<SqlValue>& args);
    void throwIfUnusable() const;
    [[noreturn]] void becomeUnusable(const StoreUnusableError& error);
    static int beforeCommit(void* self);
    bool filesStillOurs();

    QString _path;
    sqlite3* _db = nullptr;
    std::unique_ptr<StoreFileGuard> _guard;
    std::optional<FileStamp> _file;
    std::optional<FileStamp> _log;
    bool _watching = false;
    bool _filesLost = false;
    std::shared_ptr<const StoreUnusableError> _unusable;
    bool _setAside = false;
    bool _recovered = false;
    std::function<void(const StoreUnusableError&)> _onUnusable;
    QHash<quint64, sqlite3_stmt*> _byKey;
    QHash<QString, sqlite3_stmt*> _bySql;
    QHash<QString, int> _rowCounts;
};
