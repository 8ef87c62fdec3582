/*
 * Runs one stopwatch per workspace and keeps it in step with the database. The held state maps a
 * workspace id to its TimerData; a transition copies one entry, changes the copy and hands it to
 * publish. The current run is mirrored in a single state row per workspace, its breaks and
 * attached timelines in rows keyed by run id, and _loadWorkspaceTimer rebuilds the entry from
 * these. Other code can run at a co_await, so play, stop, upload and reloadHistory read the entry
 * again after waiting. Upload turns the current run into a history row and starts a sync, and a
 * small holder at the end narrows the state to one workspace.
 */
#include "features/timer/providers/timer_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <stdexcept>

namespace {
// Run starts, breaks and totals all take the present time from here, so they are measured against
// the same Clock.
QDateTime now() {
    return Clock::current().now();
}
} // namespace

// The two selection holders, the user source and the logger may be absent and are checked before
// use; the store and the sync service are used unchecked, so they must be given and outlive this
// object.
TimerNotifier::TimerNotifier(AppDatabase* store, SyncService* sync,
                             SelectedWorkspaceIdHolder* selectedWorkspace, SelectedUserIdHolder* memberFilter,
                             UserIdSource signedInUser, UserActivityLogger* log, QObject* parent)
    : StateHolder({}, parent)
    , _store(store)
    , _log(log)
    , _sync(sync)
    , _selectedWorkspace(selectedWorkspace)
    , _memberFilter(memberFilter)
    , _signedInUser(std::move(signedInUser)) {
    if (_selectedWorkspace) {
        connect(_selectedWorkspace, &HolderBase::changed, this, [this] {
            const std::optional<QString> next = _selectedWorkspace->state();
            // Comparing with the previous id skips notifications that leave the selection where it
            // was, and a cleared selection loads nothing.
            if (next && next != _selectedWorkspace->previous())
                spawn(_loadWorkspaceTimer(*next), QStringLiteral("TimerNotifier.selectedWorkspace"));
        });
    }
    if (_memberFilter) {
        // The member filter decides which runs readTodaysRuns returns, so a new filter makes the
        // shown history stale. Only the selected workspace is loaded again, and without a
        // selection nothing happens.
        connect(_memberFilter, &HolderBase::changed, this, [this] {
            if (const std::optional<QString> ws =
                    _selectedWorkspace ? _selectedWorkspace->state() : std::nullopt)
                spawn(_loadWorkspaceTimer(*ws), QStringLiteral("TimerNotifier.memberFilter"));
        });
    }
}

// Returns a copy, so editing the result changes nothing until it is passed to publish.
TimerData TimerNotifier::dataFor(const QString& workspaceId) const {
    return state().value(workspaceId);
}

// Replaces one entry in a copy of the map and sets the whole map. Publishing also adds an entry
// that was missing, and loadState and reloadHistory take the presence of an entry to mean that the
// timer is loaded.
void TimerNotifier::publish(const QString& workspaceId, const TimerData& data) {
    auto next = state();
    next.insert(workspaceId, data);
    set(next);
}

// Writes the entry in the background, so no transition waits for the log; without a logger it does
// nothing.
void TimerNotifier::log(const QString& action, const QString& workspaceId, const QJsonObject& metadata) {
    if (_log)
        spawn(
            _log->log(action, QStringLiteral("timer"), metadata, QStringLiteral("TimerScreen"), workspaceId),
            QStringLiteral("TimerNotifier.log"));
}

// Worked out anew on each call, so the first read after midnight already asks for the new day.
QDateTime TimerNotifier::_todayMidnight() {
    return TimerRules::dayStart(now().date());
}

