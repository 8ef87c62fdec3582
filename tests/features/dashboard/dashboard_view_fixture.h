#pragma once

#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store, a fixed clock and a window to show views in.
struct DashboardViewFixture {
    explicit DashboardViewFixture(const QDateTime& now = QDateTime(QDate(2025, 3, 10), QTime(12, 0)))
        : clock(now) {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        window.resize(900, 1400);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }

    void seedRun(const QString& id, const QDate& day, qint64 seconds, QTime start = QTime(9, 5, 3),
                 std::optional<QTime> upload = QTime(10, 7, 8), const QString& workspaceId = QStringLiteral("ws_1")) {
        TimerHistoryCompanion c;
        c.id = id;
        c.userId = QStringLiteral("u1");
        c.workspaceId = workspaceId;
        c.date = DbDateTime(day.startOfDay());
        c.startTime = DbDateTime(QDateTime(day, start));
        c.totalSeconds = seconds;
        if (upload)
            c.uploadTime = DbDateTime(QDateTime(day, *upload));
        else
            c.uploadTime = std::optional<DbDateTime>();
        c.createdAt = DbDateTime(QDateTime(day, start));
        TestSupport::run(db()->insertTimerHistory(c));
    }

    FakeClock clock;
    TestStore store;
    Registry registry;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
