// Opening one workspace that holds 10,000 rich-text notes and 5,000 of today's timings, as the
// user does it: a click on its tile in the workspace list, in the application's root view (the
// shell with its rail and title bar, the navigator and the route table). Measured are the UI thread's stalls
// (WindowStalls: gaps between turns of its event loop) from that click until the workspace screen has settled
// on its dashboard, and from the click on each other tab's chip until that tab, shown for the first time, has
// settled: the thread's own processor time in the stall with the most of it (what the targets are about: at
// most 30 ms for the opening, 50 ms for a tab's first showing), beside the longest gap of the
// wall clock, which a busy machine lengthens; then the time of switching back to a tab already
// shown. The baseline, measured in the same run the same way, is a bare Qt window with a row of
// eleven buttons that reads the same rows through the C API on a thread of its own: what the
// machine itself adds, which matters on a busy machine.
//
// The first opening of a process is what a user meets after every start, and it pays for
// whatever the process does once (fonts, emoji, icons, the first styling of a screen's classes):
// it is measured apart, in fresh processes of this program (`--first PATH`: the list shown, left
// idle for as long as a user takes to reach for a tile while the program makes that opening ready
// as it does after a start, StartupActivities::prepareFirstOpen; then the tile clicked), against
// the bare window's first showing in fresh processes (`--first-bare PATH`), and held to the same
// 30 ms; beside it the same opening without the preparation (`--first-unprepared PATH`). The warm
// rounds follow one warm-up of each in this process.
#include "app/route_screens.h"
#include "app/shell/app_shell_environment.h"
#include "app/startup_activities.h"
#include "app/tolvane_app.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/router/route_table.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_state.h"
#include "core/sync/sync_service.h"
#include "features/timings/models/timing_rules.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_list_screen.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "tracing_application.h"
#include "window_stalls.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <qcorotask.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {
constexpr int noteCount = 10'000;
constexpr int timingCount = 5'000;
constexpr int rounds = 5;
constexpr int freshProcesses = 5;
// How long the list is left idle before its tile is clicked, in a fresh process: about what a user
// takes to find the tile once the list is on screen.
constexpr int idleBeforeClickMs = 1500;
constexpr double openTargetMs = 30;
constexpr double tabTargetMs = 50;
// How long each step is watched: long enough for every load it starts to have delivered.
constexpr int watchMs = 1500;
const QString kWorkspace = QStringLiteral("ws_big");

const std::array<const char*, workspaceTabCount> kTabNames = {"dashboard", "chat",   "pages",   "timer",
                                                              "goals",     "notes",  "timings", "timelines",
                                                              "summary",   "events", "alarms"};

