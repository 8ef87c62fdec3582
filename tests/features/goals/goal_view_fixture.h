#pragma once

#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QVBoxLayout>

// A registry over a temporary store with the goal holders, a fake sync engine, a fixed clock and
// an open workspace.
struct GoalViewFixture {
    GoalViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        const auto user = [] { return std::optional<QString>(QStringLiteral("u1")); };
        registry.override(goalBooksProvider, new GoalBooksNotifier(registry.read(databaseProvider), sync,
                                                                   registry.read(selectedUserIdProvider), user));
        registry.override(goalsProvider, new GoalsNotifier(registry.read(databaseProvider), sync,
                                                           registry.read(selectedUserIdProvider), user));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(1000, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    GoalBooksNotifier* books() { return registry.read(goalBooksProvider); }
    GoalsNotifier* goals() { return registry.read(goalsProvider); }

    void book(const QString& id, const QString& title = QString(), const QString& workspaceId = QStringLiteral("ws_1"),
              std::optional<QString> serverId = {}) {
        GoalBooksCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.serverId = serverId;
        row.workspaceId = workspaceId;
        row.title = title.isEmpty() ? QStringLiteral("Book ") + id : title;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertGoalBook(row));
    }
    void goal(const QString& id, const QString& bookId, const QString& description, bool completed = false,
              std::optional<QString> serverId = {}) {
        GoalsCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.serverId = serverId;
        row.goalBookId = bookId;
        row.description = description;
        row.completed = completed;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertGoal(row));
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