// Starts a run from the initial state, resumes it from the paused one, and only refreshes the
// shown seconds when already running, so a repeated press never opens a second run. The id is
// taken by value because the coroutine still needs it after its waits, when a caller's string may
// be gone.
QCoro::Task<> TimerNotifier::play(QString workspaceId) {
    TimerData data = dataFor(workspaceId);
    switch (data.state) {
    case TimerState::running:
        if (data.currentRun) {
            data.displaySeconds = data.currentRun->netSeconds(now());
            publish(workspaceId, data);
        }
        co_return;
    case TimerState::initial: {
        TimerRun run;
        run.runId = IdSource::instance().next();
        run.startTime = now();
        data.state = TimerState::running;
        data.currentRun = run;
        data.displaySeconds = 0;
        // Must come before _persistState and _persistAttachments, since both read the run back
        // from the published entry.
        publish(workspaceId, data);
        co_await _persistState(workspaceId, true, false);
        // Timelines attached before the run existed had no run id to be stored under; this is the
        // first moment their rows can be written.
        co_await _persistAttachments(workspaceId);
        log(QStringLiteral("play"), workspaceId, {{QStringLiteral("runId"), run.runId}});
        co_return;
    }
    case TimerState::paused:
        break;
    }
    // A resume writes to the store before it publishes, so the state still reads paused during the
    // write. The set is what turns away a second press in that time.
    if (!data.currentRun || _resuming.contains(workspaceId))
        co_return;
    // The break still to be ended is the one without a resume time, which pause leaves open and a
    // load restores as open.
    const auto open = std::find_if(data.currentRun->pauses.cbegin(), data.currentRun->pauses.cend(),
                                   [](const TimerPauseModel& p) { return !p.resumeTime; });
    if (open == data.currentRun->pauses.cend())
        throw std::runtime_error("The paused run has no open break to end.");
    _resuming.insert(workspaceId);
    // Clears the mark on every way out, including an exception from the store; otherwise this
    // workspace could not be resumed again while the object lives.
    const auto done = qScopeGuard([this, workspaceId] { _resuming.remove(workspaceId); });
    co_await _store->updatePauseResume(open->id, now());
    // The state may have moved on while the store wrote (a stop, a load).
    TimerData current = dataFor(workspaceId);
    // The run id is compared as well as the state, because the run may have been stopped and
    // another one started and paused during the write. Without this a discarded run would come
    // back.
    if (current.state != TimerState::paused || !current.currentRun ||
        current.currentRun->runId != data.currentRun->runId)
        co_return;
    const QDateTime resumedAt = now();
    TimerRun run = *current.currentRun;
    for (TimerPauseModel& pause : run.pauses) {
        if (!pause.resumeTime)
            pause.resumeTime = resumedAt;
    }
    current.state = TimerState::running;
    current.currentRun = run;
    current.displaySeconds = run.netSeconds(now());
    publish(workspaceId, current);
    co_await _persistState(workspaceId, true, false);
    log(QStringLiteral("resume"), workspaceId, {{QStringLiteral("runId"), run.runId}});
}

// Opens a break that has a stop time but no resume time. A second press finds the state already
// paused and returns, so a run does not collect two open breaks this way.
QCoro::Task<> TimerNotifier::pause(QString workspaceId) {
    TimerData data = dataFor(workspaceId);
    if (data.state != TimerState::running || !data.currentRun)
        co_return;
    TimerPauseModel pause;
    pause.id = IdSource::instance().next();
    pause.stopTime = now();
    TimerRun run = *data.currentRun;
    run.pauses << pause;
    data.state = TimerState::paused;
    data.currentRun = run;
    data.displaySeconds = run.netSeconds(now());
    publish(workspaceId, data);

    TimerPausesCompanion row;
    // The row shares its id with the break in memory; play later uses that id to write the resume
    // time to the right row.
    row.id = pause.id;
    row.runId = run.runId;
    row.stopTime = DbDateTime(pause.stopTime);
    row.resumeTime = sqlNull;
    row.durationSeconds = qint64(0);
    row.needsPush = true;
    row.createdAt = DbDateTime(now());
    co_await _store->insertRow(row);
    co_await _persistState(workspaceId, false, true);
    log(QStringLiteral("pause"), workspaceId, {{QStringLiteral("runId"), run.runId}});
}

// Discards the current run: its breaks and timeline rows are deleted and no history row is
// written. Without a current run it still resets the entry and removes the state row.
QCoro::Task<> TimerNotifier::stop(QString workspaceId) {
    TimerData data = dataFor(workspaceId);
    if (data.currentRun) {
        const QString runId = data.currentRun->runId;
        co_await _store->deletePausesForRun(runId);
        co_await _store->deleteTimerTimelinesForRun(runId);
        log(QStringLiteral("stop_reset"), workspaceId, {{QStringLiteral("runId"), runId}});
    }
    // Read again because the deletes above waited; a history reloaded meanwhile is kept, and only
    // the run's own fields are reset.
    data = dataFor(workspaceId);
    data.state = TimerState::initial;
    data.currentRun.reset();
    data.displaySeconds = 0;
    data.activeTimelines.clear();
    publish(workspaceId, data);
    // With the row gone, the next load finds nothing stored and yields the initial state instead
    // of the discarded run.
    co_await _store->deleteById<TimerStateTableData>(stateRowId(workspaceId));
}

