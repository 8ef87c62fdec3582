// Opening one workspace that holds 10,000 notes and 5,000 of today's timings: the longest stall
// of the UI thread while the workspace screen opens on its dashboard, while its notes and timings
// tabs are shown for the first time, and the time of switching back to a tab already shown. The
// baseline, measured in the same run with the same heartbeat, is a bare Qt window with a row of
// eleven buttons that reads the same rows through the C API on a thread of its own: its longest
// stall is what the machine itself adds, which matters on a busy machine.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/sync/sync_service.h"
#include "features/timings/models/timing_rules.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_screen.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcorotask.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {
constexpr int noteCount = 10'000;
constexpr int timingCount = 5'000;
constexpr int rounds = 5;
// How long each step is watched: long enough for every load it starts to have delivered.
constexpr int watchMs = 1500;
const QString kWorkspace = QStringLiteral("ws_big");

class NoSync final : public SyncService {
public:
    QCoro::Task<SyncOutcome> syncNow() override { co_return SyncOutcome{}; }
    QCoro::Task<> deleteFromServer(QString, QString) override { co_return; }
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
            NotesCompanion c;
            c.id = QStringLiteral("note_%1").arg(i);
            c.workspaceId = kWorkspace;
            c.title = QStringLiteral("Note %1").arg(i);
            c.content =
                QStringLiteral("Some plain text content of a note, long enough to look like one. %1").arg(i);
            c.deltaJson = QStringLiteral("[{\"insert\":\"Some text %1\\n\"}]").arg(i);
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

// A 1 ms heartbeat on the UI thread: the largest gap between two beats is the longest the
// window froze. The gap before the first beat covers the work done before the event loop runs.
class Heartbeat {
public:
    Heartbeat() {
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            _longest = std::max(_longest, double(_beat.nsecsElapsed()) / 1e6);
            _beat.restart();
        });
    }
    void start() {
        _longest = 0;
        _beat.start();
        _timer.start();
    }
    // Runs the event loop for `ms` and returns the longest gap since `start`.
    double watch(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        _timer.stop();
        return _longest;
    }

private:
    QTimer _timer;
    QElapsedTimer _beat;
    double _longest = 0;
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
double bareWindow(const QString& path) {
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
    const double longest = heart.watch(watchMs);
    reader.join();
    if (notes != noteCount || timings != timingCount)
        std::fprintf(stderr, "baseline read %d notes, %d timings\n", notes, timings);
    return longest;
}

struct Opening {
    double open = 0;       // longest stall while the screen opens on the dashboard
    double notesFirst = 0; // longest stall when the notes tab is shown the first time
    double timingsFirst = 0;
    double switchBack = 0; // back to the dashboard, already shown: the time of the switch itself
    double paintBack = 0;  // and of painting the window once after it
};

void selectTab(WorkspaceScreen* screen, WorkspaceTab tab) {
    screen->tabChips().at(int(tab))->click();
}

Opening openWorkspace(const QString& path) {
    Opening result;
    Registry registry;
    auto* db = new AppDatabase(DatabaseConnection::atPath(path));
    registry.override(databaseProvider, db);
    auto* sync = new NoSync;
    registry.override<SyncService>(syncServiceProvider, sync);
    registry.override(workspaceListProvider, new WorkspaceNotifier(db, sync));
    registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Dashboard));
    // The list of workspaces is loaded when one is opened from it.
    while (registry.read(workspaceListProvider)->state().isEmpty())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    {
        QWidget window;
        window.resize(1000, 760);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        Heartbeat heart;
        heart.start();
        auto* screen = new WorkspaceScreen(registry, kWorkspace);
        layout->addWidget(screen);
        window.show();
        result.open = heart.watch(watchMs);
        if (screen->mode() != WorkspaceScreen::Mode::Workspace || !screen->currentTabView())
            std::fprintf(stderr, "the workspace did not open\n");

        heart.start();
        selectTab(screen, WorkspaceTab::Notes);
        result.notesFirst = heart.watch(watchMs);
        heart.start();
        selectTab(screen, WorkspaceTab::Timings);
        result.timingsFirst = heart.watch(watchMs);

        QElapsedTimer t;
        t.start();
        selectTab(screen, WorkspaceTab::Dashboard);
        result.switchBack = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        window.repaint();
        result.paintBack = double(t.nsecsElapsed()) / 1e6;
        if (screen->currentTabView() != screen->tabView(WorkspaceTab::Dashboard))
            std::fprintf(stderr, "the dashboard did not come back\n");
    }
    db->finishPendingWork(std::chrono::seconds(10));
    return result;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        AppDatabase db(DatabaseConnection::atPath(path));
        QCoro::waitFor(fill(db));
    }
    // One warm-up of each, so both start from the same file cache and loaded libraries.
    bareWindow(path);
    openWorkspace(path);
    std::vector<double> bare, open, notes, timings, back, paint;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(bareWindow(path));
        const Opening o = openWorkspace(path);
        open.push_back(o.open);
        notes.push_back(o.notesFirst);
        timings.push_back(o.timingsFirst);
        back.push_back(o.switchBack);
        paint.push_back(o.paintBack);
    }
    const double b = medianOf(bare);
    const double o = medianOf(open);
    std::printf("opening a workspace with %d notes and %d timings, median of %d\n", noteCount, timingCount,
                rounds);
    std::printf("  longest stall, bare window + sqlite3 on a thread:  %8.2f ms\n", b);
    std::printf(
        "  longest stall, workspace screen opening:           %8.2f ms (ratio %.2fx, target <= 30 ms) %s\n",
        o, o / b, o <= 30 ? "OK" : "OVER");
    std::printf("  longest stall, notes tab shown the first time:     %8.2f ms\n", medianOf(notes));
    const double t = medianOf(timings);
    std::printf("  longest stall, timings tab shown the first time:   %8.2f ms (target <= 30 ms) %s\n", t,
                t <= 30 ? "OK" : "OVER");
    std::printf(
        "  switching back to the dashboard (already shown):   %8.2f ms, then painting the window %.2f ms\n",
        medianOf(back), medianOf(paint));
    return o <= 30 && t <= 30 ? 0 : 1;
}
