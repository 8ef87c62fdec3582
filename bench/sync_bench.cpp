// Sync of many rows against the fake server on loopback, in one run: 10,000 flagged rows pushed
// from one store and the same 10,000 pulled into a fresh store, as records per second each way,
// with the longest time the UI thread was blocked meanwhile. The baseline is the bare transfer
// of the same request and answer bodies (no store, no encoding), measured in the same run.
#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/session/account_client.h"
#include "core/sync/sync_manager.h"
#include "support/fake_secret_protector.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <qcorotask.h>

namespace {
constexpr int kRecords = 10'000;

template <typename T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Measures the longest gap between ticks of a 2 ms timer on the UI thread, and the longest time
// the UI thread itself spent working inside one gap (its own CPU time): on a busy machine the
// first also counts the time the thread waited for a core.
class BlockMeter {
public:
    BlockMeter() {
        _timer.setInterval(2);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            const qint64 cpu = threadCpuMs();
            _longest = qMax(_longest, now - _last);
            _longestWork = qMax(_longestWork, cpu - _lastCpu);
            _last = now;
            _lastCpu = cpu;
        });
    }
    void start() {
        _longest = 0;
        _longestWork = 0;
        _clock.start();
        _last = 0;
        _lastCpu = threadCpuMs();
        _timer.start();
    }
    qint64 stop() {
        _timer.stop();
        return _longest;
    }
    qint64 longestWork() const { return _longestWork; }

private:
    static qint64 threadCpuMs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _lastCpu = 0;
    qint64 _longest = 0;
    qint64 _longestWork = 0;
};

struct Device {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<ApiManager> api;
    StateHolder<AuthState> auth;
    SyncEnabledHolder enabled{false};
    std::unique_ptr<SyncManager> engine;

    Device(const QJsonObject& config, const QString& userId) {
        db = std::make_unique<AppDatabase>(DatabaseConnection::atPath(dir.filePath(QStringLiteral("db.db"))));
        ApiManager::Options o;
        o.configJson = QJsonDocument(config).toJson();
        o.protector = std::make_shared<FakeSecretProtector>();
        o.tokenFile = dir.filePath(QStringLiteral("tokens.json"));
        api = std::make_unique<ApiManager>(std::move(o));
        wait(api->ready());
        wait(AccountClient(*api).login(QStringLiteral("bench"), QStringLiteral("bench-pw")));
        wait(db->clearAllData());
        SyncManager::Options s;
        s.db = db.get();
        s.api = api.get();
        s.auth = &auth;
        s.enabled = &enabled;
        s.toHtml = [](const QString& delta) {
            return QStringLiteral("<p>") + delta + QStringLiteral("</p>");
        };
        s.pendingDeletesFile = dir.filePath(QStringLiteral("pending.json"));
        engine = std::make_unique<SyncManager>(std::move(s));
        AuthState signedIn;
        signedIn.status = AuthStatus::authenticated;
        signedIn.userId = userId;
        // Sync is off while signing in, so the measured cycle is the first one.
        auth.set(signedIn);
        wait(engine->waitUntilIdle());
        enabled.set(true);
    }
};

QCoro::Task<> fill(AppDatabase* db) {
    co_await db->customStatement(QStringLiteral(
        "INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('ws', 'Bench', 'i', '#000', 1)"));
    co_await db->batch([](Batch& b) {
        for (int i = 0; i < kRecords; ++i) {
            const QString id = QString::number(i);
            if (i % 10 < 4) {
                b.customStatement(
                    QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, "
                                   "created_at, updated_at) VALUES (?, 'ws', ?, ?, ?, 1, 2)"),
                    {SqlValue(QStringLiteral("n") + id), SqlValue(QStringLiteral("Note ") + id),
                     SqlValue(QStringLiteral("Some text of a note, long enough to look like one ") + id),
                     SqlValue(QStringLiteral("[{\"insert\":\"Some text of a note %1\\n\"}]").arg(i))});
            } else if (i % 10 < 7) {
                b.customStatement(
                    QStringLiteral("INSERT INTO timings (id, workspace_id, date, title, start_slot, "
                                   "end_slot, created_at) VALUES (?, 'ws', '2024-05-10', ?, 4, 8, 1)"),
                    {SqlValue(QStringLiteral("t") + id), SqlValue(QStringLiteral("Timing ") + id)});
            } else {
                b.customStatement(
                    QStringLiteral("INSERT INTO events (id, workspace_id, title, date, recurrence) "
                                   "VALUES (?, 'ws', ?, 1715329800, 'none')"),
                    {SqlValue(QStringLiteral("e") + id), SqlValue(QStringLiteral("Event ") + id)});
            }
        }
    });
}

