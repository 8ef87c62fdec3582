#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/timelines/models/timeline_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;

struct TimelineInput {
    QString title;
    QString timeToSpendIn;
    QString description;
    QString timeExpect;
    QString workspaceId;
};

// One run's share of a timeline, as its history lists it.
struct TimelineRunShare {
    // The share's own row.
    QString id;
    QDateTime startTime;
    qint64 elapsedSeconds = 0;
    // The stopwatch run is still being timed (running or paused): its share is not known yet.
    bool running = false;
    bool operator==(const TimelineRunShare&) const = default;
};

// The timelines of each loaded workspace, and every change to them. A change writes the local
// row flagged for push, reloads the workspace, starts a sync without waiting and logs the
// action. Only one load runs at a time: a load asked for while one runs is run after it.
class TimelineNotifier final : public RecordHolder<QHash<QString, QList<TimelineModel>>> {
    Q_OBJECT

public:
    TimelineNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                     UserIdSource signedInUser, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    QList<TimelineModel> timelinesFor(const QString& workspaceId) const { return state().value(workspaceId); }
    std::optional<QString> lastWorkspaceId() const { return _loads.lastKey(); }

    QCoro::Task<> loadTimelines(QString workspaceId);
    // Returns the new timeline's id.
    QCoro::Task<QString> addTimeline(TimelineInput input);
    // Writes every field; an unknown id writes nothing. A timeline that never reached the server
    // is saved locally and stays flagged, so the next push sends it as a creation.
    QCoro::Task<> updateTimeline(QString timelineId, TimelineInput input);
    QCoro::Task<> deleteTimeline(QString workspaceId, QString timelineId);
    // Sum of the seconds the stopwatch attached to the timeline; 0 without runs.
    QCoro::Task<qint64> getTotalElapsedForTimeline(QString timelineId);
    // The totals of many timelines in one pass over the store.
    QCoro::Task<QHash<QString, qint64>> getTotalsForTimelines(QStringList timelineIds);
    // The run shares attached to a timeline, in stored order; the shares of a run the stopwatch
    // is still timing are marked as running.
    QCoro::Task<QList<TimelineRunShare>> getRunShares(QString timelineId);

    // The stored timeline of that id, for an editor opened before its workspace was loaded.
    QCoro::Task<std::optional<TimelineModel>> findTimeline(QString id);
};

extern const Provider<TimelineNotifier> timelineProvider;

// The selected timeline, shared by every workspace.
using SelectedTimelineIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedTimelineIdHolder> selectedTimelineIdProvider;
