// Opening the workspace dashboard over a store of 10,000 timer runs spread over 400 days, against
// a bare Qt window that opens the same SQLite file and sums the same runs through the C API,
// measured in one run. Also reports the longest pause of the event loop while the dashboard
// opens, which is what a user sees as a stall.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/dashboard/widgets/battle_pass.h"
#include "features/dashboard/widgets/weekly_activity_chart.h"
#include "features/dashboard/widgets/workspace_dashboard.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <qcorotask.h>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int runCount = 10'000;
constexpr int dayCount = 400;
constexpr int rounds = 7;

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QCoro::Task<> fill(AppDatabase& db) {
    const QDate today = QDate::currentDate();
    co_await db.batch([today](Batch& b) {
        for (int i = 0; i < runCount; ++i) {
            const QDate day = today.addDays(-(i % dayCount));
            TimerHistoryCompanion c;
            c.id = QStringLiteral("run_%1").arg(i);
            c.userId = QStringLiteral("u1");
            c.workspaceId = QStringLiteral("ws_%1").arg(i % 5);
            c.date = DbDateTime(day.startOfDay());
            c.startTime = DbDateTime(QDateTime(day, QTime(8, 0)).addSecs(i % 3600));
            c.totalSeconds = 300 + i % 1800;
            c.uploadTime = DbDateTime(QDateTime(day, QTime(18, 0)));
            c.createdAt = DbDateTime(QDateTime(day, QTime(8, 0)));
            b.insert(c);
        }
    });
}

void firstFrame(QWidget& window, const std::function<bool()>& ready) {
    while (!ready() || !window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
}

double bareWindow(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT date, SUM(total_seconds) FROM timer_history GROUP BY date", -1, &stmt,
                       nullptr);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(stmt);
    QWidget window;
    window.resize(1000, 900);
    window.show();
    firstFrame(window, [rows] { return rows == dayCount; });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close_v2(db);
    return ms;
}

struct Opening {
    double ms = 0;
    double longestPauseMs = 0;
};

Opening dashboard(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    Registry registry;
    registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(path)));
    QWidget window;
    window.resize(1000, 900);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new WorkspaceDashboard(registry, QStringLiteral("ws_0"));
    layout->addWidget(view);
    // A 1 ms heartbeat: the largest gap between two beats is the longest the window froze.
    QElapsedTimer beat;
    beat.start();
    double longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest = std::max(longest, double(beat.nsecsElapsed()) / 1e6);
        beat.restart();
    });
    heartbeat.start();
    window.show();
    firstFrame(window, [view] {
        return view->strip()->isVisible() && view->weeklyChart()->plot()->values().size() == 7;
    });
    return {double(timer.nsecsElapsed()) / 1e6, longest};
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
    bareWindow(path);
    dashboard(path);
    std::vector<double> bare;
    std::vector<double> open;
    std::vector<double> pauses;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(bareWindow(path));
        const Opening o = dashboard(path);
        open.push_back(o.ms);
        pauses.push_back(o.longestPauseMs);
    }
    const double b = medianOf(bare);
    const double d = medianOf(open);
    const double p = medianOf(pauses);
    std::printf("dashboard open (10,000 timer runs over 400 days), median of %d\n", rounds);
    std::printf("  bare window + sqlite3 sum:  %8.2f ms\n", b);
    std::printf("  workspace dashboard:        %8.2f ms\n", d);
    // The bare window draws nothing, so the ratio is the cost of the dashboard's own widgets;
    // what a user feels is the longest pause of the window while it opens.
    std::printf("  ratio:                      %8.2fx\n", d / b);
    std::printf("  longest event-loop pause:   %8.2f ms (target <= 100 ms)\n", p);
    return p <= 100.0 ? 0 : 1;
}
