#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_unusable_error.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

using TestSupport::run;

// The store holds its file against every other SQLite client for as long as it is open, and a
// descriptor of the file opened and closed elsewhere in the process does not undo that. Should
// the file or its log still be deleted or replaced under it, the store notices at the next write
// and stops writing instead of writing into a file nobody will read again.

namespace {
const char* const kClientFlag = "--sqlite-client";

NotesCompanion note(const QString& id) {
    return TestSupport::plainNote(id);
}

QCoro::Task<> insertNotes(AppDatabase* db, QString prefix, int n) {
    for (int i = 0; i < n; ++i)
        co_await db->insertRow(note(prefix + QString::number(i)));
}

qint64 notesIn(const QString& path) {
    SqliteConnection raw(path);
    return raw.queryOnce(QStringLiteral("SELECT COUNT(*) FROM notes")).at(0).at(0).toInteger();
}

// Another program with SQLite's usual locking: reads and closes, and writes when asked (as a
// second copy of the application would). Prints SQLite's result.
int runSqliteClient(const char* path, bool write) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, write ? "DELETE FROM notes" : "SELECT COUNT(*) FROM sqlite_master", nullptr,
                          nullptr, nullptr);
    std::printf("%d\n", rc);
    sqlite3_close(db);
    return 0;
}

int clientResult(const QString& path, bool write) {
    QProcess client;
    QStringList args{QString::fromLatin1(kClientFlag), path};
    if (write)
        args << QStringLiteral("write");
    client.start(QCoreApplication::applicationFilePath(), args);
    if (!client.waitForFinished(30'000))
        return -1;
    return client.readAllStandardOutput().trimmed().toInt();
}

// Opens and closes a descriptor of the file, as a file dialog naming a file's type does; POSIX
// drops the process's record locks on the file with it.
void strayOpenAndClose(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.read(16);
}
} // namespace

class StoreFileGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void otherClientsStayOutAfterAStrayDescriptorClosed_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("reader") << false;
        QTest::newRow("writer") << true;
    }

    void otherClientsStayOutAfterAStrayDescriptorClosed() {
        QFETCH(bool, write);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tolvane_db.db"));
        const QString log = path + QStringLiteral("-wal");
        {
            AppDatabase db(DatabaseConnection::atPath(path));
            run(insertNotes(&db, QStringLiteral("before"), 10));
            strayOpenAndClose(path);
            strayOpenAndClose(log);
            const QFileInfo logBefore(log);
            QVERIFY(logBefore.exists());

            QCOMPARE(clientResult(path, write), SQLITE_BUSY);
            QVERIFY(QFile::exists(log));
            run(insertNotes(&db, QStringLiteral("after"), 10));
            QCOMPARE(run(db.select(Query<Note>())).size(), 20);
        }
        QCOMPARE(notesIn(path), qint64(20));
        // Once the store closed, the file is everyone's again.
        QCOMPARE(clientResult(path, false), SQLITE_OK);
    }

    void aLogDeletedOrReplacedUnderTheStoreStopsItsWrites_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("replace");
        QTest::newRow("log deleted") << QStringLiteral("-wal") << false;
        QTest::newRow("log replaced") << QStringLiteral("-wal") << true;
        QTest::newRow("file replaced") << QString() << true;
    }

    void aLogDeletedOrReplacedUnderTheStoreStopsItsWrites() {
#ifndef Q_OS_UNIX
        QSKIP("Open files cannot be deleted or replaced here");
#else
        QFETCH(QString, suffix);
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tolvane_db.db"));
        const QString target = path + suffix;
        const QByteArray stranger("another program's file");
        auto store = std::make_unique<AppDatabase>(DatabaseConnection::atPath(path));
        AppDatabase& db = *store;
        QSignalSpy unusable(&db, &AppDatabase::becameUnusable);
        run(insertNotes(&db, QStringLiteral("before"), 5));

        QVERIFY(QFile::remove(target));
        if (replace) {
            QFile other(target);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(stranger);
        }
        try {
            run(insertNotes(&db, QStringLiteral("after"), 1));
            QFAIL("a write went into a file that is gone");
        } catch (const StoreUnusableError& e) {
            QCOMPARE(e.kind(), StoreUnusableError::Kind::Replaced);
            QVERIFY2(e.message().contains(QStringLiteral("deleted or replaced")), e.what());
        }
        // No retry writes either, and reads do not pretend all is well.
        QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(insertNotes(&db, QStringLiteral("later"), 1)));
        QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(db.select(Query<Note>())));
        QTRY_COMPARE(unusable.count(), 1);
        QCOMPARE(db.unusableError()->kind(), StoreUnusableError::Kind::Replaced);
        // Not even the closing's check point goes into it.
        store.reset();
        if (replace) {
            QFile other(target);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), stranger);
        }
#endif
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], kClientFlag) == 0)
        return runSqliteClient(argv[2], argc >= 4);
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    StoreFileGuardTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_file_guard.moc"
