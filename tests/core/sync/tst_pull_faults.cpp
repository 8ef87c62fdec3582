// A pull is all or nothing at any size, with the real engine, store and fake server: a disk that
// fills in the middle of it keeps nothing of it and the next cycle brings everything, an answer
// larger than memory would hold is read a record at a time, every failure is told by its cause,
// an answer whose file is removed while it arrives is taken all the same, and copies made by a
// cycle that was killed are told at the next start.
#include "core/sync/pull_applier.h"
#include "core/sync/sync_status_text.h"
#include "support/disk_faults.h"
#include "support/filling_disk.h"
#include "support/process_memory.h"
#include "support/sanitizers.h"
#include "support/sync_device.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");
const QString kPull = QStringLiteral("sync/pull/");
const QString kPush = QStringLiteral("sync/push/");

// A note's HTML body of about `bytes` bytes, different for each note.
QString body(int n, int bytes) {
    QString text = QStringLiteral("<p>Note %1 ").arg(n);
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    while (text.size() < bytes)
        text += words;
    return text + QStringLiteral("</p>");
}

QCoro::Task<> runInto(SyncManager* engine, std::optional<SyncOutcome>* out) {
    *out = co_await engine->syncNow();
}
} // namespace

class PullFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;

    // Puts `count` notes of about `bytes` bytes each on the server, in the user's workspace.
    void seedNotes(SyncDevice& device, int count, int bytes) {
        const QString workspace =
            TestSupport::run(device.db().customSelect(QStringLiteral("SELECT server_id FROM workspaces")))
                .first()
                .at(0)
                .toText();
        const QString owner = server->user(kUser)->id;
        for (int i = 0; i < count; ++i)
            server->sync().seed(QStringLiteral("notes"), owner, QStringLiteral("big%1").arg(i),
                                QJsonObject{{"workspace", workspace},
                                            {"user_id", owner},
                                            {"title", QStringLiteral("Big %1").arg(i)},
                                            {"note", body(i, bytes)},
                                            {"paper_color", "#FFFFFF"}});
    }

    qint64 notes(SyncDevice& d) { return d.scalar(QStringLiteral("SELECT COUNT(*) FROM notes")); }
    std::optional<QString> cursor(SyncDevice& d) { return TestSupport::run(d.db().getLastSyncedAt()); }