// Brings the shown seconds up to date for a running timer and ignores an unknown, paused or
// initial one. It looks at the entry in place and copies it only when there is something to
// publish.
void TimerNotifier::tick(const QString& workspaceId) {
    const auto it = state().constFind(workspaceId);
    if (it == state().cend() || it->state != TimerState::running || !it->currentRun)
        return;
    // Computed from the run and the clock, not counted up by one, so late or missed ticks lose no
    // time: after a 40 second gap the next tick jumps to the right value.
    const qint64 seconds = it->currentRun->netSeconds(now());
    // Nothing to publish while the shown second stands.
    if (seconds == it->displaySeconds)
        return;
    TimerData data = *it;
    data.displaySeconds = seconds;
    publish(workspaceId, data);
}

// Writes the workspace's state row from the published entry, so callers publish first. The row id
// depends on the workspace alone, which is why starting, pausing and resuming all address the same
// row. The two flags come from the caller and must match the state just published.
QCoro::Task<> TimerNotifier::_persistState(QString workspaceId, bool running, bool paused) {
    const TimerData data = dataFor(workspaceId);
    TimerStateTableCompanion row;
    row.id = stateRowId(workspaceId);
    // _loadWorkspaceTimer does not read this number back; it works the seconds out again from the
    // start time and the breaks.
    row.accumulatedSeconds = data.currentRun ? data.currentRun->netSeconds(now()) : data.displaySeconds;
    if (data.currentRun) {
        row.startTime = DbDateTime(data.currentRun->startTime);
        row.currentRunId = data.currentRun->runId;
    } else {
        row.startTime = sqlNull;
        row.currentRunId = sqlNull;
    }
    row.isRunning = running;
    row.isPaused = paused;
    row.updatedAt = DbDateTime(now());
    co_await _store->insertRow(row);
}

QCoro::Task<> TimerNotifier::_persistAttachments(QString workspaceId) {
    const TimerData data = dataFor(workspaceId);
    // Without a run there is no run id to store under, so attachments stay in memory until play
    // calls this again.
    if (!data.currentRun)
        co_return;
    const QString runId = data.currentRun->runId;
    QList<TimerTimelinesCompanion> rows;
    for (const ActiveTimeline& timeline : data.activeTimelines) {
        TimerTimelinesCompanion row;
        row.id = timeline.id;
        row.runId = runId;
        row.timelineId = timeline.timelineId;
        row.title = timeline.title;
        row.startTime = DbDateTime(timeline.startTime);
        row.elapsedSeconds = qint64(0);
        row.uploadTime = sqlNull;
        // Pushed with its run, when the upload rewrites it.
        row.needsPush = false;
        row.createdAt = DbDateTime(now());
        rows << row;
    }
    // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
    std::function<void(Batch&)> write = [runId, rows](Batch& batch) {
        // Deleting the run's rows before inserting the present list makes the store match memory,
        // including attachments that were removed. With an empty list only the delete remains.
        batch.deleteWhere(Query<TimerTimeline>().where(TimerTimelinesTable::runId, runId));
        for (const TimerTimelinesCompanion& row : rows)
            batch.insert(row);
    };
    co_await _store->batch(std::move(write));
}

// Reads the runs of the current day, narrowed by the member filter if one is set. The query is
// given no workspace, so its result does not depend on which timer asked.
QCoro::Task<QList<HistoryEntry>> TimerNotifier::readTodaysRuns() {
    const std::optional<QString> filter = _memberFilter ? _memberFilter->state() : std::nullopt;
    const QList<TimerHistoryData> rows = co_await _store->getTimerHistoryForDate(_todayMidnight(), filter);
    QList<HistoryEntry> history;
    history.reserve(rows.size());
    for (const TimerHistoryData& row : rows)
        history << HistoryEntry::of(row);
    co_return history;
}

