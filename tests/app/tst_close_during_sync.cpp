// The program closes at once while a long pull or push runs: the cycle stops at its next record,
// the store closes whole with nothing half-written (a pull keeps nothing, a push keeps what the
// server answered and the rest flagged), the pull's answer file goes, and the next start syncs
// it all. The answer files a killed run left go at the next start, and only those: another copy
// of the program started on the same cache folder leaves a pull under way alone.
#include "app/app_startup.h"
#include "core/database/sqlite_connection.h"
#include "core/database/store_session_record.h"
#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "support/app_process.h"
#include "support/sanitizers.h"
#include "support/sync_device.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <csignal>

namespace {
const QString kPull = QStringLiteral("sync/pull/");
const QString kPush = QStringLiteral("sync/push/");
// A close waits for nothing longer than one record; this is many times that.
constexpr qint64 kCloseBoundMs = 1500;

QStringList answerFiles() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .entryList({QStringLiteral("pull-*.json")}, QDir::Files);
}

// An answer of many notes, as large a pull as a test can afford.
QByteArray manyNotes(const QString& workspace, int count) {
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "p" + QByteArray::number(i);
        if (i > 0)
            list += ',';
        list +=
            R"({"server_id":")" + id + R"(","id":")" + id + R"(","workspace":")" + workspace.toUtf8() +
            R"(","created_at":"2024-05-10T08:30:00Z","updated_at":"2024-05-10T08:30:00Z","title":"Note )" +
            QByteArray::number(i) + R"(","note":"<p>Some words of a note</p>"})";
    }
    return R"({"records":{"notes":[)" + list + R"(]},"server_time":"2024-06-01T00:00:01.000Z"})";
}

QCoro::Task<> runInto(SyncManager* engine, std::optional<SyncOutcome>* out) {
    *out = co_await engine->syncNow();
}

QString integrity(const QString& path) {
    SqliteConnection raw(path);
    const QString result = raw.queryOnce(QStringLiteral("PRAGMA integrity_check")).first().at(0).toText();
    raw.close();
    return result;
}
} // namespace

class CloseDuringSyncTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> device;

    // The program as it runs: a start-up whose registry holds the device's store and engine, and
    // a cycle under way.
    std::unique_ptr<AppStartup> runWithCycle() {
        device->keepTokensForNextStart();
        auto startup = std::make_unique<AppStartup>();
        device->lendTo(startup->createRegistry());
        spawn(device->engine().syncNow(), QStringLiteral("test cycle"));
        return startup;
    }

    // Closes as main() does once the event loop has ended: the start-up's last work, then the
    // registry with everything in it (the server client ends its requests there).
    qint64 close(std::unique_ptr<AppStartup>& startup) {
        QElapsedTimer t;
        t.start();
        startup->finishPendingWork();
        device->api().finishWorkInFlight();
        startup.reset();
        const qint64 ms = t.elapsed();
        qInfo("The close took %lld ms", static_cast<long long>(ms));
        return ms;
    }

    void checkClosedWhole() {
        QVERIFY(StoreSessionRecord::closedCleanlyAndUnchanged(device->storePath()));
        QCOMPARE(integrity(device->storePath()), QStringLiteral("ok"));
        QVERIFY2(answerFiles().isEmpty(), qPrintable(answerFiles().join(QLatin1Char(' '))));
    }

