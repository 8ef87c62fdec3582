/*
 * Prepares goal views for tests: the constructor replaces the goal providers with notifiers over
 * the fixture's database and opens ws_1, while book() and goal() write rows straight into that
 * database. The notifiers are not told of such rows, so tests seed first and load afterwards, or
 * let the view read them.
 */
#pragma once

#include "core/providers/selected_user_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the goal holders, a fake sync engine, a fixed clock and
// an open workspace.
struct GoalViewFixture : ViewFixture {
    GoalViewFixture()
        : ViewFixture(QSize(1000, 760)) {
        registry.override(
            goalBooksProvider,
            new GoalBooksNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.override(goalsProvider,
                          new GoalsNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

    GoalBooksNotifier* books() { return registry.read(goalBooksProvider); }
    GoalsNotifier* goals() { return registry.read(goalsProvider); }

    // An empty title becomes "Book " plus the id, so id "a" gives "Book a". needsPush is false, so
    // the row does not count as a local change waiting for sync.
    void book(const QString& id, const QString& title = QString(),
              const QString& workspaceId = QStringLiteral("ws_1"), std::optional<QString> serverId = {}) {
        GoalBooksCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.serverId = serverId;
        row.workspaceId = workspaceId;
        row.title = title.isEmpty() ? QStringLiteral("Book ") + id : title;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertRow(row));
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
        // Every seeded row gets this same creation time, so it cannot be used to tell goals apart.
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertRow(row));
    }
};
