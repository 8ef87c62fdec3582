/*
 * Declares goal books, goals and summaries, each with a row record, a change set and a descriptor.
 * A goal points to its book through goalBookId and has no workspaceId, so its workspace has to be
 * found through the book; books and summaries hold workspaceId directly. In all three lists
 * createdAt is NotNull without a default.
 */
#pragma once

#include "core/database/table_macros.h"

/* An insert that leaves out needsPush has the declared default true to fall back on, but one that
   leaves out createdAt has none, so the caller has to set the time. updatedAt is Nullable, so a
   book can be stored without it. The eight columns run from id at 0 to updatedAt at 7. */
#define TOLVANE_GOAL_BOOKS_COLUMNS(C)                                                                        \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
/* A new column takes one more C(...) line in the list and no change here, since GoalBook,
   GoalBooksCompanion and GoalBooksTable all expand that list. The field name has to be free in all
   three: rowid would clash with the change set's own member, and tableId with the descriptor's. */
TOLVANE_TABLE(GoalBook, GoalBooksCompanion, GoalBooksTable, GoalBooks, "goal_books",
              TOLVANE_GOAL_BOOKS_COLUMNS)

#define TOLVANE_GOALS_COLUMNS(C)                                                                             \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(goalBookId, "goal_book_id", Text, NotNull, none)                                                       \
    C(description, "description", Text, NotNull, none)                                                       \
    C(completed, "completed", Boolean, NotNull, falseByDefault)                                              \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(Goal, GoalsCompanion, GoalsTable, Goals, "goals", TOLVANE_GOALS_COLUMNS)

#define TOLVANE_SUMMARIES_COLUMNS(C)                                                                         \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(importance, "importance", Text, NotNull, none)                                                         \
    C(description, "description", Text, Nullable, none)                                                      \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(Summary, SummariesCompanion, SummariesTable, Summaries, "summaries", TOLVANE_SUMMARIES_COLUMNS)
