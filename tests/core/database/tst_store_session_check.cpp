#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_session_record.h"
#include "core/database/store_unusable_error.h"
#include "support/store_damage.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

using TestSupport::run;

// The opening reads every page of the file only when it cannot trust it: after a session that
// did not end cleanly, or when the file changed since the last clean close. A damaged page met
// later, in use, makes the store refuse everything from then on and write nothing more.

namespace {
const char* const kChildFlag = "--session-child";
constexpr int kNotes = 300;

NotesCompanion note(const QString& id) {
    return TestSupport::plainNote(id, QString(600, QLatin1Char('n')));
}

// Enough notes for the table to span many pages, then a clean close.
void fillAndClose(const QString& path) {
    AppDatabase db(DatabaseConnection::atPath(path));
    const std::function<void(Batch&)> build = [](Batch& b) {
        for (int i = 0; i < kNotes; ++i)
            b.insert(note(QStringLiteral("n%1").arg(i)));
    };
    run(db.batch(build));
}

// Opens the store with its first operation and tells whether that opening read the whole file.
bool openingChecks(AppDatabase& db) {
    QSignalSpy started(&db, &AppDatabase::integrityCheckStarted);
    QSignalSpy finished(&db, &AppDatabase::integrityCheckFinished);
    try {
        run(db.getWorkspaces());
    } catch (const StoreUnusableError&) {
    }
    // Both signals were queued before the operation's own answer.
    if (started.count() != finished.count())
        qWarning("the check started %lld times and finished %lld times", qint64(started.count()),
                 qint64(finished.count()));
    return started.count() == 1 && finished.count() == 1;
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

#ifdef Q_OS_UNIX
// Gives the file back the time it had: a change the size and the time do not show.
void setModifiedNs(const QString& path, const struct timespec& time) {
    const struct timespec times[2] = {time, time};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct timespec modifiedNs(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}
#endif

int runChild(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    AppDatabase db(DatabaseConnection::atPath(QString::fromLocal8Bit(argv[2])));
    run(db.insertRow(note(QStringLiteral("child"))));
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    // Waits to be killed.
    return QCoreApplication::exec();
}
} // namespace

class StoreSessionCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanCloseSkipsTheCheckAndAnUncleanEndRunsIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        {
            AppDatabase db(DatabaseConnection::atPath(path));
            QVERIFY(!openingChecks(db));
            QCOMPARE(run(db.select(Query<Note>())).size(), kNotes);
        }

        // Killed after the store opened and wrote.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), path});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("written\n") && child.waitForReadyRead(20'000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("written\n"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());

        {
            AppDatabase db(DatabaseConnection::atPath(path));
            QVERIFY(openingChecks(db));
            QCOMPARE(run(db.select(Query<Note>())).size(), kNotes + 1);
        }
        // That session ended cleanly again.
        AppDatabase db(DatabaseConnection::atPath(path));
        QVERIFY(!openingChecks(db));
    }

    void aFileChangedSinceTheCleanCloseIsCheckedAndRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        damageNotesTable(path);
        const QByteArray damaged = fileHash(path);