private Q_SLOTS:
    void cleanup() {
        a.reset();
        b.reset();
        server.reset();
    }

    // Read straight from a file of 100 MB, the pull holds one record at a time: its peak memory
    // stays far below the answer's size.
    void aPullReadsAnAnswerOfAnySizeARecordAtATime() {
        TestStore store;
        QTemporaryFile answer;
        QVERIFY(answer.open());
        const int count = 500;
        answer.write(
            R"({"server_time":"2024-06-01T00:00:01Z","records":{"workspaces":[{"server_id":"w","id":"w",)"
            R"("created_at":"2024-06-01T00:00:00Z","updated_at":"2024-06-01T00:00:00Z"}],"notes":[)");
        for (int i = 0; i < count; ++i) {
            QJsonObject note{{"server_id", QStringLiteral("n%1").arg(i)},
                             {"id", QStringLiteral("n%1").arg(i)},
                             {"workspace", "w"},
                             {"title", QStringLiteral("Big %1").arg(i)},
                             {"note", body(i, 200 * 1024)},
                             {"created_at", "2024-06-01T00:00:00Z"},
                             {"updated_at", "2024-06-01T00:00:00Z"}};
            answer.write((i ? "," : "") + QJsonDocument(note).toJson(QJsonDocument::Compact));
        }
        answer.write("]}}");
        QVERIFY(answer.flush());
        QVERIFY(answer.size() > 100 * 1000 * 1000);
        answer.seek(0);

        ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::status("VmHWM:");
        PullContext context;
        std::function<PullReport(Transaction&)> job = [&](Transaction& tx) {
            return PullApplier::apply(tx, answer, context);
        };
        const PullReport report = TestSupport::run(store.db().inTransaction<PullReport>(std::move(job)));
        const qint64 grown = ProcessMemory::status("VmHWM:") - before;
        QCOMPARE(report.written, count + 1);
        QCOMPARE(TestSupport::run(store.db().customSelect(QStringLiteral("SELECT COUNT(*) FROM notes")))
                     .first()
                     .at(0)
                     .toInteger(),
                 qint64(count));
        qInfo("Peak memory of a pull of %lld MB: %lld MB above the start", answer.size() / 1000000,
              grown / 1000000);
        // Under AddressSanitizer freed memory waits in its quarantine, so the peak there counts
        // everything the pull ever allocated, not what it held at once.
        if (!TestSupport::kSanitized)
            QVERIFY2(grown < 40 * 1000 * 1000, qPrintable(QString::number(grown)));
    }

    // An ordinary account with pictures in its notes: 350 notes of 200 KB (a 70 MB answer).
    void anAccountLargerThanAnyAnswerHeldInMemoryPulls() {
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        seedNotes(*a, 350, 200 * 1024);
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notes(*b), qint64(350));
    }

    // The disk fills in the middle of a pull (and another program frees some space a moment
    // later): nothing of the pull stays, the cursor stays, the user reads that the disk is full,
    // and the next cycle brings everything.
    void aPullOnADiskThatFillsKeepsNothingAndTheNextCycleBringsEverything_data() {
        QTest::addColumn<int>("refusals");
        QTest::newRow("full for a moment") << 2;
        QTest::newRow("full until freed") << -1;
    }
    void aPullOnADiskThatFillsKeepsNothingAndTheNextCycleBringsEverything() {
        QFETCH(int, refusals);
        server = std::make_unique<FakeServer>();
        server->addUser(kUser, kUser + QStringLiteral("@example.test"), kPassword);
        FillingDisk disk;
        a = std::make_unique<SyncDevice>(*server);
        a->signIn(kUser, kPassword);
        seedNotes(*a, 250, 100 * 1024);
        const std::optional<QString> before = cursor(*a);

        disk.fillAfter(4 * 1024 * 1024, refusals);
        const SyncOutcome failed = a->sync();
        QCOMPARE(failed.kind, SyncOutcome::Kind::Failed);
        QVERIFY(disk.refusedWrites() > 0);
        QCOMPARE(a->engine().syncState().failure, SyncFailureKind::storeFull);
        QCOMPARE(SyncStatusText::reason(a->engine().syncState()), QStringLiteral("The disk is full."));
        disk.free();
        QCOMPARE(notes(*a), qint64(0));
        QCOMPARE(cursor(*a), before);

        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notes(*a), qint64(250));
    }

    // Each failure of a pull is told by its cause: the server was reached when its answer stopped
    // before its end or came too slowly (cut at the limit of a request), it did not answer in time
    // when it fell silent before its answer or inside it, and an answer the cache folder has no
    // room for is a full disk. Nothing of the pull stays.
    void aFailedPullIsToldByItsCause_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<SyncFailureKind>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut off") << QStringLiteral("cut off") << SyncFailureKind::cutOff
                                 << QStringLiteral("The server's answer was cut off before its end.");
        QTest::newRow("too slow") << QStringLiteral("too slow") << SyncFailureKind::tooSlow
                                  << QStringLiteral(
                                         "The server answered too slowly, so the sync was stopped.");
        QTest::newRow("cache full") << QStringLiteral("cache full") << SyncFailureKind::storeFull
                                    << QStringLiteral("The disk is full.");
        QTest::newRow("silent before its answer")
            << QStringLiteral("silent before") << SyncFailureKind::noAnswer
            << QStringLiteral("The server did not answer in time.");
        QTest::newRow("silent after its headers")
            << QStringLiteral("silent after") << SyncFailureKind::noAnswer
            << QStringLiteral("The server did not answer in time.");
    }
    void aFailedPullIsToldByItsCause() {
        QFETCH(QString, fault);
        QFETCH(SyncFailureKind, failure);
        QFETCH(QString, reason);
#ifndef Q_OS_LINUX
        if (fault == QLatin1String("cache full"))
            QSKIP("The file-size limit exists on Linux only");
#endif
        server = std::make_unique<FakeServer>();
        server->addUser(kUser, kUser + QStringLiteral("@example.test"), kPassword);
        a = std::make_unique<SyncDevice>(*server);
        a->signIn(kUser, kPassword);
        const std::optional<QString> before = cursor(*a);
        std::unique_ptr<FileSizeLimit> full;
        if (fault == QLatin1String("cut off")) {
            server->stream(QStringLiteral("POST"), kPull, FakeServer::headAnnouncing(5000),
                           {QByteArray(R"({"server_time":"2024-06-01T00:00:01Z","records":{"notes":[)")}, 10,
                           true);
        } else if (fault == QLatin1String("silent before")) {
            a->api().setTimeouts(ApiManager::kDefaultTimeoutMs, 400);
            server->hold(QStringLiteral("POST"), kPull, 1);
        } else if (fault == QLatin1String("silent after")) {
            // The headers and a first piece, then nothing, the connection kept open.
            a->api().setTimeouts(ApiManager::kDefaultTimeoutMs, 400);
            server->stream(QStringLiteral("POST"), kPull, FakeServer::headAnnouncing(5000),
                           {QByteArray(R"({"server_time":"2024-06-01T00:00:01Z","records":{"notes":[)")}, 10,
                           false);
        } else if (fault == QLatin1String("too slow")) {
            // A byte now and then: the transfer never falls silent, the request takes too long.
            a->api().setOverallLimits(ApiManager::kDefaultOverallMs, 500);
            server->stream(QStringLiteral("POST"), kPull, FakeServer::headAnnouncing(64),
                           QList<QByteArray>(64, QByteArray(" ")), 50, true);
        } else {
            // The answer is larger than any file may grow now; the store's files are not.
            qint64 largest = 0;
            for (const QString& suffix : {QString(), QStringLiteral("-wal")})
                largest = qMax(largest, QFileInfo(a->storePath() + suffix).size());
            const qint64 limit = largest + 512 * 1024;
            constexpr int kNoteBytes = 100 * 1024;
            seedNotes(*a, int(limit / kNoteBytes) + 5, kNoteBytes);
            full = std::make_unique<FileSizeLimit>(limit);
        }
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Failed);
        full.reset();
        QCOMPARE(a->engine().syncState().failure, failure);
        QCOMPARE(SyncStatusText::reason(a->engine().syncState()), reason);
        QCOMPARE(notes(*a), qint64(0));
        QCOMPARE(cursor(*a), before);
    }

    // Another program clears the cache folder while the answer arrives (a cleaner, another copy of
    // the program): what arrived is read all the same, and nothing is told as an answer that
    // cannot be read.
    void anAnswerWhoseFileGoesWhileItArrivesIsTaken() {
        server = std::make_unique<FakeServer>();
        server->addUser(kUser, kUser + QStringLiteral("@example.test"), kPassword);
        a = std::make_unique<SyncDevice>(*server);
        a->signIn(kUser, kPassword);
        seedNotes(*a, 3, 200);
        connect(server.get(), &FakeServer::requestReceived, this, [&](const RecordedRequest& r) {
            if (r.path != kPull)
                return;
            const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
            for (const QString& name : cache.entryList({QStringLiteral("pull-*")}, QDir::Files))
                QVERIFY(QFile::remove(cache.filePath(name)));
        });
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        disconnect(server.get(), &FakeServer::requestReceived, this, nullptr);
        QCOMPARE(a->engine().syncState().failure, SyncFailureKind::none);
        QCOMPARE(notes(*a), qint64(3));
    }

    // A cycle that kept another device's version as a copy is killed before it ends: the copy is
    // told at the next start.
    void copiesOfAKilledSyncAreToldAtTheNextStart() {
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const QString ws = TestSupport::run(a->db().customSelect(QStringLiteral("SELECT id FROM workspaces")))
                               .first()
                               .at(0)
                               .toText();
        a->exec(QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                               "VALUES ('n1', ?, 'Plan', 'one', '', 1)"),
                {SqlValue(ws)});
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        b->exec(QStringLiteral("UPDATE notes SET content = 'from B', needs_push = 1 WHERE id = 'n1'"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        a->exec(QStringLiteral("UPDATE notes SET content = 'from A', needs_push = 1 WHERE id = 'n1'"));

        // The pull before the push keeps B's version as a copy; the push never gets its answer.
        server->hold(QStringLiteral("POST"), kPush, 1);
        std::optional<SyncOutcome> never;
        runInto(&a->engine(), &never);
        QTRY_COMPARE(server->heldCount(), 1);
        QCOMPARE(
            a->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE title LIKE '%(from another device)'")),
            qint64(1));
        a->crashAndStart();

        const QList<SyncRecordName> copies = a->engine().syncState().copies;
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().title, QStringLiteral("Plan (from another device)"));
        QVERIFY(a->engine().syncState().copiedFrom.contains(QStringLiteral("notes/n1")));
        // Told once: the next cycle has nothing more to tell.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(a->engine().syncState().copies.isEmpty());
    }
};

TOLVANE_TEST_MAIN(PullFaultsTest)
#include "tst_pull_faults.moc"
