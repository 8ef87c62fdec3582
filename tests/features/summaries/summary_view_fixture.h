#pragma once

#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store with the summaries holder, a fake sync engine, a fixed clock
// and an open workspace.
struct SummaryViewFixture {
    SummaryViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(summariesProvider,
                          new SummariesNotifier(registry.read(databaseProvider), sync,
                                                registry.read(selectedUserIdProvider),
                                                [] { return std::optional<QString>(QStringLiteral("u1")); }));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(900, 700);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    SummariesNotifier* summaries() { return registry.read(summariesProvider); }

    void seed(const QString& id, const QString& title, const QString& importance = QStringLiteral("Standard"),
              std::optional<QString> description = {}) {
        SummariesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = title;
        row.importance = importance;
        row.description = description;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertSummary(row));
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
