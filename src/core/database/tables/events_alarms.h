/*
 * Declares events and alarms, each with a row record, a change set and a descriptor. Both lists
 * have Nullable userId and serverId, a NotNull workspaceId, and needsPush with trueByDefault. They
 * differ in how they hold time: an event has a DateTime date, while an alarm has time and
 * daysOfWeek as Text, whose format is not fixed by the declaration.
 */
#pragma once

#include "core/database/table_macros.h"

// customInterval and reminderMinutesBefore are Nullable Integers, so a missing value stays
// distinct from 0. recurrence is NotNull with no default, so an event has to carry some text there
// even if it does not repeat. isCompleted and needsPush have opposite defaults, false and true.
#define TOLVANE_EVENTS_COLUMNS(C)                                                                            \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(description, "description", Text, Nullable, none)                                                      \
    C(date, "date", DateTime, NotNull, none)                                                                 \
    C(recurrence, "recurrence", Text, NotNull, none)                                                         \
    C(customInterval, "custom_interval", Integer, Nullable, none)                                            \
    C(reminderMinutesBefore, "reminder_minutes_before", Integer, Nullable, none)                             \
    C(isCompleted, "is_completed", Boolean, NotNull, falseByDefault)                                         \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
// One list line gives three members with the same name: Event::date holds a row's value,
// EventsCompanion::date is the Field of a change, and EventsTable::date is a reference to column
// index 6. The index enum lives in EventsTableDefs, a name pasted together from the third
// argument.
TOLVANE_TABLE(Event, EventsCompanion, EventsTable, Events, "events", TOLVANE_EVENTS_COLUMNS)

// ringtone comes last: it was added to the table after updated_at.
#define TOLVANE_ALARMS_COLUMNS(C)                                                                            \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(time, "time", Text, NotNull, none)                                                                     \
    C(daysOfWeek, "days_of_week", Text, Nullable, none)                                                      \
    C(isEnabled, "is_enabled", Boolean, NotNull, trueByDefault)                                              \
    C(vibrate, "vibrate", Boolean, NotNull, trueByDefault)                                                   \
    C(snooze, "snooze", Boolean, NotNull, trueByDefault)                                                     \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)                                                     \
    C(ringtone, "ringtone", Text, Nullable, none)
TOLVANE_TABLE(Alarm, AlarmsCompanion, AlarmsTable, Alarms, "alarms", TOLVANE_ALARMS_COLUMNS)
