/*
 * Carries timelines between the local store and the views. Loading maps stored rows to models
 * through toTimelineModel; adding, updating and deleting each build a log action and a reload for
 * the workspace and leave the write to _changes. Totals, run shares and single lookups are read
 * from the store on demand and returned to the caller without entering the shared state. The
 * providers at the end build the notifier and the holder of the selected id.
 */
#include "features/timelines/providers/timeline_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>
#include <QSet>

using HolderSupport::Action;

namespace {
const QString kTimelinesFeature = QStringLiteral("timelines");

TimelineModel toTimelineModel(const Timeline& row) {
    // Filled by position, so this order must follow the fields of TimelineModel. The last three
    // share one type, and swapping them would still compile.
    return TimelineModel{row.id, row.title, row.timeToSpendIn, row.description, row.timeExpect};
}

// The columns the editor writes, for a new timeline and a changed one alike.
TimelinesCompanion timelineRow(const TimelineInput& input) {
    // The id and the user are left unset here: addTimeline adds both to the row, while
    // updateTimeline passes the id separately and sets no user.
    TimelinesCompanion row;
    row.workspaceId = input.workspaceId;
    row.title = input.title;
    row.timeToSpendIn = input.timeToSpendIn;
    row.description = input.description;
    row.timeExpect = input.timeExpect;
    return row;
}
} // namespace

TimelineNotifier::TimelineNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                                   UserIdSource signedInUser, UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kTimelinesFeature,
          QStringLiteral("TimelineNotifier"), [this](QString id) { return loadTimelines(std::move(id)); },
          parent) {
}

QCoro::Task<> TimelineNotifier::loadTimelines(QString workspaceId) {
    return loadRecords<Timeline>(std::move(workspaceId), toTimelineModel,
                                 QStringLiteral("Timelines load failed: "),
                                 QStringLiteral("TimelineNotifier"));
}

QCoro::Task<QString> TimelineNotifier::addTimeline(TimelineInput input) {
    // Made before the write, so that the row, the logged action and the returned value all carry
    // the same id.
    const QString id = IdSource::instance().next();
    TimelinesCompanion row = timelineRow(input);
    row.id = id;
    row.userId = signedInUser();
    const HolderSupport::Action action{QStringLiteral("create"),
                                       QStringLiteral("TimelineAddEditPage"),
                                       input.workspaceId,
                                       {{QStringLiteral("id"), id}, {QStringLiteral("title"), input.title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(input.workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

QCoro::Task<> TimelineNotifier::updateTimeline(QString timelineId, TimelineInput input) {
    TimelinesCompanion row = timelineRow(input);
    const HolderSupport::Action action{
        QStringLiteral("update"),
        QStringLiteral("TimelineAddEditPage"),
        input.workspaceId,
        {{QStringLiteral("id"), timelineId}, {QStringLiteral("title"), input.title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(input.workspaceId);
    co_await _changes.update<Timeline>(timelineId, std::move(row), reload, action);
}

QCoro::Task<> TimelineNotifier::deleteTimeline(QString workspaceId, QString timelineId) {
    const HolderSupport::Action action{QStringLiteral("delete"),
                                       QStringLiteral("TimelineList"),
                                       workspaceId,
                                       {{QStringLiteral("id"), timelineId}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.removeStored<Timeline>(timelineId, QStringLiteral("Timeline"), reload, action);
}

QCoro::Task<qint64> TimelineNotifier::getTotalElapsedForTimeline(QString timelineId) {
    co_return co_await _store->getTotalElapsedForTimeline(timelineId);
}

QCoro::Task<QHash<QString, qint64>> TimelineNotifier::getTotalsForTimelines(QStringList timelineIds) {
    // Starting each id at 0 gives a timeline without shares an entry too, since GROUP BY returns
    // no row for it. An empty list runs no query and gives an empty hash.
    QHash<QString, qint64> totals;
    for (const QString& id : std::as_const(timelineIds))
        totals.insert(id, 0);
    // One grouped query per few hundred tiles instead of one per tile (and within SQLite's
    // limit of bound values).
    constexpr int chunk = 500;
    // With 1200 ids the steps start at 0, 500 and 1000 and take 500, 500 and 200, as mid() stops
    // at the end of the list. An id that occurs twice is not counted double, because insert()
    // replaces the earlier value.
    for (qsizetype from = 0; from < timelineIds.size(); from += chunk) {
        const QStringList ids = timelineIds.mid(from, chunk);
        // One mark for each id, so three ids give "?, ?, ?"; the ids themselves are bound as
        // arguments and do not become part of the SQL text. Marks and arguments must grow
        // together.
        QStringList marks;
        QList<SqlValue> args;
        for (const QString& id : ids) {
            marks << QStringLiteral("?");
            args << SqlValue(id);
        }
        const QList<SqlRow> rows = co_await _store->customSelect(
            QStringLiteral("SELECT timeline_id, COALESCE(SUM(elapsed_seconds), 0) FROM timer_timelines "
                           "WHERE timeline_id IN (%1) GROUP BY timeline_id")
                .arg(marks.join(QStringLiteral(", "))),
            args);
        for (const SqlRow& row : rows)
            totals.insert(row.at(0).toText(), row.at(1).toInteger());
    }
    co_return totals;
}

QCoro::Task<QList<TimelineRunShare>> TimelineNotifier::getRunShares(QString timelineId) {
    const QList<TimerTimeline> rows = co_await _store->getTimerTimelinesForTimeline(timelineId);
    // The stopwatch keeps the timelines of its current run as rows of that run from the moment
    // they are attached; their time is written when the run is uploaded.
    const QList<TimerStateTableData> timers = co_await _store->select(Query<TimerStateTableData>());
    QSet<QString> currentRuns;
    for (const TimerStateTableData& timer : timers) {
        // A paused timer counts as well, as its run can still go on. A timer without a run id is
        // passed over, which also keeps the dereference below valid.
        if ((timer.isRunning || timer.isPaused) && timer.currentRunId)
            currentRuns.insert(*timer.currentRunId);
    }
    // Keeps the order of the stored rows. A share whose run is in currentRuns is marked as running
    // but still carries its stored seconds, so a view has to look at the flag before it shows
    // them.
    QList<TimelineRunShare> shares;
    shares.reserve(rows.size());
    for (const TimerTimeline& row : rows)
        shares << TimelineRunShare{row.id, row.startTime.toLocal(), row.elapsedSeconds,
                                   currentRuns.contains(row.runId)};
    co_return shares;
}

QCoro::Task<std::optional<TimelineModel>> TimelineNotifier::findTimeline(QString id) {
    return HolderSupport::findModel<Timeline>(_store, std::move(id), toTimelineModel);
}

// The signed-in user is looked up at each call and not captured once, so a timeline added after a
// change of account gets the current user. The lookup holds the registry by reference, so the
// registry must outlive the notifier.
const Provider<TimelineNotifier> timelineProvider(QStringLiteral("timelineProvider"), [](Registry& registry) {
    return new TimelineNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        registry.read(activityLoggerProvider));
});

const Provider<SelectedTimelineIdHolder>
    selectedTimelineIdProvider(QStringLiteral("selectedTimelineIdProvider"),
                               [](Registry&) { return new SelectedTimelineIdHolder(std::nullopt); });
