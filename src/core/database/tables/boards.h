/*
 * Declares boards, the items placed on them and the connections between items. Each table gets a
 * row record and a descriptor but no change set, so rows can be mapped and referred to by column,
 * with no Companion type to describe a write. Items and connections point to a board through
 * boardId, and a connection also names a source and a target item. These links are plain Text
 * columns, and nothing in the declarations ties them to an existing row.
 */
#pragma once

#include "core/database/table_macros.h"

/* The order of the lines fixes the indexes: id is 0, createdAt is 4 and updatedAt is 5. A line
   inserted in the middle shifts the ones after it in the enum, the columns array and the column
   references alike. createdAt has the default now, while updatedAt is Nullable with no default, so
   a row can exist without it. */
#define TOLVANE_BOARDS_COLUMNS(C)                                                                            \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(name, "name", Text, NotNull, none)                                                                     \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
/* With no Companion argument, BoardsTable::ChangeSet is void and the change set's name in
   BoardsTableDefs::info is the text "none". TableOf<Board>::Type gives BoardsTable. */
TOLVANE_TABLE_NO_COMPANION(Board, BoardsTable, Boards, "boards", TOLVANE_BOARDS_COLUMNS)

#define TOLVANE_BOARD_ITEMS_COLUMNS(C)                                                                       \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(boardId, "board_id", Text, NotNull, none)                                                              \
    C(type, "type", Text, NotNull, none)                                                                     \
    C(targetId, "target_id", Text, NotNull, none)                                                            \
    C(x, "x", Real, NotNull, none)                                                                           \
    C(y, "y", Real, NotNull, none)                                                                           \
    C(width, "width", Real, Nullable, none)                                                                  \
    C(height, "height", Real, Nullable, none)                                                                \
    C(color, "color", Text, Nullable, none)                                                                  \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE_NO_COMPANION(BoardItem, BoardItemsTable, BoardItems, "board_items", TOLVANE_BOARD_ITEMS_COLUMNS)

#define TOLVANE_BOARD_CONNECTIONS_COLUMNS(C)                                                                 \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(boardId, "board_id", Text, NotNull, none)                                                              \
    C(sourceItemId, "source_item_id", Text, NotNull, none)                                                   \
    C(targetItemId, "target_item_id", Text, NotNull, none)                                                   \
    C(label, "label", Text, Nullable, none)                                                                  \
    C(color, "color", Text, Nullable, none)                                                                  \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE_NO_COMPANION(BoardConnection, BoardConnectionsTable, BoardConnections, "board_connections",
                           TOLVANE_BOARD_CONNECTIONS_COLUMNS)
