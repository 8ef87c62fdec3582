#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_session_record.h"
#include "support/app_process.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <memory>

// The built application ends as its close button ends it when the system asks (a desktop
// session logging out, Ctrl+C, the terminal closing): the store is closed cleanly, so the next
// start does not read it through. Closed during that full check, it ends at once and writes
// nothing, and the next start checks again.
namespace {
constexpr int kWaitMs = 30'000;

// The store's thread of the process `pid`, as /proc/<pid>/task/<tid>; empty while it has none.
QString storeThread(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "tolvane-store")
            return tasks.filePath(task);
    }
    return QString();
}

bool hasStoreThread(qint64 pid) {
    return !storeThread(pid).isEmpty();
}

// What the thread at `task` has read so far, in bytes (-1 once it is gone).
qint64 bytesRead(const QString& task) {
    QFile io(task + QStringLiteral("/io"));
    if (task.isEmpty() || !io.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine()) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

QByteArray log(const TestHome& home, const QString& name) {
    QFile file(QDir(home.path()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A store large enough that reading it through takes seconds, left as an unclean end leaves it.
void writeLargeStore(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        AppDatabase db(DatabaseConnection::atPath(path));
        QVERIFY(db.finishPendingWork());
        TestSupport::run(db.getWorkspaces());
    }
    SqliteConnection raw(path);
    raw.runOnce(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, server_id) "
        "SELECT 'note' || i, 'ws' || (i % 7), 'Note ' || i, hex(randomblob(200)), '[]', i, 'srv' || i FROM "
        "n"));
    raw.close();
    QFile::remove(StoreSessionRecord::pathFor(path));
}
} // namespace

class QuitSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!QFile::exists(AppProcess::binary()))
            QSKIP("The application binary is not built");
    }

    void signalClosesTheStoreCleanly_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalClosesTheStoreCleanly() {
        QFETCH(int, signal);
        TestHome home;
        const QString path = AppProcess::storePath(home);
        auto app = AppProcess::start(home, QStringLiteral("app.log"));
        QVERIFY(app->waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path) && hasStoreThread(app->processId()), kWaitMs);
        // Past its start-up, with the store open.
        QTest::qWait(1500);
        QVERIFY(!StoreSessionRecord::closedCleanlyAndUnchanged(path));

        QCOMPARE(::kill(pid_t(app->processId()), signal), 0);
        QVERIFY(app->waitForFinished(kWaitMs));
        QVERIFY2(app->exitStatus() == QProcess::NormalExit, log(home, QStringLiteral("app.log")).constData());
        QCOMPARE(app->exitCode(), 0);
        QVERIFY2(StoreSessionRecord::closedCleanlyAndUnchanged(path),
                 log(home, QStringLiteral("app.log")).constData());
    }

    void closingDuringTheFullCheckEndsAtOnceAndChecksAgain() {
        TestHome home;
        const QString path = AppProcess::storePath(home);
        writeLargeStore(path);
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = fileHash(path);

        auto app = AppProcess::start(home, QStringLiteral("app.log"));
        QVERIFY(app->waitForStarted(kWaitMs));
        QString task;
        QTRY_VERIFY_WITH_TIMEOUT(!(task = storeThread(app->processId())).isEmpty(), kWaitMs);
        // The check reads the whole file (twice); a few megabytes read say it is under way,
        // however slowly a loaded machine gets there.
        QTRY_VERIFY_WITH_TIMEOUT(bytesRead(task) > (4 << 20) || app->state() != QProcess::Running, kWaitMs);
        QVERIFY2(app->state() == QProcess::Running, log(home, QStringLiteral("app.log")).constData());

        // What the check reads, counted rather than timed: stopped by the signal, it never gets
        // through the file twice (once to walk its trees, once more to look the rows up in the
        // indexes), however long a loaded machine takes to act on the signal; waited for, it does.
        QElapsedTimer ending;
        ending.start();
        const qint64 readAtSignal = bytesRead(task);
        QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
        qint64 readAtEnd = readAtSignal;
        while (!app->waitForFinished(5) && ending.elapsed() < kWaitMs)
            readAtEnd = std::max(readAtEnd, bytesRead(task));
        QCOMPARE(app->state(), QProcess::NotRunning);
        const QByteArray output = log(home, QStringLiteral("app.log"));
        const qint64 storeBytes = QFileInfo(path).size();
        qInfo("The application ended %lld ms after the signal; its check read %lld MB, %lld MB of them after "
              "it, of its %lld MB store",
              ending.elapsed(), readAtEnd >> 20, (readAtEnd - readAtSignal) >> 20, storeBytes >> 20);
        QVERIFY2(output.contains("The store's check was stopped"), output.constData());
        QVERIFY2(
            readAtEnd < 2 * storeBytes * 3 / 4,
            qPrintable(
                QStringLiteral("%1 MB read of a %2 MB store").arg(readAtEnd >> 20).arg(storeBytes >> 20)));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);
        // Nothing was written, and nothing says the file may be trusted.
        QCOMPARE(fileHash(path), before);
        QVERIFY(!StoreSessionRecord::closedCleanlyAndUnchanged(path));
    }
};

TOLVANE_TEST_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
