// The pull of one large account into a fresh store: notes of 200 KB each (pictures in their
// text), totalling 20 MB and 200 MB by default (or the sizes given in MB on the command line).
// The server runs as a child process (this program with --serve), so that the peak memory
// measured (VmHWM of this process) is the client's alone: the answer is read a record at a time
// and must not need memory in proportion to its size.
#include "core/database/app_database.h"
#include "core/managers/api_manager.h"
#include "core/session/account_client.h"
#include "core/sync/sync_manager.h"
#include "support/fake_secret_protector.h"
#include "support/fake_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <qcorotask.h>

namespace {
constexpr int kNoteBytes = 200 * 1024;

template <typename T> T wait(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

qint64 statusValue(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The server: one user with one workspace holding `megabytes` of notes; prints its client
// configuration on one line and serves until it is ended.
int serve(int megabytes) {
    FakeServer server;
    const QString user =
        server.addUser(QStringLiteral("bench"), QStringLiteral("b@x.test"), QStringLiteral("bench-pw")).id;
    const QString workspace =
        server.sync().seed(QStringLiteral("workspaces"), user, QStringLiteral("ws"),
                           QJsonObject{{"name", "Bench"}, {"icon", "i"}, {"color", "#000"}});
    const int notes = int(qint64(megabytes) * 1024 * 1024 / kNoteBytes);
    QString filler;
    while (filler.size() < kNoteBytes)
        filler += QStringLiteral("the quick brown fox jumps over the lazy dog ");
    for (int i = 0; i < notes; ++i)
        server.sync().seed(
            QStringLiteral("notes"), user, QStringLiteral("n%1").arg(i),
            QJsonObject{{"workspace", workspace},
                        {"user_id", user},
                        {"title", QStringLiteral("Note %1").arg(i)},
                        {"note", QStringLiteral("<p>%1 ").arg(i) + filler + QStringLiteral("</p>")},
                        {"paper_color", "#FFFFFF"}});
    std::printf("%s\n", QJsonDocument(server.apiConfig()).toJson(QJsonDocument::Compact).constData());
    std::printf("%s\n", qPrintable(user));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int pullOnce(const QString& program, int megabytes) {
    QProcess child;
    child.start(program, {QStringLiteral("--serve"), QString::number(megabytes)});
    if (!child.waitForStarted() || !child.waitForReadyRead(600'000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    while (!child.canReadLine() || child.peek(1 << 20).count('\n') < 2)
        child.waitForReadyRead(60'000);
    const QJsonObject config = QJsonDocument::fromJson(child.readLine()).object();
    const QString userId = QString::fromUtf8(child.readLine()).trimmed();

    QTemporaryDir dir;
    AppDatabase db(DatabaseConnection::atPath(dir.filePath(QStringLiteral("db.db"))));
    ApiManager::Options o;
    o.configJson = QJsonDocument(config).toJson();
    o.protector = std::make_shared<FakeSecretProtector>();
    o.tokenFile = dir.filePath(QStringLiteral("tokens.json"));
    ApiManager api(std::move(o));
    wait(api.ready());
    wait(AccountClient(api).login(QStringLiteral("bench"), QStringLiteral("bench-pw")));
    StateHolder<AuthState> auth;
    SyncEnabledHolder enabled{true};
    SyncManager::Options s;
    s.db = &db;
    s.api = &api;
    s.auth = &auth;
    s.enabled = &enabled;
    s.pendingDeletesFile = dir.filePath(QStringLiteral("pending.json"));
    SyncManager engine(std::move(s));

    const qint64 start = statusValue("VmRSS:");
    resetPeak();
    QElapsedTimer t;
    t.start();
    AuthState signedIn;
    signedIn.status = AuthStatus::authenticated;
    signedIn.userId = userId;
    // Signing in starts the first cycle: a full pull of the account.
    auth.set(signedIn);
    wait(engine.waitUntilIdle());
    const double seconds = t.nsecsElapsed() / 1e9;
    const qint64 peak = statusValue("VmHWM:");
    const qint64 notes =
        wait(db.customSelect(QStringLiteral("SELECT COUNT(*) FROM notes"))).first().at(0).toInteger();
    std::printf("pull of %d MB (%lld notes of 200 KB): %.1f s, %s; peak memory %lld MB (%lld MB above the "
                "%lld MB at its start)\n",
                megabytes, static_cast<long long>(notes), seconds,
                engine.syncState().phase == SyncPhase::success ? "synced" : "FAILED",
                static_cast<long long>(peak / 1000000), static_cast<long long>((peak - start) / 1000000),
                static_cast<long long>(start / 1000000));
    child.kill();
    child.waitForFinished();
    return engine.syncState().phase == SyncPhase::success ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--serve"))
        return serve(args.at(2).toInt());
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args.at(i).toInt();
    if (sizes.isEmpty())
        sizes = {20, 200};
    int status = 0;
    for (int megabytes : sizes)
        status |= pullOnce(args.first(), megabytes);
    return status;
}
