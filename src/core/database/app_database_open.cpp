#include "core/database/app_database.h"
#include "core/database/integrity_report.h"
#include "core/database/store_session_record.h"
#include "core/database/store_unusable_error.h"
#include "core/database/sync_versions_table.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <sqlite3.h>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

std::unique_ptr<SqliteConnection> AppDatabase::open(const DatabaseConnection& connection) {
    const QString path = connection.resolvePath();
    const QString logPath = path + QStringLiteral("-wal");
    // Refused already, and nothing changed at the path since: the same answer, without another
    // read of the whole file for each operation that comes (the alarm passes, sync, saves).
    if (_refusal && _refusal->file == FileStamp::of(path) && _refusal->log == FileStamp::of(logPath))
        throw _refusal->error;
    try {
        std::unique_ptr<SqliteConnection> db = openFile(path);
        _refusal.reset();
        _opened = true;
        // A file put right at its path (restored from a backup) is used again.
        QMetaObject::invokeMethod(
            this, [this] { _unusable.reset(); }, Qt::QueuedConnection);
        return db;
    } catch (const StoreUnusableError& e) {
        // Stamped once the refused connection is closed: closing may still touch the file.
        _refusal = Refusal{FileStamp::of(path), FileStamp::of(logPath), e};
        reportUnusable(e);
        throw;
    }
}

void AppDatabase::reportUnusable(const StoreUnusableError& error) {
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            _unusable = error;
            Q_EMIT becameUnusable();
        },
        Qt::QueuedConnection);
}

std::unique_ptr<SqliteConnection> AppDatabase::openFile(const QString& path) {
    // Decided before SQLite touches the file; a file that is just being created is checked too,
    // which costs nothing.
    const bool fullCheck = !StoreSessionRecord::closedCleanlyAndUnchanged(path);
    // The process is ending: a check now would only hold up its end, and be cut short.
    if (fullCheck && _abandoned)
        throw DatabaseError(QStringLiteral("The store is not opened: the application is closing"),
                            SQLITE_INTERRUPT);
    std::unique_ptr<SqliteConnection> db;
    int recorded = 0;
    try {
        db = std::make_unique<SqliteConnection>(path);
        // Held now, the file counts as changed until this session closes it cleanly.
        StoreSessionRecord::markOpen(path);
        recorded = int(db->queryOnce(QStringLiteral("PRAGMA user_version;")).value(0).at(0).toInteger());
    } catch (const DatabaseError& e) {
        throwIfUnusable(path, e);
        throw;
    }
    refuseUnusable(*db, path, recorded, fullCheck);
    if (recorded == 0) {
        createSchema(*db);
        _createdNewFile = true;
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
    db->watchFiles();
    db->setUnusableListener([this, connection = db.get()](const StoreUnusableError& error) {
        qWarning("%s", error.what());
        bool offered = false;
        {
            QMutexLocker lock(&_checkMutex);
            offered = _rebuildOffered && !_abandoned;
        }
        if (!offered || error.kind() != StoreUnusableError::Kind::Unreadable) {
            reportUnusable(error);
            return;
        }
        _worker.postNext(
            [this, connection, error](WorkerContext&) { checkDamageMetInUse(*connection, error); });
    });
    return db;
}

void AppDatabase::checkDamageMetInUse(SqliteConnection& db, const StoreUnusableError& error) {
    const QString path = db.path();
    bool mended = false;
    try {
        db.whileSetAside([&] {
            const QStringList problems = runInterruptibleIntegrityCheck(db, path);
            qWarning("The store's check after damage met in use: %s",
                     problems.isEmpty() ? "no problem listed" : qUtf8Printable(problems.first()));
            // A check that finds nothing does not clear the damage SQLite reported: the file
            // stays refused, as any damaged one.
            if (IntegrityReport::onlyIndexes(problems)) {
                mended = rebuildIndexesIfAsked(db, path, problems).isEmpty();
                if (mended)
                    db.recover();
            }
            return problems;
        });
    } catch (const DatabaseError& e) {
        // The check itself failed on the damage, or the application is closing.
        qWarning("The store's check after damage met in use stopped: %s", e.what());
    }
    if (!mended)
        reportUnusable(error);
}

void AppDatabase::close(std::unique_ptr<SqliteConnection> connection) {
    const QString path = connection->path();
    if (connection->close())
        StoreSessionRecord::markClosed(path);
}

QStringList AppDatabase::runIntegrityCheck(SqliteConnection& db) {
    // The check walks every page once, then looks every row of a table up in each of its
    // indexes. Letting the page cache grow to hold the whole file would only cost allocations
    // (on a fresh worker thread, fresh memory for every page); the upper levels of the indexes
    // must stay in it, though, or every lookup reads them again (a 64 KiB cache made the check
    // five times slower). The usual size comes back after it.
    const qint64 cacheSize = db.queryOnce(QStringLiteral("PRAGMA cache_size")).value(0).at(0).toInteger();
    db.runOnce(QStringLiteral("PRAGMA cache_size = -8192"));
    const auto restoreCache = qScopeGuard([&db, cacheSize] {
        try {
            db.runOnce(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize));
        } catch (const DatabaseError& e) {
            qWarning("The page cache size could not be restored: %s", e.what());
        }
    });
    // Not the quick check: only this one also finds an index that lacks rows of its table or
    // holds rows it no longer has, and lookups through such an index give wrong answers.
    const auto check = [&db](int limit) {
        QStringList lines;
        for (const SqlRow& row : db.queryOnce(QStringLiteral("PRAGMA integrity_check(%1)").arg(limit)))
            lines << row.at(0).toText();
        return IntegrityReport::problems(lines);
    };
    // A damaged page ends the check at its first problem. Damage to an index is listed with the
    // rest, so that a rebuild is offered only when nothing else is damaged.
    const QStringList first = check(1);
    return IntegrityReport::onlyIndexes(first) ? check(IntegrityReport::kLimit) : first;
}

