#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_session_record.h"
#include "support/app_process.h"
#include "support/sanitizers.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <memory>

// The built application ends as its close button ends it when the system asks (a desktop
// session logging out, Ctrl+C, the terminal closing): the store is closed cleanly, so the next
// start does not read it through. Closed during that full check, it ends at once and writes
// nothing, and the next start checks again.
namespace {
constexpr int kWaitMs = 30'000;

bool hasStoreThread(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "tolvane-store")
            return true;
    }
    return false;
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
        QTRY_VERIFY_WITH_TIMEOUT(hasStoreThread(app->processId()), kWaitMs);
        QTest::qWait(200);
        QVERIFY2(app->state() == QProcess::Running, log(home, QStringLiteral("app.log")).constData());

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
        QVERIFY(app->waitForFinished(kWaitMs));
        const qint64 endedMs = ending.elapsed();
        const QByteArray output = log(home, QStringLiteral("app.log"));
        qInfo("The application ended %lld ms after the signal, %lld MB store", endedMs,
              QFileInfo(path).size() >> 20);
        QVERIFY2(output.contains("The store's check was stopped"), output.constData());
        // The instrumented application (scripts/test-sanitized) does all of it several times slower.
        QVERIFY2(endedMs < TestSupport::timeBound(1000),
                 qPrintable(QStringLiteral("ended after %1 ms").arg(endedMs)));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);
        // Nothing was written, and nothing says the file may be trusted.
        QCOMPARE(fileHash(path), before);
        QVERIFY(!StoreSessionRecord::closedCleanlyAndUnchanged(path));
    }
};

TOLVANE_TEST_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
