/*
 * Declares four database tables for a timer: its history, its current state, its pauses and its
 * timeline entries. Each column list is a macro that takes another macro, C, and applies it to one
 * column after another; TOLVANE_TABLE receives the list by name and works from it. The state row
 * may name a current run or none, while a pause or timeline entry has to carry a run_id. History,
 * pauses and timeline entries have a nullable server_id and a needs_push that starts true; the
 * state table has neither column.
 */
#pragma once

#include "core/database/table_macros.h"

/* C's five arguments are the member name, the SQL column name, the value type, whether null is
   allowed, and the default. A NotNull column with none as its default has to be supplied on
   insert: here id, date, start_time and created_at, while both second counts start at 0.
   created_at defaults to now in the pause and timeline tables below, but not here. Lines are
   joined at their backslashes before comments are removed, so a // comment inside the list would
   swallow the columns after it. */
#define TOLVANE_TIMER_HISTORY_COLUMNS(C)                                                                     \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(workspaceId, "workspace_id", Text, Nullable, none)                                                     \
    C(date, "date", DateTime, NotNull, none)                                                                 \
    C(startTime, "start_time", DateTime, NotNull, none)                                                      \
    C(totalSeconds, "total_seconds", Integer, NotNull, zero)                                                 \
    C(pauseSeconds, "pause_seconds", Integer, NotNull, zero)                                                 \
    C(uploadTime, "upload_time", DateTime, Nullable, none)                                                   \
    C(isRunning, "is_running", Boolean, NotNull, falseByDefault)                                             \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
/* The row type comes first and the change set second; the SQL table name and the column list close
   the arguments. The list is passed without being called, so that TOLVANE_TABLE can apply it with
   a C of its own. An InsertOrUpdate through the change set touches only the columns present in it:
   with total_seconds set to 90 and pause_seconds absent, an existing row keeps its stored pause
   count. */
TOLVANE_TABLE(TimerHistoryData, TimerHistoryCompanion, TimerHistoryTable, TimerHistory, "timer_history",
              TOLVANE_TIMER_HISTORY_COLUMNS)

#define TOLVANE_TIMER_STATE_COLUMNS(C)                                                                       \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(accumulatedSeconds, "accumulated_seconds", Integer, NotNull, zero)                                     \
    C(startTime, "start_time", DateTime, Nullable, none)                                                     \
    C(isRunning, "is_running", Boolean, NotNull, falseByDefault)                                             \
    C(isPaused, "is_paused", Boolean, NotNull, falseByDefault)                                               \
    C(currentRunId, "current_run_id", Text, Nullable, none)                                                  \
    C(updatedAt, "updated_at", DateTime, NotNull, none)
TOLVANE_TABLE(TimerStateTableData, TimerStateTableCompanion, TimerStateTableTable, TimerStateTable,
              "timer_state_table", TOLVANE_TIMER_STATE_COLUMNS)

#define TOLVANE_TIMER_PAUSES_COLUMNS(C)                                                                      \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(runId, "run_id", Text, NotNull, none)                                                                  \
    C(stopTime, "stop_time", DateTime, NotNull, none)                                                        \
    C(resumeTime, "resume_time", DateTime, Nullable, none)                                                   \
    C(durationSeconds, "duration_seconds", Integer, NotNull, zero)                                           \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(TimerPause, TimerPausesCompanion, TimerPausesTable, TimerPauses, "timer_pauses",
              TOLVANE_TIMER_PAUSES_COLUMNS)

#define TOLVANE_TIMER_TIMELINES_COLUMNS(C)                                                                   \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(runId, "run_id", Text, NotNull, none)                                                                  \
    C(timelineId, "timeline_id", Text, NotNull, none)                                                        \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(startTime, "start_time", DateTime, NotNull, none)                                                      \
    C(elapsedSeconds, "elapsed_seconds", Integer, NotNull, zero)                                             \
    C(uploadTime, "upload_time", DateTime, Nullable, none)                                                   \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(TimerTimeline, TimerTimelinesCompanion, TimerTimelinesTable, TimerTimelines, "timer_timelines",
              TOLVANE_TIMER_TIMELINES_COLUMNS)