namespace {
// What the thread `tid` of this process has read through system calls so far, page cache hits
// included; -1 where the system does not tell.
qint64 bytesReadByThread(int tid) {
#ifdef Q_OS_LINUX
    QFile io(QStringLiteral("/proc/self/task/%1/io").arg(tid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine()) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
#else
    Q_UNUSED(tid);
#endif
    return -1;
}

int currentThreadId() {
#ifdef Q_OS_LINUX
    return int(::gettid());
#else
    return 0;
#endif
}

// The check reads every page once to walk the trees, then the tables once more to look their
// rows up in every index.
constexpr double kCheckReadsPerFileByte = 2.0;
} // namespace

QStringList AppDatabase::runInterruptibleIntegrityCheck(SqliteConnection& db, const QString& path) {
    const qint64 bytes = QFileInfo(path).size();
    QMetaObject::invokeMethod(
        this, [this, bytes] { Q_EMIT integrityCheckStarted(bytes); }, Qt::QueuedConnection);
    const auto finished = qScopeGuard([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT integrityCheckFinished(); }, Qt::QueuedConnection);
    });
    {
        QMutexLocker lock(&_checkMutex);
        if (_abandoned)
            throw DatabaseError(QStringLiteral("The check was stopped: the application is closing"),
                                SQLITE_INTERRUPT);
        _checking = &db;
        const int tid = currentThreadId();
        _checkReadAtStart = bytesReadByThread(tid);
        _checkExpectedRead = qint64(double(bytes) * kCheckReadsPerFileByte);
        _checkThread = _checkReadAtStart >= 0 ? tid : 0;
    }
    const auto done = qScopeGuard([this] {
        QMutexLocker lock(&_checkMutex);
        _checking = nullptr;
        _checkThread = 0;
    });
    try {
        return runIntegrityCheck(db);
    } catch (const DatabaseError& e) {
        if ((e.code() & 0xff) == SQLITE_INTERRUPT && _abandoned)
            qInfo("The store's check was stopped: the application is closing");
        throw;
    }
}

void AppDatabase::offerIndexRebuild() {
    QMutexLocker lock(&_checkMutex);
    _rebuildOffered = true;
}

