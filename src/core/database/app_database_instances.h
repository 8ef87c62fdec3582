/*
 * Keeps one list of explicit template instantiations that serves two purposes, depending on the
 * Prefix argument. With extern each entry only declares that the instantiation exists elsewhere;
 * with an empty prefix the same entry defines it. The small macros group the operations by what a
 * record supports, and TOLVANE_DB_ALL_OPS applies them to each listed type. Because both
 * expansions come from that list, declarations and definitions cannot drift apart.
 */
#pragma once

// The typed operations of AppDatabase for every record and change set are compiled once, in
// app_database_instances.cpp: without these declarations every file that uses them would compile
// its own copy of each coroutine (most of such a file's build time). The small inline operations
// (getById, getByWorkspace, ...) only build a query and call these.

#include "core/database/app_database.h"

// TOLVANE_DB_RECORD_OPS(extern, Note) starts with "extern template QCoro::Task<QList<Note>>
// AppDatabase::select<Note>(Query<Note>);". The signatures must match the templates exactly, so a
// changed parameter or return type has to be changed here too, or the build fails.
#define TOLVANE_DB_RECORD_OPS(Prefix, Rec)                                                                   \
    Prefix template QCoro::Task<QList<Rec>> AppDatabase::select<Rec>(Query<Rec>);                            \
    Prefix template QCoro::Task<std::optional<Rec>> AppDatabase::selectSingle<Rec>(Query<Rec>);              \
    Prefix template QCoro::Task<int> AppDatabase::deleteWhere<Rec>(Query<Rec>);
// Takes the change set, not the record, because insertRow and replaceRow are templates over the
// companion type.
#define TOLVANE_DB_CHANGE_OPS(Prefix, Comp)                                                                  \
    Prefix template QCoro::Task<qint64> AppDatabase::insertRow<Comp>(Comp, InsertMode);                      \
    Prefix template QCoro::Task<bool> AppDatabase::replaceRow<Comp>(Comp);
// Gives six instantiations for a pair: three for the record, two for the change set, and
// markSynced. markSynced is constrained by WithNeedsPush, so a record without that flag does not
// compile here and belongs under the two smaller macros. Nothing in the macro checks that Rec and
// Comp describe the same table.
#define TOLVANE_DB_SYNCED_OPS(Prefix, Rec, Comp)                                                             \
    TOLVANE_DB_RECORD_OPS(Prefix, Rec)                                                                       \
    TOLVANE_DB_CHANGE_OPS(Prefix, Comp)                                                                      \
    Prefix template QCoro::Task<> AppDatabase::markSynced<Rec>(QString);

// A new record or change set is added here once and is then both declared and defined. Types with
// a change set but no markSynced, such as ActivityLog, use the two smaller macros side by side;
// the last five, from Board to Invitation, are listed for reading and deleting only. selectMapped,
// watch and inTransaction are not in the list, so they are still instantiated in the files that
// use them.
#define TOLVANE_DB_ALL_OPS(Prefix)                                                                           \
    TOLVANE_DB_SYNCED_OPS(Prefix, Note, NotesCompanion)                                                      \
    TOLVANE_DB_SYNCED_OPS(Prefix, Page, PagesCompanion)                                                      \
    TOLVANE_DB_SYNCED_OPS(Prefix, Summary, SummariesCompanion)                                               \
    TOLVANE_DB_SYNCED_OPS(Prefix, Timeline, TimelinesCompanion)                                              \
    TOLVANE_DB_SYNCED_OPS(Prefix, Timing, TimingsCompanion)                                                  \
    TOLVANE_DB_SYNCED_OPS(Prefix, Event, EventsCompanion)                                                    \
    TOLVANE_DB_SYNCED_OPS(Prefix, Alarm, AlarmsCompanion)                                                    \
    TOLVANE_DB_SYNCED_OPS(Prefix, GoalBook, GoalBooksCompanion)                                              \
    TOLVANE_DB_SYNCED_OPS(Prefix, Goal, GoalsCompanion)                                                      \
    TOLVANE_DB_SYNCED_OPS(Prefix, Workspace, WorkspacesCompanion)                                            \
    TOLVANE_DB_SYNCED_OPS(Prefix, WorkspaceMember, WorkspaceMembersCompanion)                                \
    TOLVANE_DB_SYNCED_OPS(Prefix, CustomTheme, CustomThemesCompanion)                                        \
    TOLVANE_DB_SYNCED_OPS(Prefix, TimerHistoryData, TimerHistoryCompanion)                                   \
    TOLVANE_DB_SYNCED_OPS(Prefix, TimerPause, TimerPausesCompanion)                                          \
    TOLVANE_DB_SYNCED_OPS(Prefix, TimerTimeline, TimerTimelinesCompanion)                                    \
    TOLVANE_DB_SYNCED_OPS(Prefix, HomeRecord, HomeRecordsCompanion)                                          \
    TOLVANE_DB_RECORD_OPS(Prefix, ActivityLog)                                                               \
    TOLVANE_DB_CHANGE_OPS(Prefix, ActivityLogsCompanion)                                                     \
    TOLVANE_DB_RECORD_OPS(Prefix, TimerStateTableData)                                                       \
    TOLVANE_DB_CHANGE_OPS(Prefix, TimerStateTableCompanion)                                                  \
    TOLVANE_DB_RECORD_OPS(Prefix, SyncMetaData)                                                              \
    TOLVANE_DB_CHANGE_OPS(Prefix, SyncMetaCompanion)                                                         \
    TOLVANE_DB_RECORD_OPS(Prefix, ChatMessage)                                                               \
    TOLVANE_DB_CHANGE_OPS(Prefix, ChatMessagesCompanion)                                                     \
    TOLVANE_DB_RECORD_OPS(Prefix, Board)                                                                     \
    TOLVANE_DB_RECORD_OPS(Prefix, BoardItem)                                                                 \
    TOLVANE_DB_RECORD_OPS(Prefix, BoardConnection)                                                           \
    TOLVANE_DB_RECORD_OPS(Prefix, DeviceSession)                                                             \
    TOLVANE_DB_RECORD_OPS(Prefix, Invitation)

TOLVANE_DB_ALL_OPS(extern)