        AppDatabase db(DatabaseConnection::atPath(path));
        QVERIFY(openingChecks(db));
        try {
            run(db.getWorkspaces());
            QFAIL("a damaged file was opened");
        } catch (const StoreUnusableError& e) {
            QCOMPARE(e.kind(), StoreUnusableError::Kind::Unreadable);
            QVERIFY2(e.message().contains(QStringLiteral("quick_check")) ||
                         e.message().contains(QStringLiteral("integrity check failed")),
                     e.what());
        }
        QCOMPARE(fileHash(path), damaged);
    }

    // An index that lacks rows of its table answers lookups wrongly (a note pulled again by its
    // server id would be taken for a new one): the check after an outside change refuses it,
    // and the file is neither changed nor marked clean.
    void anIndexThatDisagreesWithItsTableIsRefused() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        hideRowsFromServerIdIndex(path, 100);
        if (QTest::currentTestFailed())
            return;
        const QByteArray damaged = fileHash(path);
        {
            AppDatabase db(DatabaseConnection::atPath(path));
            QVERIFY(openingChecks(db));
            try {
                run(db.getWorkspaces());
                QFAIL("a store with a faulty index was opened");
            } catch (const StoreUnusableError& e) {
                QCOMPARE(e.kind(), StoreUnusableError::Kind::Unreadable);
                QVERIFY2(e.message().contains(QStringLiteral("idx_notes_server_id")), e.what());
            }
        }
        QCOMPARE(fileHash(path), damaged);
        QVERIFY(!StoreSessionRecord::closedCleanlyAndUnchanged(path));
    }

    // Offered a rebuild, the opening asks only about damage confined to indexes. Rebuilt, the
    // operation that waited goes on with every row, and the file is whole; left as it is, or
    // with a damaged page, the file is refused untouched.
    void onlyDamagedIndexesAreRebuiltAndOnlyWhenAsked_data() {
        QTest::addColumn<bool>("pageDamage");
        QTest::addColumn<bool>("rebuild");
        QTest::addColumn<int>("questions");
        QTest::newRow("indexes, rebuilt") << false << true << 1;
        QTest::newRow("indexes, left as they are") << false << false << 1;
        QTest::newRow("a page") << true << true << 0;
    }

    void onlyDamagedIndexesAreRebuiltAndOnlyWhenAsked() {
        QFETCH(bool, pageDamage);
        QFETCH(bool, rebuild);
        QFETCH(int, questions);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        if (pageDamage)
            damageNotesTable(path);
        else
            hideRowsFromServerIdIndex(path, 100);
        const QByteArray damaged = fileHash(path);

        AppDatabase db(DatabaseConnection::atPath(path));
        db.offerIndexRebuild();
        QSignalSpy asked(&db, &AppDatabase::damagedIndexesFound);
        QSignalSpy rebuilt(&db, &AppDatabase::indexRebuildFinished);
        connect(&db, &AppDatabase::damagedIndexesFound, &db, [&db, rebuild](const QString& file) {
            QVERIFY(file.endsWith(QStringLiteral("store.db")));
            db.answerIndexRebuild(rebuild);
        });
        std::optional<QList<Note>> notes;
        try {
            notes = run(db.select(Query<Note>()));
        } catch (const StoreUnusableError& e) {
            QCOMPARE(e.kind(), StoreUnusableError::Kind::Unreadable);
        }
        QCOMPARE(asked.count(), questions);
        if (!(questions && rebuild)) {
            QVERIFY(!notes);
            QCOMPARE(rebuilt.count(), 0);
            QCOMPARE(fileHash(path), damaged);
            // Asked once: a later opening refuses the file without asking again.
            QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(db.getWorkspaces()));
            QCOMPARE(asked.count(), questions);
            return;
        }
        QVERIFY(notes);
        QCOMPARE(notes->size(), kNotes + 100);
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(rebuilt.first().first().toBool(), true);
        // A lookup through the rebuilt index finds a row it lacked before.
        QVERIFY(run(db.getByServerId<Note>(QStringLiteral("srv_n7"))));
        QVERIFY(db.finishPendingWork());
        SqliteConnection raw(path);
        QCOMPARE(raw.queryOnce(QStringLiteral("PRAGMA integrity_check")).at(0).at(0).toText(),
                 QStringLiteral("ok"));
    }

    // A refused file is read through once: every later operation (an alarm pass every few
    // seconds, sync, saves) is refused at once without a look at the file, until the file at
    // the path changes.
    void aRefusedFileIsCheckedOnceUntilItChanges_data() {
        QTest::addColumn<bool>("pageDamage");
        QTest::newRow("a page") << true;
        QTest::newRow("indexes, left as they are") << false;
    }

    void aRefusedFileIsCheckedOnceUntilItChanges() {
        QFETCH(bool, pageDamage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        QByteArray whole;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            whole = file.readAll();
        }
        if (pageDamage)
            damageNotesTable(path);
        else
            hideRowsFromServerIdIndex(path, 10);
        const QByteArray damaged = fileHash(path);

        AppDatabase db(DatabaseConnection::atPath(path));
        db.offerIndexRebuild();
        QSignalSpy checks(&db, &AppDatabase::integrityCheckStarted);
        QSignalSpy asked(&db, &AppDatabase::damagedIndexesFound);
        QSignalSpy unusable(&db, &AppDatabase::becameUnusable);
        connect(&db, &AppDatabase::damagedIndexesFound, &db, [&db] { db.answerIndexRebuild(false); });
        for (int pass = 0; pass < 6; ++pass)
            QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(db.getWorkspaces()));
        QCOMPARE(checks.count(), 1);
        QCOMPARE(asked.count(), pageDamage ? 0 : 1);
        QTRY_COMPARE(unusable.count(), 1);
        QCOMPARE(db.unusableError()->kind(), StoreUnusableError::Kind::Unreadable);
        QCOMPARE(fileHash(path), damaged);

        // Put right in place (restored from a backup): read through again, and used.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(whole), whole.size());
        }
        QCOMPARE(run(db.select(Query<Note>())).size(), kNotes);
        QCOMPARE(checks.count(), 2);
        QTRY_VERIFY(!db.unusableError());
    }

    // Damage met in use is checked once, and only damaged indexes are offered a rebuild: rebuilt,
    // the work goes on with every row and the store is whole; left as they are, or with a damaged
    // page, the store refuses everything from then on and the file stays as it is.
    void damageMetInUseIsCheckedOnce_data() {
        QTest::addColumn<bool>("pageDamage");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("indexes, rebuilt") << false << true;
        QTest::newRow("indexes, left as they are") << false << false;
        QTest::newRow("a page") << true << false;
    }

    void damageMetInUseIsCheckedOnce() {
        QFETCH(bool, pageDamage);
        QFETCH(bool, rebuild);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);

        AppDatabase db(DatabaseConnection::atPath(path));
        db.offerIndexRebuild();
        QVERIFY(!openingChecks(db));
        QSignalSpy checks(&db, &AppDatabase::integrityCheckStarted);
        QSignalSpy asked(&db, &AppDatabase::damagedIndexesFound);
        QSignalSpy rebuilt(&db, &AppDatabase::indexRebuildFinished);
        QSignalSpy unusable(&db, &AppDatabase::becameUnusable);
        connect(&db, &AppDatabase::damagedIndexesFound, &db,
                [&db, rebuild] { db.answerIndexRebuild(rebuild); });
        // Damaged under the open store: the notes were not read yet.
        if (pageDamage)
            damageNotesTable(path);
        else
            leaveStaleEntriesInServerIdIndex(path, 3);
        const QByteArray damaged = fileHash(path);
        try {
            if (pageDamage)
                run(db.select(Query<Note>()));
            else
                run(db.getByServerId<Note>(QStringLiteral("srv_n1")));
            QFAIL("damage went unnoticed");
        } catch (const StoreUnusableError& e) {
            QCOMPARE(e.kind(), StoreUnusableError::Kind::Unreadable);
        }
        // The operations that follow wait for the check (and the question), then go on or fail.
        for (int pass = 0; pass < 4; ++pass) {
            try {
                QCOMPARE(run(db.select(Query<Note>())).size(), kNotes - 3);
                QVERIFY(rebuild);
            } catch (const StoreUnusableError&) {
                QVERIFY(!rebuild);
            }
        }
        QCOMPARE(checks.count(), 1);
        QCOMPARE(asked.count(), pageDamage ? 0 : 1);
        if (rebuild) {
            QCOMPARE(rebuilt.count(), 1);
            QCOMPARE(rebuilt.first().first().toBool(), true);
            // The lookup that failed finds what the table holds: nothing.
            QVERIFY(!run(db.getByServerId<Note>(QStringLiteral("srv_n1"))));
            run(db.insertRow(note(QStringLiteral("after"))));
            QVERIFY(db.finishPendingWork());
            QCOMPARE(unusable.count(), 0);
            SqliteConnection raw(path);
            QCOMPARE(raw.queryOnce(QStringLiteral("PRAGMA integrity_check")).at(0).at(0).toText(),
                     QStringLiteral("ok"));
            return;
        }
        QTRY_COMPARE(unusable.count(), 1);
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(fileHash(path), damaged);
    }

    void aFileReplacedWithTheSameSizeAndTimeIsChecked() {
#ifndef Q_OS_UNIX
        QSKIP("Files are told apart by their inode on Unix only");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        const struct timespec closedAt = modifiedNs(path);
        // A copy put in the file's place, with the same bytes and time (a restore from a backup).
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        QVERIFY(QFile::copy(path, copy));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(copy, path));
        setModifiedNs(path, closedAt);

        AppDatabase db(DatabaseConnection::atPath(path));
        QVERIFY(openingChecks(db));
        QCOMPARE(run(db.select(Query<Note>())).size(), kNotes);