QCoro::Task<> TimerNotifier::reloadHistory(QString workspaceId) {
    // A timer not loaded yet reads its runs with the rest when it is.
    if (!state().contains(workspaceId))
        co_return;
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto reading = readTodaysRuns();
    QList<HistoryEntry> history = co_await std::move(reading);
    // Checked a second time because the entry may have gone while the runs were read; publishing
    // then would create a timer that counts as loaded without its stored run.
    if (!state().contains(workspaceId))
        co_return;
    // The timer as it stands once the runs are read: only its history is replaced, and the runs
    // that stayed keep their selection.
    TimerData data = dataFor(workspaceId);
    QSet<QString> selected;
    for (const HistoryEntry& entry : std::as_const(data.history)) {
        if (entry.isSelected)
            selected.insert(entry.id);
    }
    // Selection is carried over by id. If a and b were shown with b selected and the new reading
    // is b and c, then b stays selected and c starts unselected.
    for (HistoryEntry& entry : history)
        entry.isSelected = selected.contains(entry.id);
    data.history = std::move(history);
    publish(workspaceId, data);
}

// Builds the entry from stored rows alone and replaces the present one without merging, so
// attachments made before a run was started are lost by it. The run, its breaks and its
// attachments come back only if the state row says running or paused.
QCoro::Task<> TimerNotifier::_loadWorkspaceTimer(QString workspaceId) {
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    auto reading = readTodaysRuns();
    const QList<HistoryEntry> history = co_await std::move(reading);
    const std::optional<TimerStateTableData> stored =
        co_await _store->getById<TimerStateTableData>(stateRowId(workspaceId));
    TimerData data;
    data.history = history;
    if (stored) {
        TimerRun run;
        // value_or evaluates its argument in either case, so a fresh id is drawn even when the
        // stored one is used.
        run.runId = stored->currentRunId.value_or(IdSource::instance().next());
        run.startTime = stored->startTime ? stored->startTime->toLocal() : now();
        if ((stored->isRunning || stored->isPaused) && stored->currentRunId) {
            const QList<TimerPause> pauses = co_await _store->getPausesForRun(*stored->currentRunId);
            for (const TimerPause& p : pauses) {
                TimerPauseModel pause{p.id, p.stopTime.toLocal(), std::nullopt};
                // A break without a stored resume time stays open in memory, which is what play
                // looks for when the run is resumed.
                if (p.resumeTime)
                    pause.resumeTime = p.resumeTime->toLocal();
                run.pauses << pause;
            }
        }
        // Running is tested first and wins if both flags are set. A row with neither flag gives
        // the initial state, and the run built above is then dropped.
        data.state = stored->isRunning  ? TimerState::running
                     : stored->isPaused ? TimerState::paused
                                        : TimerState::initial;
        if (data.state != TimerState::initial) {
            data.currentRun = run;
            // Measured up to now, so a run that was left running also counts the time during which
            // the application was closed.
            data.displaySeconds = run.netSeconds(now());
            // The timelines attached to the run before the application closed.
            if (stored->currentRunId) {
                const QList<TimerTimeline> attached =
                    co_await _store->getTimelinesForRun(*stored->currentRunId);
                for (const TimerTimeline& row : attached)
                    data.activeTimelines
                        << ActiveTimeline{row.id, row.timelineId, row.title, row.startTime.toLocal()};
            }
        }
    }
    publish(workspaceId, data);
}

// Loads the timers of all stored workspaces, one after the other, on the first call only.
QCoro::Task<> TimerNotifier::_ensureInitialized() {
    if (_initialized)
        co_return;
    // Set before the first wait, so a second caller arriving during the load does not start it
    // again. That caller returns at once, possibly before its own workspace is loaded.
    _initialized = true;
    const QList<Workspace> workspaces = co_await _store->getWorkspaces();
    for (const Workspace& workspace : workspaces)
        co_await _loadWorkspaceTimer(workspace.id);
}

QCoro::Task<> TimerNotifier::loadState(QString workspaceId) {
    co_await _ensureInitialized();
    // Covers a workspace that was not in the stored list, and a caller that returned early because
    // another one is still loading the rest.
    if (!state().contains(workspaceId))
        co_await _loadWorkspaceTimer(workspaceId);
}