class NoSync final : public SyncService {
public:
    QCoro::Task<SyncOutcome> syncNow() override { co_return SyncOutcome{}; }
    QCoro::Task<> deleteFromServer(QString, QString) override { co_return; }
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A note as the editor stores it: its Delta with headings, marks and lists, and its plain text.
struct RichNote {
    QString deltaJson;
    QString plain;
};

RichNote richNote(int i) {
    QString delta = QStringLiteral("[");
    QString plain;
    const auto add = [&](const QString& text, const QString& attributes = QString()) {
        if (delta.size() > 1)
            delta += QLatin1Char(',');
        QString escaped = text;
        escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        delta += QStringLiteral("{\"insert\":\"%1\"").arg(escaped);
        if (!attributes.isEmpty())
            delta += QStringLiteral(",\"attributes\":{%1}").arg(attributes);
        delta += QLatin1Char('}');
        plain += text;
    };
    add(QStringLiteral("Meeting notes %1").arg(i));
    add(QStringLiteral("\n"), QStringLiteral("\"header\":2"));
    for (int p = 0; p < 4; ++p) {
        add(QStringLiteral("The plan for week %1 was read again, and ").arg(i % 52 + p));
        add(QStringLiteral("the open questions"), QStringLiteral("\"bold\":true"));
        add(QStringLiteral(" were put to the team; "));
        add(QStringLiteral("answers follow below"), QStringLiteral("\"italic\":true,\"color\":\"#e60000\""));
        add(QStringLiteral(" with the dates each one is due.\n"));
        add(QStringLiteral("Item %1 of the list").arg(p));
        add(QStringLiteral("\n"), QStringLiteral("\"list\":\"bullet\""));
        add(QStringLiteral("Checked on %1-%2").arg(2025).arg(p + 1));
        add(QStringLiteral("\n"), QStringLiteral("\"list\":\"checked\""));
    }
    delta += QLatin1Char(']');
    return {delta, plain};
}

QCoro::Task<> fill(AppDatabase& db) {
    co_await db.customStatement(QStringLiteral("DELETE FROM workspaces"));
    const QString today = TimingRules::dayKey(QDate::currentDate());
    // Named, not a temporary of the co_await: the compiler destroys such temporaries twice.
    std::function<void(Batch&)> rows = [today](Batch& b) {
        for (int w = 0; w < 3; ++w) {
            WorkspacesCompanion c = WorkspacesCompanion::insert(
                w == 0 ? kWorkspace : QStringLiteral("ws_%1").arg(w), QStringLiteral("Workspace %1").arg(w),
                QStringLiteral("🚀"), QStringLiteral("#5B4EE8"));
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + w);
            b.insert(c);
        }
        for (int i = 0; i < noteCount; ++i) {
            const RichNote body = richNote(i);
            NotesCompanion c;
            c.id = QStringLiteral("note_%1").arg(i);
            c.workspaceId = kWorkspace;
            c.title = QStringLiteral("Note %1").arg(i);
            c.content = body.plain;
            c.deltaJson = body.deltaJson;
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            b.insert(c);
        }
        for (int i = 0; i < timingCount; ++i) {
            TimingsCompanion c;
            c.id = QStringLiteral("timing_%1").arg(i);
            c.workspaceId = kWorkspace;
            c.date = today;
            c.title = QStringLiteral("Timing %1").arg(i);
            c.timeStart = QStringLiteral("%1:%2").arg(8 + i % 10).arg(i % 60, 2, 10, QLatin1Char('0'));
            c.timeStop = QStringLiteral("%1:%2").arg(9 + i % 10).arg(i % 60, 2, 10, QLatin1Char('0'));
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            b.insert(c);
        }
    };
    co_await db.batch(std::move(rows));
}

// The UI thread's stalls while the event loop runs for a while.
class Heartbeat {
public:
    void start() { _stalls.start(); }
    // Runs the event loop for `ms` and returns the stall with the most work since `start`.
    WindowStalls::Stall watch(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        _stalls.stop();
        WindowStalls::Stall most = _stalls.mostWork();
        most.wallMs = _stalls.longest().wallMs;
        return most;
    }

private:
    WindowStalls _stalls;
};

int countRows(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "ws_big", -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            (void)sqlite3_column_text(stmt, c);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The baseline: the window appears while a thread of its own reads the rows.
WindowStalls::Stall bareWindow(const QString& path) {
    Heartbeat heart;
    heart.start();
    int notes = 0;
    int timings = 0;
    std::thread reader([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        notes = countRows(db, "SELECT * FROM notes WHERE workspace_id = ?");
        timings = countRows(db, "SELECT * FROM timings WHERE workspace_id = ?");
        sqlite3_close_v2(db);
    });
    QWidget window;
    window.resize(1000, 760);
    auto* column = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < workspaceTabCount; ++i)
        row->addWidget(new QPushButton(QStringLiteral("Tab %1").arg(i), &window));
    column->addLayout(row);
    column->addStretch(1);
    window.show();
    const WindowStalls::Stall longest = heart.watch(watchMs);
    reader.join();
    if (notes != noteCount || timings != timingCount)
        std::fprintf(stderr, "baseline read %d notes, %d timings\n", notes, timings);
    return longest;
}

struct Opening {
    WindowStalls::Stall open; // from the tile's click until the dashboard settled
    std::array<WindowStalls::Stall, workspaceTabCount> firstShown{}; // the same from each chip's click
    double switchBack = 0; // back to the notes, already shown: the time of the switch itself
    double paintBack = 0;  // and of painting the window once after it
};

