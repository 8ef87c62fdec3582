#pragma once

// The sync client of the benchmarks that measure its memory. The fake server runs as a child
// process (the same program, started with arguments of its own), so that the peak memory read
// from the system (VmHWM) is the client's alone.
#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/session/account_client.h"
#include "core/sync/sync_manager.h"
#include "support/fake_secret_protector.h"
#include "support/fake_server.h"
#include "support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <qcorotask.h>

namespace MeasuredClient {

template <typename T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// In the server child: prints the client configuration and the user's id, a line each, for
// Server::start to read.
inline void announce(FakeServer& server, const QString& userId) {
    std::printf("%s\n", QJsonDocument(server.apiConfig()).toJson(QJsonDocument::Compact).constData());
    std::printf("%s\n", qPrintable(userId));
    std::fflush(stdout);
}

// The server child, which announces itself and serves until it is ended.
struct Server {
    QProcess process;
    QJsonObject config;
    QString userId;

    bool start(const QString& program, const QStringList& arguments) {
        process.start(program, arguments);
        if (!process.waitForStarted() || !process.waitForReadyRead(600'000)) {
            std::fprintf(stderr, "the server did not start\n");
            return false;
        }
        while (!process.canReadLine() || process.peek(1 << 20).count('\n') < 2)
            process.waitForReadyRead(60'000);
        config = QJsonDocument::fromJson(process.readLine()).object();
        userId = QString::fromUtf8(process.readLine()).trimmed();
        return true;
    }
    ~Server() {
        process.kill();
        process.waitForFinished();
    }
};

// The server's user "bench" signed in on a store, the engine waiting for the signed-in state.
struct Client {
    AppDatabase db;
    ApiManager api;
    StateHolder<AuthState> auth;
    SyncEnabledHolder enabled{true};
    std::unique_ptr<SyncManager> engine;

    Client(const QString& folder, const QJsonObject& config, NoteHtmlConverter toHtml = {})
        : db(DatabaseConnection::atPath(QDir(folder).filePath(QStringLiteral("db.db"))))
        , api(apiOptions(folder, config)) {
        wait(api.ready());
        wait(AccountClient(api).login(QStringLiteral("bench"), QStringLiteral("bench-pw")));
        SyncManager::Options s;
        s.db = &db;
        s.api = &api;
        s.auth = &auth;
        s.enabled = &enabled;
        s.toHtml = std::move(toHtml);
        s.pendingDeletesFile = QDir(folder).filePath(QStringLiteral("pending.json"));
        engine = std::make_unique<SyncManager>(std::move(s));
    }

    // What the engine's first cycle took: the memory held as it began, the peak while it ran, its
    // seconds.
    struct Cycle {
        qint64 start = 0;
        qint64 peak = 0;
        double seconds = 0;
    };
    // Publishes the signed-in state, which starts the engine's first cycle, and measures that
    // cycle to its end.
    Cycle signInAndMeasure(const QString& userId) {
        Cycle cycle;
        cycle.start = ProcessMemory::status("VmRSS:");
        ProcessMemory::resetPeak();
        QElapsedTimer t;
        t.start();
        AuthState signedIn;
        signedIn.status = AuthStatus::authenticated;
        signedIn.userId = userId;
        auth.set(signedIn);
        wait(engine->waitUntilIdle());
        cycle.seconds = double(t.nsecsElapsed()) / 1e9;
        cycle.peak = ProcessMemory::status("VmHWM:");
        return cycle;
    }

private:
    static ApiManager::Options apiOptions(const QString& folder, const QJsonObject& config) {
        ApiManager::Options o;
        o.configJson = QJsonDocument(config).toJson();
        o.protector = std::make_shared<FakeSecretProtector>();
        o.tokenFile = QDir(folder).filePath(QStringLiteral("tokens.json"));
        return o;
    }
};

} // namespace MeasuredClient
