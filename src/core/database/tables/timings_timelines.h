/*
 * Declares the timings and timelines tables as column lists handed to TOLVANE_TABLE. Both need a
 * workspace_id and a title, while user_id and server_id may be null, so a row can exist before
 * either is known. Timelines has a subset of the timings columns: it lacks the date, the color,
 * the start and stop times and the slots. New rows in both start with needs_push true.
 */
#pragma once

#include "core/database/table_macros.h"

/* The date and the time columns are Text here, unlike the DateTime date of timer_history, so SQL
   compares them as strings; only created_at and updated_at are DateTime. Both slot columns are
   NotNull and default to 0, so a stored 0 alone does not tell a chosen slot 0 from an untouched
   default. created_at has no default and must be supplied on insert, as must id, workspace_id,
   date and title. */
#define TOLVANE_TIMINGS_COLUMNS(C)                                                                           \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(date, "date", Text, NotNull, none)                                                                     \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(timeToSpendIn, "time_to_spend_in", Text, Nullable, none)                                               \
    C(color, "color", Text, Nullable, none)                                                                  \
    C(description, "description", Text, Nullable, none)                                                      \
    C(timeExpect, "time_expect", Text, Nullable, none)                                                       \
    C(timeStart, "time_start", Text, Nullable, none)                                                         \
    C(timeStop, "time_stop", Text, Nullable, none)                                                           \
    C(slotted, "slotted", Boolean, NotNull, falseByDefault)                                                  \
    C(startSlot, "start_slot", Integer, NotNull, zero)                                                       \
    C(endSlot, "end_slot", Integer, NotNull, zero)                                                           \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
/* Code that reads rows gets Timing values, and code that writes fills a TimingsCompanion, in which
   a column may be absent. A column added to the list above has to be NotNull with a default, or
   Nullable, if existing inserts are to remain complete without it. */
TOLVANE_TABLE(Timing, TimingsCompanion, TimingsTable, Timings, "timings", TOLVANE_TIMINGS_COLUMNS)

#define TOLVANE_TIMELINES_COLUMNS(C)                                                                         \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(timeToSpendIn, "time_to_spend_in", Text, Nullable, none)                                               \
    C(description, "description", Text, Nullable, none)                                                      \
    C(timeExpect, "time_expect", Text, Nullable, none)                                                       \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(Timeline, TimelinesCompanion, TimelinesTable, Timelines, "timelines", TOLVANE_TIMELINES_COLUMNS)