// Stores the run as history, resets the timer, then starts a sync and reloads. The batch comes
// first: if it throws, the published run and its state row are untouched and the upload can be
// tried again.
QCoro::Task<> TimerNotifier::upload(QString workspaceId) {
    const TimerData data = dataFor(workspaceId);
    if (!data.currentRun)
        co_return;
    const TimerRun run = *data.currentRun;
    const QList<ActiveTimeline> attached = data.activeTimelines;
    const std::optional<QString> userId = _signedInUser ? _signedInUser() : std::nullopt;
    // One moment serves the net total, the timelines' elapsed time and the stored upload time, so
    // these figures agree however long the writes take.
    const QDateTime uploadTime = now();
    // A run belongs to the day it started: begun at 23:50 and uploaded at 00:20, it is filed under
    // the earlier date.
    const QDateTime date = TimerRules::dayStart(run.startTime.date());
    const qint64 net = run.netSeconds(uploadTime);
    qint64 pauseSum = 0;
    for (const TimerPauseModel& pause : run.pauses)
        pauseSum += pause.durationSeconds();
    const HistoryEntry entry{run.runId, date, run.startTime, net, uploadTime, false};

    TimerHistoryCompanion history;
    history.id = run.runId;
    history.userId = userId;
    history.workspaceId = workspaceId;
    history.date = DbDateTime(date);
    history.startTime = DbDateTime(run.startTime);
    history.totalSeconds = net;
    history.pauseSeconds = pauseSum;
    history.uploadTime = DbDateTime(uploadTime);
    history.isRunning = false;
    history.needsPush = true;
    history.createdAt = DbDateTime(now());
    QList<TimerTimelinesCompanion> shares;
    for (const ActiveTimeline& timeline : attached) {
        TimerTimelinesCompanion row;
        // The same id that _persistAttachments used, so the interim row becomes the final one, now
        // with its elapsed time and marked for pushing.
        row.id = timeline.id;
        row.runId = run.runId;
        row.timelineId = timeline.timelineId;
        row.title = timeline.title;
        row.startTime = DbDateTime(timeline.startTime);
        // Runs from attachment to upload, and the run's breaks are not passed in: attached at
        // 10:05:00 and uploaded at 10:35:00 gives 1800 seconds.
        row.elapsedSeconds = TimerRules::wholeSecondsBetween(timeline.startTime, uploadTime);
        row.uploadTime = DbDateTime(uploadTime);
        row.needsPush = true;
        row.createdAt = DbDateTime(now());
        shares << row;
    }
    // The run and its shares are stored together or not at all.
    // Named first: GCC 12 destroys a temporary made inside a co_await expression twice.
    std::function<void(Batch&)> writeRun = [history, shares](Batch& batch) {
        batch.insert(history);
        for (const TimerTimelinesCompanion& row : shares)
            batch.insert(row);
    };
    co_await _store->batch(std::move(writeRun));

    // Taken afresh after the write, so the new entry is put in front of the history as it stands
    // now and not as it was when the upload began.
    TimerData next = dataFor(workspaceId);
    next.state = TimerState::initial;
    next.currentRun.reset();
    next.displaySeconds = 0;
    next.activeTimelines.clear();
    next.history.prepend(entry);
    publish(workspaceId, next);
    // Has to finish before the reload below, which would otherwise find the row and bring the
    // uploaded run back as the current one. The sync is spawned, so the reset does not wait for
    // the network.
    co_await _store->deleteById<TimerStateTableData>(stateRowId(workspaceId));
    spawn(_sync->syncNow(), QStringLiteral("TimerNotifier.upload"));
    co_await _loadWorkspaceTimer(workspaceId);
    log(QStringLiteral("upload"), workspaceId,
        {{QStringLiteral("runId"), run.runId},
         {QStringLiteral("totalSeconds"), run.netSeconds(uploadTime)},
         {QStringLiteral("timelineCount"), int(attached.size())}});
}

// Flips the mark in memory only; nothing is stored. An id that is not in the history changes no
// mark.
void TimerNotifier::toggleHistorySelection(const QString& workspaceId, const QString& entryId) {
    TimerData data = dataFor(workspaceId);
    for (HistoryEntry& entry : data.history) {
        if (entry.id == entryId)
            entry.isSelected = !entry.isSelected;
    }
    publish(workspaceId, data);
}

