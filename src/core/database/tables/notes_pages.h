/*
 * Declares notes and pages, each with a row record, a change set and a descriptor. Both lists have
 * isPublic with falseByDefault, a Nullable publicToken and communityVisible with trueByDefault. A
 * note has two NotNull body columns, content and deltaJson, where a page has htmlContent.
 * createdAt defaults to now for pages but has no default for notes, so code that handles both
 * can't rely on one.
 */
#pragma once

#include "core/database/table_macros.h"

/* content and deltaJson are NotNull without a default, so a new note has to supply both, even when
   it has no text yet. isPublic and publicToken are separate columns and the declaration does not
   keep them in step, so code that changes one has to consider the other. */
#define TOLVANE_NOTES_COLUMNS(C)                                                                             \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(paperColor, "paper_color", Text, NotNull, white)                                                       \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(content, "content", Text, NotNull, none)                                                               \
    C(deltaJson, "delta_json", Text, NotNull, none)                                                          \
    C(isPublic, "is_public", Boolean, NotNull, falseByDefault)                                               \
    C(publicToken, "public_token", Text, Nullable, none)                                                     \
    C(communityVisible, "community_visible", Boolean, NotNull, trueByDefault)                                \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, none)                                                      \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
/* The default white for paperColor goes into the columns array and not into the record, so a
   default-constructed Note does not start with it. NotesTable::paperColor refers to index 4, and
   Count is 14. */
TOLVANE_TABLE(Note, NotesCompanion, NotesTable, Notes, "notes", TOLVANE_NOTES_COLUMNS)

#define TOLVANE_PAGES_COLUMNS(C)                                                                             \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(title, "title", Text, NotNull, none)                                                                   \
    C(htmlContent, "html_content", Text, NotNull, none)                                                      \
    C(isPublic, "is_public", Boolean, NotNull, falseByDefault)                                               \
    C(publicToken, "public_token", Text, Nullable, none)                                                     \
    C(communityVisible, "community_visible", Boolean, NotNull, trueByDefault)                                \
    C(coverImage, "cover_image", Text, Nullable, none)                                                       \
    C(emoji, "emoji", Text, Nullable, none)                                                                  \
    C(templateId, "template_id", Text, Nullable, none)                                                       \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(Page, PagesCompanion, PagesTable, Pages, "pages", TOLVANE_PAGES_COLUMNS)