void click(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void mark(const char* step) {
    if (qEnvironmentVariableIsSet("TOLVANE_BENCH_TRACE"))
        std::fprintf(stderr, "== %s\n", step);
}

template <class T> T* shown(QWidget* root) {
    for (T* w : root->findChildren<T*>()) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// Opens the workspace after `idleMs` of the list on screen, made ready for it as a start does with
// `prepare`; with `tabs`, shows each other tab too.
Opening openWorkspace(const QString& path, int idleMs = 200, bool tabs = true, bool prepare = false) {
    Opening result;
    Registry registry;
    auto* db = new AppDatabase(DatabaseConnection::atPath(path));
    registry.override(databaseProvider, db);
    auto* sync = new NoSync;
    registry.override<SyncService>(syncServiceProvider, sync);
    registry.override(workspaceListProvider, new WorkspaceNotifier(db, sync));
    registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Dashboard));
    StateHolder<AuthState> auth;
    AuthState me;
    me.status = AuthStatus::authenticated;
    me.userId = QStringLiteral("user-me");
    me.username = QStringLiteral("Me");
    auth.set(me);
    {
        StateHolder<int> user{0};
        AppShellEnvironment env(
            registry,
            AppShellEnvironment::UserSource{&user, [] { return ShellUser{.username = QStringLiteral("Me")}; },
                                            [](QWidget*) {}});
        RouterNotifier routers(&auth, [] { return true; });
        StateHolder<QString> language{QStringLiteral("en")};
        TolvaneApp app(registry, routers, language, env);
        app.resize(1280, 800);
        app.show();
        if (prepare)
            StartupActivities::prepareFirstOpen(registry, &app);
        RootNavigator& navigator = *app.navigator();
        navigator.go(RoutePaths::workspaces);
        // The list, loaded and painted, with nothing left to do.
        WorkspaceTile* tile = nullptr;
        while (!tile) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (auto* list = shown<WorkspaceListScreen>(&navigator)) {
                for (WorkspaceTile* t : list->tiles()) {
                    if (t->workspaceId() == kWorkspace)
                        tile = t;
                }
            }
        }
        Heartbeat heart;
        heart.start();
        heart.watch(idleMs);

        mark("tile clicked");
        heart.start();
        click(tile);
        result.open = heart.watch(watchMs);
        auto* screen = shown<WorkspaceScreen>(&navigator);
        if (!screen || screen->mode() != WorkspaceScreen::Mode::Workspace || !screen->currentTabView()) {
            std::fprintf(stderr, "the workspace did not open\n");
            return result;
        }
        for (int tab = 1; tabs && tab < workspaceTabCount; ++tab) {
            mark(kTabNames[tab]);
            heart.start();
            click(screen->tabChips().at(tab));
            result.firstShown[tab] = heart.watch(watchMs);
            if (screen->currentTabView() != screen->tabView(WorkspaceTab(tab)))
                std::fprintf(stderr, "the %s tab did not show\n", kTabNames[tab]);
        }

        if (tabs) {
            QElapsedTimer t;
            t.start();
            click(screen->tabChips().at(int(WorkspaceTab::Notes)));
            result.switchBack = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            navigator.repaint();
            result.paintBack = double(t.nsecsElapsed()) / 1e6;
            if (screen->currentTabView() != screen->tabView(WorkspaceTab::Notes))
                std::fprintf(stderr, "the notes did not come back\n");
        }
    }
    db->finishPendingWork(std::chrono::seconds(10));
    return result;
}

// A fresh process of this program that does `mode` once and prints its stall as "WALL CPU".
WindowStalls::Stall inFreshProcess(const char* mode, const QString& path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    WindowStalls::Stall stall;
    if (!child.waitForFinished(60'000) ||
        std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &stall.wallMs, &stall.cpuMs) != 2)
        std::fprintf(stderr, "a fresh process (%s) gave no figure\n", mode);
    return stall;
}
} // namespace

