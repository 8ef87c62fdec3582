// The pull of one large account into a fresh store: notes of 200 KB each (pictures in their
// text), totalling 20 MB and 200 MB by default (or the sizes given in MB on the command line).
// The server runs as a child process (this program with --serve), so that the peak memory
// measured (VmHWM of this process) is the client's alone: the answer is read a record at a time
// and must not need memory in proportion to its size.
#include "measured_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <qcorotask.h>

namespace {
constexpr int kNoteBytes = 200 * 1024;

using MeasuredClient::wait;

// The server: one user with one workspace holding `megabytes` of notes; prints its client
// configuration and serves until it is ended.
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
    MeasuredClient::announce(server, user);
    return QCoreApplication::exec();
}

int pullOnce(const QString& program, int megabytes) {
    MeasuredClient::Server server;
    if (!server.start(program, {QStringLiteral("--serve"), QString::number(megabytes)}))
        return 1;
    QTemporaryDir dir;
    MeasuredClient::Client client(dir.path(), server.config);
    AppDatabase& db = client.db;
    SyncManager& engine = *client.engine;

    // Signing in starts the first cycle: a full pull of the account.
    const auto [start, peak, seconds] = client.signInAndMeasure(server.userId);
    const qint64 notes =
        wait(db.customSelect(QStringLiteral("SELECT COUNT(*) FROM notes"))).first().at(0).toInteger();
    std::printf("pull of %d MB (%lld notes of 200 KB): %.1f s, %s; peak memory %lld MB (%lld MB above the "
                "%lld MB at its start)\n",
                megabytes, static_cast<long long>(notes), seconds,
                engine.syncState().phase == SyncPhase::success ? "synced" : "FAILED",
                static_cast<long long>(peak / 1000000), static_cast<long long>((peak - start) / 1000000),
                static_cast<long long>(start / 1000000));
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