// Deletes the runs that were selected at the time of the call. The ids are gathered before the
// first wait, so later changes to the selection do not alter what is deleted.
QCoro::Task<> TimerNotifier::deleteSelected(QString workspaceId) {
    QStringList ids;
    for (const HistoryEntry& entry : dataFor(workspaceId).history) {
        if (entry.isSelected)
            ids << entry.id;
    }
    if (ids.isEmpty())
        co_return;
    for (const QString& id : std::as_const(ids)) {
        const std::optional<TimerHistoryData> row = co_await _store->getById<TimerHistoryData>(id);
        // The server copy goes first, while the local row still holds its server id; if that call
        // throws, this run's local rows remain. A run that has no server id is deleted locally
        // only.
        if (row && row->serverId && !row->serverId->isEmpty())
            co_await _sync->deleteFromServer(QStringLiteral("TimerTime"), *row->serverId);
        // The run goes with its breaks and attached-timeline shares, so no total still counts it.
        std::function<void(Batch&)> deleteRun = [id](Batch& batch) {
            batch.deleteWhere(Query<TimerHistoryData>().where(TimerHistoryTable::id, id));
            batch.deleteWhere(Query<TimerPause>().where(TimerPausesTable::runId, id));
            batch.deleteWhere(Query<TimerTimeline>().where(TimerTimelinesTable::runId, id));
        };
        co_await _store->batch(std::move(deleteRun));
    }
    co_await _loadWorkspaceTimer(workspaceId);
    spawn(_sync->syncNow(), QStringLiteral("TimerNotifier.deleteSelected"));
    log(QStringLiteral("delete_selected"), workspaceId,
        {{QStringLiteral("count"), int(ids.size())},
         {QStringLiteral("ids"), QJsonArray::fromStringList(ids)}});
}

// Works with or without a current run. The same timeline may be attached more than once, since
// each attachment has its own id and start time.
void TimerNotifier::addActiveTimeline(const QString& workspaceId, const QString& timelineId,
                                      const QString& title) {
    TimerData data = dataFor(workspaceId);
    // The id source keeps two attachments made within one millisecond apart.
    data.activeTimelines << ActiveTimeline{IdSource::instance().next(), timelineId, title, now()};
    // Published before the spawn, because _persistAttachments stores the list it finds in the
    // published entry.
    publish(workspaceId, data);
    spawn(_persistAttachments(workspaceId), QStringLiteral("TimerNotifier.addActiveTimeline"));
    log(QStringLiteral("add_timeline"), workspaceId,
        {{QStringLiteral("timelineId"), timelineId}, {QStringLiteral("title"), title}});
}

// Looks for the attachment's own id, not the timeline's, so of two attachments of one timeline
// only the chosen one goes.
void TimerNotifier::removeActiveTimeline(const QString& workspaceId, const QString& attachmentId) {
    TimerData data = dataFor(workspaceId);
    const auto it = std::find_if(data.activeTimelines.begin(), data.activeTimelines.end(),
                                 [&](const ActiveTimeline& a) { return a.id == attachmentId; });
    if (it == data.activeTimelines.end())
        throw std::runtime_error("No attached timeline has that id.");
    // Copied because erase invalidates the iterator and the log below still needs the timeline id
    // and title.
    const ActiveTimeline removed = *it;
    data.activeTimelines.erase(it);
    publish(workspaceId, data);
    spawn(_persistAttachments(workspaceId), QStringLiteral("TimerNotifier.removeActiveTimeline"));
    log(QStringLiteral("remove_timeline"), workspaceId,
        {{QStringLiteral("timelineId"), removed.timelineId}, {QStringLiteral("title"), removed.title}});
}

// The user id is passed as a function, so an upload sees whoever is signed in at that moment, not
// at construction. The function holds the registry by reference and must not outlive it.
const Provider<TimerNotifier> timerProvider(QStringLiteral("timerProvider"), [](Registry& registry) {
    return new TimerNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedWorkspaceIdProvider), registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        registry.read(activityLoggerProvider));
});

TimerDataHolder::TimerDataHolder(TimerNotifier* timer, QString workspaceId, QObject* parent)
    : StateHolder(timer->dataFor(workspaceId), parent)
    , _workspaceId(std::move(workspaceId)) {
    // Runs on a change of any workspace's timer and picks out its own entry; an id without an
    // entry gives a default TimerData.
    connect(timer, &HolderBase::changed, this, [this, timer] { set(timer->dataFor(_workspaceId)); });
}

const ProviderFamily<TimerDataHolder, QString>
    timerDataForWorkspaceProvider(QStringLiteral("timerDataForWorkspaceProvider"),
                                  [](Registry& registry, const QString& workspaceId) {
                                      return new TimerDataHolder(registry.read(timerProvider), workspaceId);
                                  });