int main(int argc, char** argv) {
    quietSizeHintWarnings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList modes{QStringLiteral("--first"), QStringLiteral("--first-unprepared"),
                            QStringLiteral("--first-bare")};
    if (arguments.size() == 3 && modes.contains(arguments.at(1))) {
        const WindowStalls::Stall s =
            arguments.at(1) == modes.at(2)
                ? bareWindow(arguments.at(2))
                : openWorkspace(arguments.at(2), idleBeforeClickMs, false, arguments.at(1) == modes.at(0))
                      .open;
        std::printf("%.3f %.3f\n", s.wallMs, s.cpuMs);
        return 0;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        AppDatabase db(DatabaseConnection::atPath(path));
        QCoro::waitFor(fill(db));
    }
    // The first of each in fresh processes, interleaved, before anything runs in this one.
    std::vector<WindowStalls::Stall> firstBare, firstOpen, firstUnprepared;
    for (int i = 0; i < freshProcesses; ++i) {
        firstBare.push_back(inFreshProcess("--first-bare", path));
        firstOpen.push_back(inFreshProcess("--first", path));
        firstUnprepared.push_back(inFreshProcess("--first-unprepared", path));
    }
    // One warm-up of each, so both start from the same file cache and loaded libraries.
    bareWindow(path);
    openWorkspace(path);
    std::vector<WindowStalls::Stall> bare, open;
    std::vector<double> back, paint;
    std::array<std::vector<WindowStalls::Stall>, workspaceTabCount> tabs;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(bareWindow(path));
        const Opening o = openWorkspace(path);
        open.push_back(o.open);
        for (int tab = 1; tab < workspaceTabCount; ++tab)
            tabs[tab].push_back(o.firstShown[tab]);
        back.push_back(o.switchBack);
        paint.push_back(o.paintBack);
    }
    const auto medians = [](const std::vector<WindowStalls::Stall>& stalls) {
        std::vector<double> cpu, wall;
        for (const WindowStalls::Stall& s : stalls) {
            cpu.push_back(s.cpuMs);
            wall.push_back(s.wallMs);
        }
        return WindowStalls::Stall{medianOf(wall), medianOf(cpu)};
    };
    const auto range = [](const std::vector<WindowStalls::Stall>& stalls) {
        const auto [low, high] = std::minmax_element(
            stalls.begin(), stalls.end(),
            [](const WindowStalls::Stall& a, const WindowStalls::Stall& b) { return a.cpuMs < b.cpuMs; });
        return QStringLiteral("%1-%2").arg(low->cpuMs, 0, 'f', 1).arg(high->cpuMs, 0, 'f', 1);
    };
    const WindowStalls::Stall b = medians(bare);
    const WindowStalls::Stall fb = medians(firstBare);
    bool met = true;
    const auto line = [&](const QString& what, const WindowStalls::Stall& m, double target,
                          const WindowStalls::Stall& baseline) {
        const bool ok = m.cpuMs <= target;
        met = met && ok;
        std::printf("  %-40s work %7.2f ms (target <= %.0f ms) %-4s | %5.1fx the baseline's | longest gap "
                    "%7.2f ms\n",
                    qPrintable(what), m.cpuMs, target, ok ? "OK" : "OVER",
                    baseline.cpuMs > 0 ? m.cpuMs / baseline.cpuMs : 0.0, m.wallMs);
    };
    std::printf("opening a workspace with %d rich-text notes and %d timings from the list: the UI thread's "
                "own work in the stall with the most of it, median of %d\n",
                noteCount, timingCount, rounds);
    std::printf("  %-40s work %7.2f ms                    | longest gap %7.2f ms\n",
                "baseline: bare window + sqlite3 on a thread", b.cpuMs, b.wallMs);
    std::printf("  %-40s work %7.2f ms (range %s)     | longest gap %7.2f ms\n",
                "baseline in a fresh process (its first)", fb.cpuMs, qPrintable(range(firstBare)), fb.wallMs);
    line(QStringLiteral("first opening of a fresh process"), medians(firstOpen), openTargetMs, fb);
    std::printf("  %-40s range %s ms of work, %d fresh processes\n", "", qPrintable(range(firstOpen)),
                freshProcesses);
    const WindowStalls::Stall unprepared = medians(firstUnprepared);
    std::printf("  %-40s work %7.2f ms (range %s)     | longest gap %7.2f ms\n",
                "the same, not made ready after the start", unprepared.cpuMs,
                qPrintable(range(firstUnprepared)), unprepared.wallMs);
    line(QStringLiteral("tile clicked, workspace screen opening"), medians(open), openTargetMs, b);
    for (int tab = 1; tab < workspaceTabCount; ++tab)
        line(QStringLiteral("%1 tab shown the first time").arg(QLatin1String(kTabNames[tab])),
             medians(tabs[tab]), tabTargetMs, b);
    std::printf("  %-40s %8.2f ms, then painting the window %.2f ms\n", "back to the notes (already shown)",
                medianOf(back), medianOf(paint));
    return met ? 0 : 1;
}
