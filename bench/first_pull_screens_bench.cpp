// The first pull after signing in, through the program's real screens: the start-up's own steps
// (store, managers, alarm checks, the user's state, the root view over the registry's holders),
// then a sign-in on the sign-in page's session, whose first sync cycle pulls an account of
// 30,000 and of 64,000 records (or the counts given on the command line) into the fresh store
// while the window shows the workspace list; once that cycle is done, the workspace is opened on
// its notes and a second account's worth of edits comes in by a pull while it is shown.
//
// Printed for each count, beside their targets:
//   - the window thread's work per stall during each pull (WindowStalls: gaps in the turns of
//     its event loop, and the thread's own processor time within each gap): the stall with the
//     most work, and the spread;
//   - the process's peak memory (VmHWM) from the sign-in to the end of the second pull, and what
//     it held before the sign-in.
// Each count runs in a process of its own, and the server in another (this program again, with
// arguments of its own), so that the peak is the client's alone.
#include "app/app_startup.h"
#include "app/tolvane_app.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/app_managers.h"
#include "core/providers/registry.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/asset_loader.h"
#include "core/utils/malloc_policy.h"
#include "core/utils/spawn.h"
#include "features/timings/models/timing_rules.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "measured_client.h"
#include "support/fake_device.h"
#include "support/process_memory.h"
#include "support/test_home.h"
#include "tracing_application.h"
#include "window_stalls.h"

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr double kStallTargetMs = 50;
constexpr double kPeakTargetMb = 120;

using MeasuredClient::wait;

// A workspace of `records` records, as another device made them: notes (short rich text),
// timings of today, goal books each with goals, and timelines.
QJsonObject noteFields(const QString& workspace, const QString& user, int i, int round) {
    return QJsonObject{
        {"workspace", workspace},
        {"user_id", user},
        {"title", QStringLiteral("Note %1").arg(i)},
        {"note", QStringLiteral("<h2>Meeting %1</h2><p>The plan for week %2 was read again, and <b>the open "
                                "questions</b> were put to the team (round %3).</p><ul><li>Item one</li>"
                                "<li>Item two</li></ul>")
                     .arg(i)
                     .arg(i % 52)
                     .arg(round)},
        {"paper_color", "#FFFFFF"}};
}

int serve(int records) {
    FakeServer server;
    const QString user =
        server.addUser(QStringLiteral("bench"), QStringLiteral("b@x.test"), QStringLiteral("bench-pw")).id;
    FakeSyncStore& sync = server.sync();
    const QString workspace = sync.seed(QStringLiteral("workspaces"), user, QStringLiteral("ws"),
                                        QJsonObject{{"name", "Bench"}, {"icon", "i"}, {"color", "#5B4EE8"}});
    const QString today = TimingRules::dayKey(QDate::currentDate());
    // Half notes, a quarter timings, the rest goals (ten to a book) and timelines.
    const int notes = records / 2;
    const int timings = records / 4;
    const int books = (records - notes - timings) / 22;
    const int goals = books * 10;
    const int timelines = records - notes - timings - books - goals - 1;
    QStringList noteIds;
    for (int i = 0; i < notes; ++i)
        noteIds << sync.seed(QStringLiteral("notes"), user, QStringLiteral("n%1").arg(i),
                             noteFields(workspace, user, i, 0));
    for (int i = 0; i < timings; ++i)
        sync.seed(QStringLiteral("calendar_timings"), user, QStringLiteral("t%1").arg(i),
                  QJsonObject{{"workspace", workspace},
                              {"user_id", user},
                              {"date", today},
                              {"title", QStringLiteral("Timing %1").arg(i)},
                              {"time_start", QStringLiteral("%1:00").arg(8 + i % 10)},
                              {"time_stop", QStringLiteral("%1:30").arg(8 + i % 10)}});
    for (int b = 0; b < books; ++b) {
        const QString book =
            sync.seed(QStringLiteral("goal_books"), user, QStringLiteral("b%1").arg(b),
                      QJsonObject{{"workspace", workspace}, {"title", QStringLiteral("Book %1").arg(b)}});
        for (int g = 0; g < 10; ++g)
            sync.seed(QStringLiteral("goals"), user, QStringLiteral("g%1_%2").arg(b).arg(g),
                      QJsonObject{{"goal_book", book}, {"title", QStringLiteral("Goal %1").arg(g)}});
    }
    for (int i = 0; i < timelines; ++i)
        sync.seed(QStringLiteral("calendar_timelines"), user, QStringLiteral("l%1").arg(i),
                  QJsonObject{{"workspace", workspace}, {"title", QStringLiteral("Timeline %1").arg(i)}});
    MeasuredClient::announce(server, user);
    // A line on the input edits every note, as another device would: the second pull.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&] {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return;
        for (int i = 0; i < noteIds.size(); ++i)
            sync.edit(QStringLiteral("notes"), noteIds.at(i), noteFields(workspace, user, i, 1));
        std::printf("edited\n");
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

// Runs the event loop until `done` holds, asking every 20 ms; false after `seconds`.
bool waitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for `ms`.
void settle(int ms) {
    waitFor([] { return false; }, 0);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 count(AppDatabase* db, const char* table) {
    return wait(db->customSelect(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))))
        .first()
        .at(0)
        .toInteger();
}

