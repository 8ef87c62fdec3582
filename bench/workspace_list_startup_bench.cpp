// Start-up to the first interactive frame of the workspace list, over a store of 20 workspaces
// and 10,000 notes, against a bare Qt window that opens the same SQLite file and reads the same
// rows straight through the C API, measured in one run.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_list_screen.h"
#include "features/workspaces/widgets/workspace_tile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcorotask.h>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int workspaceCount = 20;
constexpr int noteCount = 10'000;
constexpr int rounds = 7;

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QCoro::Task<> fill(AppDatabase& db) {
    co_await db.customStatement(QStringLiteral("DELETE FROM workspaces"));
    co_await db.batch([](Batch& b) {
        for (int w = 0; w < workspaceCount; ++w) {
            WorkspacesCompanion c = WorkspacesCompanion::insert(
                QStringLiteral("ws_%1").arg(w), QStringLiteral("Workspace %1").arg(w), QStringLiteral("🚀"),
                QStringLiteral("#5B4EE8"));
            c.isPinned = w % 4 == 0;
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + w);
            b.insert(c);
        }
        for (int i = 0; i < noteCount; ++i) {
            NotesCompanion c;
            c.id = QStringLiteral("note_%1").arg(i);
            c.workspaceId = QStringLiteral("ws_%1").arg(i % workspaceCount);
            c.title = QStringLiteral("Note %1").arg(i);
            c.content =
                QStringLiteral("Some plain text content of a note, long enough to look like one. %1").arg(i);
            c.deltaJson = QStringLiteral("[{\"insert\":\"Some text %1\\n\"}]").arg(i);
            c.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000 + i);
            b.insert(c);
        }
    });
}

// Runs the event loop until the content is ready and the window is on screen, then paints the
// whole window once: the first frame that shows the content.
void firstFrame(QWidget& window, const std::function<bool()>& ready) {
    while (!ready() || !window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
}

// The baseline: a bare window that opens the file and reads the workspace rows itself.
double bareWindow(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, name, icon, color FROM workspaces ORDER BY created_at", -1, &stmt,
                       nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(stmt);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    firstFrame(window, [rows] { return rows == workspaceCount; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close_v2(db);
    return ms;
}

// The application's way: the store on its worker, the holder, the list screen with its tiles.
double workspaceList(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    Registry registry;
    auto* db = new AppDatabase(DatabaseConnection::atPath(path));
    registry.override(databaseProvider, db);
    registry.override(workspaceListProvider, new WorkspaceNotifier(db));
    QWidget window;
    window.resize(1000, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new WorkspaceListScreen(registry);
    layout->addWidget(screen);
    window.show();
    firstFrame(window, [screen] { return screen->tiles().size() == workspaceCount; });
    return double(timer.nsecsElapsed()) / 1e6;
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
    workspaceList(path);
    std::vector<double> bare;
    std::vector<double> list;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(bareWindow(path));
        list.push_back(workspaceList(path));
    }
    const double b = medianOf(bare);
    const double l = medianOf(list);
    std::printf("workspace list start-up (20 workspaces, 10,000 notes), median of %d\n", rounds);
    std::printf("  bare window + sqlite3:  %8.2f ms\n", b);
    std::printf("  workspace list screen:  %8.2f ms\n", l);
    std::printf("  ratio:                  %8.2fx (target <= 5x)\n", l / b);
    return l / b <= 5.0 ? 0 : 1;
}
