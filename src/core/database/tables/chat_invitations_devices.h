/*
 * Declares the tables for chat messages, device sessions and invitations. Chat messages get a
 * change set beside the record and the descriptor; the other two use the form without one. Each
 * column list needs a macro name of its own, since macros ignore scope and would collide across
 * headers.
 */
#pragma once

#include "core/database/table_macros.h"

/* sentAt is NotNull with no default, unlike createdAt in the two tables below, which has now, so
   code that writes a message has to supply the time. senderName is stored beside senderId, so a
   message row carries the name itself. isLocal is the seventh column, so its index is 6 and Count
   is 7. */
#define TOLVANE_CHAT_MESSAGES_COLUMNS(C)                                                                     \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(senderId, "sender_id", Text, NotNull, none)                                                            \
    C(senderName, "sender_name", Text, NotNull, none)                                                        \
    C(content, "content", Text, NotNull, none)                                                               \
    C(sentAt, "sent_at", DateTime, NotNull, none)                                                            \
    C(isLocal, "is_local", Boolean, NotNull, falseByDefault)
/* No argument follows the column list, so ChatMessagesCompanion has just the members that the
   macro gives it. In ChatMessage the type of sentAt reflects NotNull; in the change set it is a
   Field chosen by DateTime alone. */
TOLVANE_TABLE(ChatMessage, ChatMessagesCompanion, ChatMessagesTable, ChatMessages, "chat_messages",
              TOLVANE_CHAT_MESSAGES_COLUMNS)

#define TOLVANE_DEVICE_SESSIONS_COLUMNS(C)                                                                   \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(userId, "user_id", Text, NotNull, none)                                                                \
    C(deviceName, "device_name", Text, NotNull, none)                                                        \
    C(deviceToken, "device_token", Text, Nullable, none)                                                     \
    C(lastActive, "last_active", DateTime, NotNull, now)                                                     \
    C(createdAt, "created_at", DateTime, NotNull, now)
TOLVANE_TABLE_NO_COMPANION(DeviceSession, DeviceSessionsTable, DeviceSessions, "device_sessions",
                           TOLVANE_DEVICE_SESSIONS_COLUMNS)

#define TOLVANE_INVITATIONS_COLUMNS(C)                                                                       \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(workspaceId, "workspace_id", Text, NotNull, none)                                                      \
    C(inviterId, "inviter_id", Text, NotNull, none)                                                          \
    C(inviteeEmail, "invitee_email", Text, NotNull, none)                                                    \
    C(token, "token", Text, NotNull, none)                                                                   \
    C(status, "status", Text, NotNull, none)                                                                 \
    C(expiresAt, "expires_at", DateTime, NotNull, none)                                                      \
    C(createdAt, "created_at", DateTime, NotNull, now)
TOLVANE_TABLE_NO_COMPANION(Invitation, InvitationsTable, Invitations, "invitations",
                           TOLVANE_INVITATIONS_COLUMNS)
