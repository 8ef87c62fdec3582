// The push of many pending records from one store: two thirds rich-text notes (about 3 KB of
// formatted text each, turned into HTML as the program does) and one third timings, 15,000 and
// 30,000 by default (or the counts given on the command line). Each count runs in a process of
// its own, and the server in another (this program with --serve), so that the peak memory
// measured (VmHWM) is the client's alone and no earlier run's freed memory hides it. The
// baseline is what the client process holds before the push, and what the push carried: the
// sum of its request bodies, as the server counted them.
#include "core/database/sqlite_connection.h"
#include "core/richtext/delta_html_writer.h"
#include "core/utils/malloc_policy.h"
#include "measured_client.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <qcorotask.h>

namespace {
constexpr qint64 kPeakTargetBytes = 150'000'000;
constexpr int kTargetRecords = 30'000;

using MeasuredClient::wait;

long long mb(qint64 bytes) {
    return static_cast<long long>(bytes / 1'000'000);
}

// The server: one user; prints its client configuration and the user's id, then a line with the
// bytes of every push request it answers.
int serve() {
    FakeServer server;
    const QString user =
        server.addUser(QStringLiteral("bench"), QStringLiteral("b@x.test"), QStringLiteral("bench-pw")).id;
    QObject::connect(&server, &FakeServer::requestReceived, [](const RecordedRequest& r) {
        if (r.path == QLatin1String("sync/push/")) {
            std::printf("push %lld\n", static_cast<long long>(r.body.size()));
            std::fflush(stdout);
        }
    });
    MeasuredClient::announce(server, user);
    return QCoreApplication::exec();
}

// The pending records, written by SQLite itself so that none of it passes through this
// process's heap: a note is a heading, paragraphs with bold, italic and linked words, and a list.
void fill(const QString& path, int records) {
    {
        AppDatabase db(DatabaseConnection::atPath(path));
        wait(db.customStatement(QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) "
                                               "VALUES ('ws', 'Bench', 'i', '#000', 1)")));
        db.finishPendingWork();
    }
    SqliteConnection raw(path);
    const int notes = records * 2 / 3;
    raw.runOnce(QStringLiteral(
                    R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1),
        words(w) AS (SELECT 'the quick brown fox jumps over the lazy dog and keeps running ')
      INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, updated_at)
      SELECT 'n' || i, 'ws', 'Note ' || i, 'Note ' || i || ' ' || replace(hex(zeroblob(40)), '00', w),
        '[{"insert":"Note ' || i || '"},{"insert":"\n","attributes":{"header":2}},' ||
        replace(hex(zeroblob(12)), '00',
          '{"insert":"' || w || '"},{"insert":"bold words","attributes":{"bold":true}},' ||
          '{"insert":" ' || w || '"},{"insert":"in italics","attributes":{"italic":true,"color":"#aa3300"}},' ||
          '{"insert":" and a "},{"insert":"link","attributes":{"link":"https://example.test/' || i || '"}},' ||
          '{"insert":"\n"},{"insert":"an item of a list ' || i || '"},' ||
          '{"insert":"\n","attributes":{"list":"bullet"}},') ||
        '{"insert":"end\n"}]', 1, 2
      FROM n, words)")
                    .arg(notes));
    raw.runOnce(QStringLiteral(
                    R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
      INSERT INTO timings (id, workspace_id, date, title, description, start_slot, end_slot, created_at)
      SELECT 't' || i, 'ws', '2024-05-10', 'Timing ' || i, 'What was done in timing ' || i, 4, 8, 1 FROM n)")
                    .arg(records - notes));
    raw.close();
}

int pushOnce(const QString& program, int records) {
    MeasuredClient::Server server;
    if (!server.start(program, {QStringLiteral("--serve")}))
        return 1;
    QTemporaryDir dir;
    fill(dir.filePath(QStringLiteral("db.db")), records);
    MeasuredClient::Client client(dir.path(), server.config, [](const QString& delta) {
        return deltaJsonToHtml(delta).value_or(QString());
    });
    AppDatabase& db = client.db;
    SyncManager& engine = *client.engine;
    wait(db.getWorkspaces());

    // Signing in starts the first cycle: the push of everything pending, then a pull.
    const auto [start, peak, seconds] = client.signInAndMeasure(server.userId);
    // What stays once the cycle is over and the program idles.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    const qint64 settled = ProcessMemory::status("VmRSS:");
    const qint64 left =
        wait(db.customSelect(
                 QStringLiteral("SELECT (SELECT COUNT(*) FROM notes WHERE needs_push = 1) + (SELECT COUNT(*) "
                                "FROM timings WHERE needs_push = 1)")))
            .first()
            .at(0)
            .toInteger();
    const bool synced = engine.syncState().phase == SyncPhase::success && left == 0;

    server.process.kill();
    server.process.waitForFinished();
    qint64 sent = 0;
    int requests = 0;
    for (const QByteArray& line : server.process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("push ")) {
            sent += line.mid(5).toLongLong();
            ++requests;
        }
    }
    std::printf(
        "push of %d pending records (%d notes, %d timings): %.1f s, %s, %d requests carrying %lld MB\n",
        records, records * 2 / 3, records - records * 2 / 3, seconds, synced ? "synced" : "FAILED", requests,
        mb(sent));
    std::printf("  memory: %lld MB before, peak %lld MB (%.2f times before; %lld MB above its start, %.2f of "
                "what was carried), %lld MB after (%lld MB above its start)\n",
                mb(start), mb(peak), start > 0 ? double(peak) / double(start) : 0.0, mb(peak - start),
                sent > 0 ? double(peak - start) / double(sent) : 0.0, mb(settled), mb(settled - start));
    const bool withinTarget = records < kTargetRecords || peak < kPeakTargetBytes;
    if (records >= kTargetRecords)
        std::printf("  target (peak under %lld MB with %d records): %s\n", mb(kPeakTargetBytes),
                    kTargetRecords, withinTarget ? "met" : "NOT met");
    return synced && withinTarget ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    setUpMallocPolicy();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("--serve"))
        return serve();
    if (args.size() == 3 && args.at(1) == QLatin1String("--push"))
        return pushOnce(args.first(), args.at(2).toInt());
    QList<int> counts;
    for (int i = 1; i < args.size(); ++i)
        counts << args.at(i).toInt();
    if (counts.isEmpty())
        counts = {15'000, kTargetRecords};
    int status = 0;
    for (int records : counts) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(args.first(), {QStringLiteral("--push"), QString::number(records)});
        run.waitForFinished(-1);
        status |= run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
    }
    return status;
}
