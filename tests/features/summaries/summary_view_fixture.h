/*
 * Gives view tests of summaries a ready registry: construction puts a notifier over the fixture's
 * own store and fake sync behind summariesProvider, then selects ws_1. seed() writes straight to
 * the store, past the notifier, with the workspace id fixed to match the selected one.
 */
#pragma once

#include "core/providers/selected_user_provider.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the summaries holder, a fake sync engine, a fixed clock
// and an open workspace.
struct SummaryViewFixture : ViewFixture {
    SummaryViewFixture()
        : ViewFixture(QSize(900, 700)) {
        registry.override(
            summariesProvider,
            new SummariesNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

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
        // Seeded rows share one creation second, so creation time alone cannot put them in order.
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertRow(row));
    }
};