void AppDatabase::answerIndexRebuild(bool rebuild) {
    QMutexLocker lock(&_checkMutex);
    if (_rebuildAnswer != RebuildAnswer::Pending)
        return;
    _rebuildAnswer = rebuild ? RebuildAnswer::Rebuild : RebuildAnswer::Leave;
    _rebuildAnswered.wakeAll();
}

QStringList AppDatabase::rebuildIndexesIfAsked(SqliteConnection& db, const QString& path,
                                               QStringList problems) {
    {
        QMutexLocker lock(&_checkMutex);
        // Asked once for each damage: whatever the answer, the store refuses the same file again
        // without asking (see open).
        if (!_rebuildOffered || _abandoned)
            return problems;
        _rebuildAnswer = RebuildAnswer::Pending;
    }
    qWarning("The store's indexes are damaged, its tables whole: %s", qUtf8Printable(problems.first()));
    QMetaObject::invokeMethod(
        this, [this, path] { Q_EMIT damagedIndexesFound(path); }, Qt::QueuedConnection);
    {
        QMutexLocker lock(&_checkMutex);
        while (_rebuildAnswer == RebuildAnswer::Pending && !_abandoned)
            _rebuildAnswered.wait(&_checkMutex);
        if (_abandoned)
            throw DatabaseError(QStringLiteral("The store is not opened: the application is closing"),
                                SQLITE_INTERRUPT);
        if (_rebuildAnswer != RebuildAnswer::Rebuild)
            return problems;
        _checking = &db;
    }
    bool whole = false;
    const auto done = qScopeGuard([this, &whole] {
        {
            QMutexLocker lock(&_checkMutex);
            _checking = nullptr;
        }
        QMetaObject::invokeMethod(
            this, [this, whole] { Q_EMIT indexRebuildFinished(whole); }, Qt::QueuedConnection);
    });
    try {
        // One statement: the indexes are all rebuilt from their tables, or none is.
        db.runOnce(QStringLiteral("REINDEX"));
        problems = runIntegrityCheck(db);
    } catch (const DatabaseError& e) {
        if ((e.code() & 0xff) == SQLITE_INTERRUPT && _abandoned)
            throw;
        // A table that cannot be read, or a unique index its table has duplicates for.
        problems = QStringList{QStringLiteral("the indexes could not be rebuilt: ") + e.message()};
    }
    whole = problems.isEmpty();
    qInfo("The store's indexes were rebuilt; %s",
          whole ? "the file is whole" : qUtf8Printable(QStringLiteral("still: ") + problems.first()));
    return problems;
}

void AppDatabase::abandonOpening() {
    QMutexLocker lock(&_checkMutex);
    _abandoned = true;
    if (_checking)
        _checking->interrupt();
    _rebuildAnswered.wakeAll();
}

std::optional<double> AppDatabase::integrityCheckProgress() const {
    const int tid = _checkThread;
    const qint64 expected = _checkExpectedRead;
    if (tid == 0 || expected <= 0)
        return std::nullopt;
    const qint64 now = bytesReadByThread(tid);
    if (now < 0)
        return std::nullopt;
    // An estimate: never shown as done before it is.
    return std::clamp(double(now - _checkReadAtStart) / double(expected), 0.0, 0.99);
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

void AppDatabase::throwIfUnusable(const QString& path, const DatabaseError& error) {
    if (const auto* unusable = dynamic_cast<const StoreUnusableError*>(&error))
        throw *unusable;
    // Only faults of the file itself: a busy or locked file is worth another try.
    const int primary = error.code() & 0xff;
    const QFileInfo file(path);
    const bool notAFile = file.exists() && !file.isFile();
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || notAFile)
        throw StoreUnusableError(StoreUnusableError::Kind::Unreadable, path, error.message(), error.code());
}