int client(const QString& program, int records) {
    TestHome home;
    MeasuredClient::Server server;
    if (!server.start(program, {QStringLiteral("--serve"), QString::number(records)}))
        return 2;
    int status = 0;
    {
        AppStartup startup;
        Registry& registry = startup.createRegistry();
        ApiManager::Options options;
        options.configJson = QJsonDocument(server.config).toJson();
        options.protector = std::make_shared<FakeSecretProtector>();
        auto api = std::make_unique<ApiManager>(std::move(options));
        wait(api->ready());
        registry.override(appManagersProvider,
                          new AppManagers(*registry.read(assetLoaderProvider), api.release(),
                                          std::make_shared<FixedDeviceInfo>(),
                                          std::make_shared<MemoryKeyValueStore>()));
        startup.createStore(registry);
        startup.createManagers(registry);
        startup.installNotificationHooks(registry);
        startup.startAlarmChecks(registry);
        startup.createUserState(registry);
        startup.createNavigatorKey();
        startup.showRootView(registry);
        RootNavigator* navigator = startup.rootView()->navigator();
        AppDatabase* db = registry.read(databaseProvider);
        SyncService* sync = registry.read(syncServiceProvider);
        if (!waitFor([&] { return navigator->location() == RoutePaths::login; }, 60)) {
            std::fprintf(stderr, "the sign-in page did not show (at %s)\n",
                         qPrintable(navigator->location()));
            return 2;
        }
        settle(500);

        const qint64 before = ProcessMemory::status("VmRSS:");
        ProcessMemory::resetPeak();
        WindowStalls stalls;
        if (qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE"))
            std::fprintf(stderr, "== signing in\n");
        stalls.start();
        QElapsedTimer took;
        took.start();
        spawn(registry.read(authProvider)->login(QStringLiteral("bench"), QStringLiteral("bench-pw"), false),
              QStringLiteral("bench sign-in"));
        const auto pulled = [&] {
            return sync->syncState().phase == SyncPhase::success &&
                   navigator->location() == RoutePaths::workspaces;
        };
        if (!waitFor(pulled, 900) || count(db, "notes") != records / 2) {
            std::fprintf(stderr, "the first pull did not end (phase %d, at %s)\n",
                         int(sync->syncState().phase), qPrintable(navigator->location()));
            return 2;
        }
        settle(1000);
        stalls.stop();
        const double firstSeconds = double(took.elapsed()) / 1000;
        const qint64 firstPeak = ProcessMemory::status("VmHWM:");

        // The workspace opened on its notes, and every note edited elsewhere comes in.
        const QString workspace = wait(db->getWorkspaces()).value(0).id;
        registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Notes));
        navigator->go(RoutePaths::workspace(workspace));
        settle(3000);
        server.process.write("edit\n");
        server.process.waitForReadyRead(600'000);
        server.process.readAll();
        WindowStalls second;
        if (qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE"))
            std::fprintf(stderr, "== second pull\n");
        second.start();
        took.restart();
        spawn(sync->syncNow(), QStringLiteral("bench pull"));
        const auto edited = [&] {
            return sync->syncState().phase == SyncPhase::success &&
                   wait(db->customSelect(QStringLiteral("SELECT COUNT(*) FROM notes WHERE content LIKE "
                                                        "'%round 1%'")))
                           .first()
                           .at(0)
                           .toInteger() == records / 2;
        };
        if (!waitFor(edited, 900)) {
            std::fprintf(stderr, "the second pull did not end\n");
            return 2;
        }
        settle(1000);
        second.stop();
        const double secondSeconds = double(took.elapsed()) / 1000;
        const qint64 peak = ProcessMemory::status("VmHWM:");

        std::printf("%d records pulled after signing in (%.1f s), the workspace list shown:\n", records,
                    firstSeconds);
        stalls.print("window thread, first pull", kStallTargetMs);
        std::printf("%d notes edited elsewhere pulled (%.1f s), the workspace open on its notes:\n",
                    records / 2, secondSeconds);
        second.print("window thread, second pull", kStallTargetMs);
        const double peakMb = double(peak) / 1e6;
        std::printf("  peak memory %.0f MB (first pull %.0f MB; %.0f MB held before signing in), "
                    "target < %.0f MB: %s\n",
                    peakMb, double(firstPeak) / 1e6, double(before) / 1e6, kPeakTargetMb,
                    peakMb < kPeakTargetMb ? "met" : "MISSED");
        std::fflush(stdout);
        const bool met = stalls.mostWork().cpuMs <= kStallTargetMs &&
                         second.mostWork().cpuMs <= kStallTargetMs && peakMb < kPeakTargetMb;
        status = met ? 0 : 1;
        navigator->go(RoutePaths::workspaces);
        settle(200);
        startup.finishPendingWork();
    }
    return status;
}
} // namespace

int main(int argc, char** argv) {
    quietSizeHintWarnings();
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() == 3 && args.at(1) == QLatin1String("--serve")) {
        QCoreApplication app(argc, argv);
        return serve(args.at(2).toInt());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program keeps its freed memory.
    setUpMallocPolicy();
    TracingApplication app(argc, argv);
    if (args.size() == 3 && args.at(1) == QLatin1String("--client"))
        return client(QCoreApplication::applicationFilePath(), args.at(2).toInt());
    QList<int> counts;
    for (int i = 1; i < args.size(); ++i)
        counts << args.at(i).toInt();
    if (counts.isEmpty())
        counts = {30'000, 64'000};
    int status = 0;
    for (int records : counts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--client"), QString::number(records)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
            return 2;
        status = std::max(status, child.exitCode());
    }
    return status;
}
