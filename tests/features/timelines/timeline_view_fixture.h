/*
 * Sets up view tests of timelines: construction puts a notifier over the fixture's store and fake
 * sync behind timelineProvider, then selects ws_1. seed() and share() write timelines and their
 * timed runs straight to the store, past the notifier, so state that is already loaded is not
 * updated by these methods themselves.
 */
#pragma once

#include "core/providers/selected_user_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the timelines holder, a fake sync engine, a fixed
// clock and an open workspace.
struct TimelineViewFixture : ViewFixture {
    TimelineViewFixture()
        : ViewFixture(QSize(1000, 760)) {
        registry.override(
            timelineProvider,
            new TimelineNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

    TimelineNotifier* timelines() { return registry.read(timelineProvider); }

    void seed(const QString& id, const QString& title = QString(),
              std::optional<QString> expect = std::nullopt) {
        TimelinesCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        // An empty title is replaced by one built from the id, so seeding id 1 without a title
        // stores Timeline 1.
        row.title = title.isEmpty() ? QStringLiteral("Timeline ") + id : title;
        row.timeExpect = expect;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertRow(row));
    }
    void share(const QString& id, const QString& timelineId, qint64 seconds, const QDateTime& start) {
        TimerTimelinesCompanion row;
        row.id = id;
        // Each share gets a run named after its own id, so share a belongs to run_a and two shares
        // never meet in one run unless their ids match.
        row.runId = QStringLiteral("run_") + id;
        row.timelineId = timelineId;
        row.title = QStringLiteral("t");
        row.startTime = DbDateTime(start);
        row.elapsedSeconds = seconds;
        TestSupport::run(db()->insertRow(row));
    }
};
