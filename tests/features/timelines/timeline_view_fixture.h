#pragma once

#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store with the timelines holder, a fake sync engine, a fixed
// clock and an open workspace.
struct TimelineViewFixture {
    TimelineViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(timelineProvider,
                          new TimelineNotifier(registry.read(databaseProvider), sync,
                                               registry.read(selectedUserIdProvider),
                                               [] { return std::optional<QString>(QStringLiteral("u1")); }));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(1000, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    TimelineNotifier* timelines() { return registry.read(timelineProvider); }

    void seed(const QString& id, const QString& title = QString(), std::optional<QString> expect = std::nullopt) {
        TimelinesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = title.isEmpty() ? QStringLiteral("Timeline ") + id : title;
        row.timeExpect = expect;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertTimeline(row));
    }
    void share(const QString& id, const QString& timelineId, qint64 seconds, const QDateTime& start) {
        TimerTimelinesCompanion row;
        row.id = id;
        row.runId = QStringLiteral("run_") + id;
        row.timelineId = timelineId;
        row.title = QStringLiteral("t");
        row.startTime = DbDateTime(start);
        row.elapsedSeconds = seconds;
        TestSupport::run(db()->insertTimerTimeline(row));
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
