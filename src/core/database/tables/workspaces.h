/*
 * Declares the workspaces table and the table of their members, which refers to a workspace by
 * workspace_id. Both go through TOLVANE_TABLE, and the workspace change set gains a static insert
 * function that fills in its required columns. Rows in both start with needs_push true and may
 * lack a server_id. A member row carries the user's name beside the user_id, so showing it takes
 * no further lookup.
 */
#pragma once

#include "core/database/table_macros.h"

// Four columns are NotNull without a default: id, name, icon and color. They match the parameters
// of insert below, so another required column added here needs a parameter there too.
#define TOLVANE_WORKSPACES_COLUMNS(C)                                                                        \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(name, "name", Text, NotNull, none)                                                                     \
    C(icon, "icon", Text, NotNull, none)                                                                     \
    C(color, "color", Text, NotNull, none)                                                                   \
    C(description, "description", Text, Nullable, none)                                                      \
    C(isPinned, "is_pinned", Boolean, NotNull, falseByDefault)                                               \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
// WorkspacesCompanion::insert takes the four required values, each of which becomes present;
// every other field stays absent unless set afterwards.
TOLVANE_TABLE(
    Workspace, WorkspacesCompanion, WorkspacesTable, Workspaces, "workspaces", TOLVANE_WORKSPACES_COLUMNS,
    static WorkspacesCompanion insert(const QString& id, const QString& name, const QString& icon,
                                      const QString& color) {
        // This function body is itself a macro argument. Commas inside parentheses are protected,
        // but the preprocessor would take one outside them, even within braces, as the start of
        // another argument; declare variables one per statement here.
        WorkspacesCompanion c;
        c.id = id;
        c.name = name;
        c.icon = icon;
        c.color = color;
        // A new row takes the declared defaults for the absent columns, such as is_pinned false
        // and created_at now. If the id already exists, an InsertOrUpdate leaves its stored
        // is_pinned alone.
        return c;
    })

#define TOLVANE_WORKSPACE_MEMBERS_COLUMNS(C)                                                                 \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(userId, "user_id", Text, NotNull, none)                                                                \
    C(userName, "user_name", Text, NotNull, none)                                                            \
    C(role, "role", Text, NotNull, none)                                                                     \
    C(isBanned, "is_banned", Boolean, NotNull, falseByDefault)                                               \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(joinedAt, "joined_at", DateTime, NotNull, now)                                                         \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(WorkspaceMember, WorkspaceMembersCompanion, WorkspaceMembersTable, WorkspaceMembers,
              "workspace_members", TOLVANE_WORKSPACE_MEMBERS_COLUMNS)