struct Run {
    double seconds = 0;
    qint64 longestBlockMs = 0;
    qint64 longestWorkMs = 0; // of that, the UI thread's own work
};

Run timed(SyncManager& engine, BlockMeter& meter) {
    QElapsedTimer t;
    meter.start();
    t.start();
    const SyncOutcome outcome = wait(engine.syncNow());
    Run r{t.nsecsElapsed() / 1e9, meter.stop(), meter.longestWork()};
    if (outcome.kind != SyncOutcome::Kind::Done)
        std::fprintf(stderr, "cycle did not succeed: %s\n", qPrintable(outcome.message));
    return r;
}

// The same bodies through the same client, with nothing else: what the wire alone costs.
double baselineSeconds(ApiManager& api, const QByteArray& pushBody) {
    QElapsedTimer t;
    t.start();
    const ApiResponse push = wait(api.post(QStringLiteral("bench/echo/"), JsonBody::fromText(pushBody)));
    const ApiResponse pull = wait(api.post(
        QStringLiteral("sync/pull/"), JsonBody::fromText(QByteArray(R"({"since":"1970-01-01T00:00:00Z"})"))));
    QJsonDocument::fromJson(push.body);
    QJsonDocument::fromJson(pull.body);
    return t.nsecsElapsed() / 1e9 / 2;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The server runs on a thread of its own, as a real one would be elsewhere.
    QThread serverThread;
    serverThread.start();
    FakeServer* server = nullptr;
    QString userId;
    QObject anchor;
    anchor.moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            server = new FakeServer;
            userId =
                server
                    ->addUser(QStringLiteral("bench"), QStringLiteral("b@x.test"), QStringLiteral("bench-pw"))
                    .id;
            // An endpoint that reads the body and answers 200 with it, for the baseline.
            server->answer(QStringLiteral("POST"), QStringLiteral("bench/echo/"), 200,
                           QByteArray(R"({"results":{}})"));
        },
        Qt::BlockingQueuedConnection);
    const QJsonObject config = server->apiConfig();

    BlockMeter meter;
    Device a(config, userId);
    wait(fill(a.db.get()));
    const Run push = timed(*a.engine, meter);

    Device b(config, userId);
    const Run pull = timed(*b.engine, meter);
    const qint64 pulled =
        wait(b.db->customSelect(QStringLiteral("SELECT (SELECT COUNT(*) FROM notes) + (SELECT COUNT(*) FROM "
                                               "timings) + (SELECT COUNT(*) FROM events)")))
            .first()
            .at(0)
            .toInteger();

    // The baseline moves a body of the same size as the push.
    QByteArray body = "{\"notes\":[";
    for (int i = 0; i < kRecords; ++i)
        body +=
            (i ? "," : "") +
            QByteArray(
                R"({"local_id":"x","workspace":"s","title":"Note","note":"<p>Some text of a note, long enough</p>"})");
    body += "]}";
    const double base = baselineSeconds(*a.api, body);

    const double pushRate = kRecords / push.seconds;
    const double pullRate = pulled / pull.seconds;
    const double baseRate = kRecords / base;
    std::printf("sync push: %d records in %.2f s = %.0f records/s (ratio to bare transfer %.2f), longest UI "
                "block %lld ms (UI thread's own work %lld ms)\n",
                kRecords, push.seconds, pushRate, pushRate / baseRate,
                static_cast<long long>(push.longestBlockMs), static_cast<long long>(push.longestWorkMs));
    std::printf("sync pull: %lld records in %.2f s = %.0f records/s (ratio to bare transfer %.2f), longest "
                "UI block %lld ms (UI thread's own work %lld ms)\n",
                static_cast<long long>(pulled), pull.seconds, pullRate, pullRate / baseRate,
                static_cast<long long>(pull.longestBlockMs), static_cast<long long>(pull.longestWorkMs));
    std::printf("bare transfer baseline: %.0f records/s\n", baseRate);
    const bool ok = pushRate >= 2000 && pullRate >= 2000 && push.longestBlockMs <= 50 &&
                    pull.longestBlockMs <= 50 && pulled == kRecords;
    std::printf("targets (2,000 records/s each way, no UI block over 50 ms): %s\n", ok ? "met" : "NOT met");

    a.engine.reset();
    b.engine.reset();
    QMetaObject::invokeMethod(
        &anchor, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return ok ? 0 : 1;
}