#endif
    }

    void damageMetInUseMakesTheStoreUnusableAndNothingMoreIsWritten() {
#ifndef Q_OS_UNIX
        QSKIP("Needs the file's time set back");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.db"));
        fillAndClose(path);
        const struct timespec closedAt = modifiedNs(path);
        // Damage that the size and the time do not show, so the opening trusts the file.
        damageNotesTable(path);
        setModifiedNs(path, closedAt);
        QVERIFY(StoreSessionRecord::closedCleanlyAndUnchanged(path));
        const QByteArray damaged = fileHash(path);

        {
            AppDatabase db(DatabaseConnection::atPath(path));
            QSignalSpy unusable(&db, &AppDatabase::becameUnusable);
            QVERIFY(!openingChecks(db));
            QString message;
            try {
                run(db.select(Query<Note>()));
                QFAIL("a damaged table was read");
            } catch (const StoreUnusableError& e) {
                QCOMPARE(e.kind(), StoreUnusableError::Kind::Unreadable);
                message = e.message();
            }
            QVERIFY2(message.startsWith(QStringLiteral("The local data file %1 cannot be used").arg(path)),
                     qPrintable(message));
            // Every later operation fails the same way, writes included.
            WorkspacesCompanion ws =
                WorkspacesCompanion::insert(QStringLiteral("ws_new"), QStringLiteral("New"),
                                            QStringLiteral("home"), QStringLiteral("#5B4EE8"));
            QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(db.insertRow(ws)));
            QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(db.getWorkspaces()));
            QTRY_COMPARE(unusable.count(), 1);
            QVERIFY(db.unusableError());
            QCOMPARE(db.unusableError()->message(), message);
        }
        QCOMPARE(fileHash(path), damaged);
        // Not a clean close: the next start reads the file through and refuses it.
        QVERIFY(!StoreSessionRecord::closedCleanlyAndUnchanged(path));
        AppDatabase again(DatabaseConnection::atPath(path));
        QVERIFY(openingChecks(again));
        QVERIFY_THROWS_EXCEPTION(StoreUnusableError, run(again.getWorkspaces()));
#endif
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    StoreSessionCheckTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_session_check.moc"