void AppDatabase::refuseUnusable(SqliteConnection& db, const QString& path, int recorded, bool fullCheck) {
    // Re-stamping a newer file as this version would let an older schema write into it.
    if (recorded > schemaVersion) {
        throw StoreUnusableError(
            StoreUnusableError::Kind::Newer, path,
            QStringLiteral("its version %1 is newer than %2").arg(recorded).arg(schemaVersion));
    }
    QList<SqlRow> tables;
    try {
        tables = db.queryOnce(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
        if (tables.isEmpty())
            return; // a new file
        QStringList problems;
        if (fullCheck)
            problems = runInterruptibleIntegrityCheck(db, path);
        if (IntegrityReport::onlyIndexes(problems))
            problems = rebuildIndexesIfAsked(db, path, problems);
        if (!problems.isEmpty())
            throw StoreUnusableError(StoreUnusableError::Kind::Unreadable, path,
                                     QStringLiteral("the integrity check failed: ") +
                                         problems.first().left(200));
    } catch (const StoreUnusableError&) {
        throw;
    } catch (const DatabaseError& e) {
        throwIfUnusable(path, e);
        throw;
    }
    if (recorded != 0)
        return;
    // A file without a version holds only tables of this application when an earlier creation
    // stopped half-way; any other table belongs to another program, whose file is not ours to
    // fill with our schema.
    QSet<QString> own;
    for (const TableInfo* table : allSchemaEntities())
        own.insert(table->name());
    own.insert(SyncVersionsTable::name);
    for (const SqlRow& row : std::as_const(tables)) {
        const QString name = row.at(0).toText();
        if (!own.contains(name))
            throw StoreUnusableError(
                StoreUnusableError::Kind::Unreadable, path,
                QStringLiteral("it holds another program's table \"%1\"").arg(name.left(64)));
    }
}

void AppDatabase::createIndexes(SqliteConnection& db) {
    // Every synced table is looked up by server id (pull, results) and by its flag (push); the
    // workspace-bound ones also by workspace. The tables themselves keep their CREATE text.
    // One look at the indexes the file has: at every opening after the first they are all there,
    // and nothing else is read or written.
    QSet<QString> existing;
    for (const SqlRow& row :
         db.queryOnce(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        existing.insert(row.at(0).toText());
    // Only where the file has the columns: a file of a later version may lack tables the indexes
    // are for, and it still opens.
    const auto columnsOf = [&db](const QString& table) {
        QStringList present;
        for (const SqlRow& row : db.queryOnce(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            present << row.value(QStringLiteral("name")).toText();
        return present;
    };
    for (const TableInfo* table : allSchemaEntities()) {
        if (table->indexOfSql("needs_push") < 0 || table->indexOfSql("server_id") < 0)
            continue;
        const QString name = table->name();
        QStringList columns{QStringLiteral("server_id"), QStringLiteral("needs_push")};
        if (table->indexOfSql("workspace_id") >= 0)
            columns << QStringLiteral("workspace_id");
        QStringList missing;
        for (const QString& column : std::as_const(columns)) {
            if (!existing.contains(QStringLiteral("idx_%1_%2").arg(name, column)))
                missing << column;
        }
        if (missing.isEmpty())
            continue;
        const QStringList present = columnsOf(name);
        for (const QString& column : std::as_const(missing)) {
            if (!present.contains(column))
                continue;
            db.runOnce(QStringLiteral("CREATE INDEX IF NOT EXISTS \"idx_%1_%2\" ON \"%1\" (\"%2\")")
                           .arg(name, column));
        }
    }
    // Every sync cycle asks whether a note or page that the server already has was edited here.
    // The flag's own index cannot answer that when many rows are flagged but none is on the
    // server yet (a large store before its first sync): each flagged row would be read from the
    // table. An index of the synced rows alone answers it from the index.
    for (const QString& table : {QStringLiteral("notes"), QStringLiteral("pages")}) {
        const QString name = QStringLiteral("idx_%1_edited_synced").arg(table);
        if (existing.contains(name))
            continue;
        const QStringList present = columnsOf(table);
        if (present.contains(QStringLiteral("needs_push")) && present.contains(QStringLiteral("server_id")))
            db.runOnce(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (\"needs_push\") "
                                      "WHERE \"server_id\" IS NOT NULL")
                           .arg(name, table));
    }
}