private Q_SLOTS:
    void init() { oneHomeSignedIn(server, device, QStringLiteral("ann"), QStringLiteral("pw")); }
    void cleanup() {
        device.reset();
        server.reset();
    }

    void aCloseDuringTheApplyOfALargePullEndsAtOnceAndKeepsNothing() {
        const QString workspace = TestSupport::run(device->db().getWorkspaces()).first().serverId.value();
        const std::optional<QString> cursor = TestSupport::run(device->db().getLastSyncedAt());
        const int count = TestSupport::heavyTrialCount(60'000, 20'000);
        const QByteArray answer = manyNotes(workspace, count);
        server->answer(QStringLiteral("POST"), kPull, 200, answer, 1);
        server->clearLog();

        auto startup = runWithCycle();
        AppDatabase* db = &device->db();
        // The answer has arrived whole and is being applied.
        QTRY_VERIFY_WITH_TIMEOUT(
            server->count(QStringLiteral("POST"), kPull) == 1 && db->operationsInFlight() > 0, 60'000);
        QVERIFY(!answerFiles().isEmpty());
        QVERIFY(close(startup) < TestSupport::timeBound(kCloseBoundMs));
        checkClosedWhole();

        device->startAgainAfterLoan();
        QCOMPARE(device->scalar(QStringLiteral("SELECT COUNT(*) FROM notes")), 0);
        QCOMPARE(TestSupport::run(device->db().getLastSyncedAt()), cursor);
        // All or nothing: the next pull brings it all again.
        server->answer(QStringLiteral("POST"), kPull, 200, answer, 1);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(device->scalar(QStringLiteral("SELECT COUNT(*) FROM notes")), count);
        QVERIFY(answerFiles().isEmpty());
    }

    // Turning many long rich-text notes into HTML takes a while: the close does not wait for it.
    void aCloseDuringALongPushEndsAtOnceAndLeavesTheRestFlagged() {
        const QString workspace = TestSupport::run(device->db().getWorkspaces()).first().id;
        // Long enough that the push takes several requests.
        const QString text(20'000, QLatin1Char('x'));
        const QString delta = QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(text);
        const int count = 400;
        for (int i = 0; i < count; ++i)
            device->exec(QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, "
                                        "created_at) VALUES (?, ?, ?, ?, ?, 1)"),
                         {SqlValue(QStringLiteral("n%1").arg(i)), SqlValue(workspace),
                          SqlValue(QStringLiteral("Note %1").arg(i)), SqlValue(text), SqlValue(delta)});
        device->converterDelayMs = 20;

        auto startup = runWithCycle();
        // The server has taken a first request, and the next one is being made.
        QTRY_VERIFY_WITH_TIMEOUT(server->sync().count(QStringLiteral("notes")) > 0 &&
                                     device->convertedCount() > server->sync().count(QStringLiteral("notes")),
                                 60'000);
        QVERIFY(close(startup) < TestSupport::timeBound(kCloseBoundMs));
        checkClosedWhole();

        device->converterDelayMs = 0;
        device->startAgainAfterLoan();
        // What the server took is marked so, the rest is still to be sent.
        const qsizetype taken = server->sync().count(QStringLiteral("notes"));
        QVERIFY(taken < count);
        QCOMPARE(
            device->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE needs_push = 0 AND server_id IS "
                                          "NOT NULL")),
            taken);
        QCOMPARE(device->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE needs_push = 1")),
                 count - taken);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->sync().count(QStringLiteral("notes")), count);
        QCOMPARE(device->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE needs_push = 1")), 0);
    }

    void anotherCopyLeavesAPullUnderWayAlone_data() {
        QTest::addColumn<bool>("folderFirst");
        QTest::newRow("the cache folder was there before this copy started") << true;
        QTest::newRow("this copy made the cache folder") << false;
    }

    // Two copies of the program whose homes share one cache folder: the one started second
    // removes what a killed run left there, and never the answer of the first one's pull under
    // way, whichever of them made the folder. That pull then takes its answer.
    void anotherCopyLeavesAPullUnderWayAlone() {
        QFETCH(bool, folderFirst);
        if (!QFile::exists(AppProcess::binary()))
            QSKIP("The application binary is not built");
        TestHome home;
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        const QString oldName = QCoreApplication::applicationName();
        const QString oldOrganization = QCoreApplication::organizationName();
        const auto restore = qScopeGuard([&] {
            device.reset();
            if (oldCache.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", oldCache);
            QCoreApplication::setApplicationName(oldName);
            QCoreApplication::setOrganizationName(oldOrganization);
        });
        // This process's cache folder is the program's in that home.
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
        QCoreApplication::setOrganizationName(QString());
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QCOMPARE(cache.path(), home.path() + QStringLiteral("/.cache/Tolvane"));
        if (folderFirst)
            QVERIFY(cache.mkpath(QStringLiteral(".")));
        device.reset();
        oneHomeSignedIn(server, device, QStringLiteral("ann"), QStringLiteral("pw"));

        server->hold(QStringLiteral("POST"), kPull, 1);
        std::optional<SyncOutcome> outcome;
        spawn(runInto(&device->engine(), &outcome), QStringLiteral("test cycle"));
        QTRY_COMPARE_WITH_TIMEOUT(server->heldCount(), 1, 30'000);
        const QStringList live = answerFiles();
        QCOMPARE(live.size(), 1);
        // What a killed run left.
        const QString left = QStringLiteral("pull-dead00.json");
        {
            QFile file(cache.filePath(left));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"records\":");
        }

        auto app = AppProcess::start(home, QStringLiteral("app.log"));
        QVERIFY(app->waitForStarted(30'000));
        QTRY_VERIFY_WITH_TIMEOUT(!cache.exists(left), 30'000);
        QCOMPARE(answerFiles(), live);
        QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
        QVERIFY(app->waitForFinished(30'000));

        QVERIFY(server->releaseHeld());
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30'000);
        QCOMPARE(outcome->kind, SyncOutcome::Kind::Done);
        QVERIFY2(answerFiles().isEmpty(), qPrintable(answerFiles().join(QLatin1Char(' '))));
    }

    // A killed run leaves its answer behind; the next start removes it, and only it.
    void theAnswersOfAKilledRunGoAtTheNextStart() {
        if (!QFile::exists(AppProcess::binary()))
            QSKIP("The application binary is not built");
        TestHome home;
        const QDir cache(home.path() + QStringLiteral("/.cache/Tolvane"));
        QVERIFY(cache.mkpath(QStringLiteral(".")));
        const QStringList left{QStringLiteral("pull-a1B2c3.json"), QStringLiteral("pull-ZZZZZZ.json")};
        const QStringList others{QStringLiteral("pull-notes.txt"), QStringLiteral("pull-a1B2c3.json.bak"),
                                 QStringLiteral("mine.json")};
        for (const QString& name : left + others) {
            QFile file(cache.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"records\":");
        }
        auto app = AppProcess::start(home, QStringLiteral("app.log"));
        QVERIFY(app->waitForStarted(30'000));
        QTRY_VERIFY_WITH_TIMEOUT(!cache.exists(left.first()) && !cache.exists(left.last()), 30'000);
        for (const QString& name : others)
            QVERIFY2(cache.exists(name), qPrintable(name));
        QCOMPARE(::kill(pid_t(app->processId()), SIGTERM), 0);
        QVERIFY(app->waitForFinished(30'000));
    }
};

TOLVANE_TEST_MAIN(CloseDuringSyncTest)
#include "tst_close_during_sync.moc"
