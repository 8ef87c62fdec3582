/*
 * Declares custom themes, home records, activity logs and sync metadata, each with a row record, a
 * change set and a descriptor. Themes and home records carry serverId and needsPush, while a log
 * entry has a sent flag that defaults to false. The change set for logs also gets a factory
 * method, which draws its ids from IdSource. In sync_meta, lastSyncedAt is Text although updatedAt
 * is a DateTime, so the two can't be handled as one type.
 */
#pragma once

#include "core/database/table_macros.h"
#include "core/utils/id_source.h"

// order is a reserved word in SQL, so a statement that names this column has to quote it. Its
// default is zero, so themes that keep the default tie on it, and a stable listing needs a second
// sort key.
#define TOLVANE_CUSTOM_THEMES_COLUMNS(C)                                                                     \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(name, "name", Text, NotNull, none)                                                                     \
    C(colorsJson, "colors_json", Text, NotNull, none)                                                        \
    C(isDark, "is_dark", Boolean, NotNull, falseByDefault)                                                   \
    C(order, "order", Integer, NotNull, zero)                                                                \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
// CustomThemesTable::order is a reference to column index 5, while CustomTheme::order is the value
// in a row.
TOLVANE_TABLE(CustomTheme, CustomThemesCompanion, CustomThemesTable, CustomThemes, "custom_themes",
              TOLVANE_CUSTOM_THEMES_COLUMNS)

#define TOLVANE_HOME_RECORDS_COLUMNS(C)                                                                      \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(serverId, "server_id", Text, Nullable, none)                                                           \
    C(userId, "user_id", Text, Nullable, none)                                                               \
    C(date, "date", DateTime, NotNull, none)                                                                 \
    C(totalSeconds, "total_seconds", Integer, NotNull, zero)                                                 \
    C(needsPush, "needs_push", Boolean, NotNull, trueByDefault)                                              \
    C(createdAt, "created_at", DateTime, NotNull, now)                                                       \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(HomeRecord, HomeRecordsCompanion, HomeRecordsTable, HomeRecords, "home_records",
              TOLVANE_HOME_RECORDS_COLUMNS)

#define TOLVANE_ACTIVITY_LOGS_COLUMNS(C)                                                                     \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(timestamp, "timestamp", DateTime, NotNull, none)                                                       \
    C(feature, "feature", Text, NotNull, none)                                                               \
    C(action, "action", Text, NotNull, none)                                                                 \
    C(screen, "screen", Text, Nullable, none)                                                                \
    C(workspaceId, "workspace_id", Text, Nullable, none)                                                     \
    C(metadata, "metadata", Text, Nullable, none)                                                            \
    C(sent, "sent", Boolean, NotNull, falseByDefault)
// ActivityLogsCompanion::newEvent gives a logged event every column, sent false, and an id from
// IdSource: two events logged within one millisecond never share an id, so neither overwrites
// the other.
TOLVANE_TABLE(
    ActivityLog, ActivityLogsCompanion, ActivityLogsTable, ActivityLogs, "activity_logs",
    TOLVANE_ACTIVITY_LOGS_COLUMNS,
    static ActivityLogsCompanion newEvent(const QString& feature, const QString& action,
                                          const DbDateTime& timestamp,
                                          const std::optional<QString>& screen = {},
                                          const std::optional<QString>& workspaceId = {},
                                          const std::optional<QString>& metadata = {}) {
        // The method is static and its parameters have the same names as the Fields, so each write
        // goes through c. The eight listed columns are assigned below; rowid is left alone.
        ActivityLogsCompanion c;
        c.id = IdSource::instance().next();
        c.timestamp = timestamp;
        c.feature = feature;
        c.action = action;
        // The three optionals are assigned even when empty, rather than skipped, so an event
        // logged without a screen still has this Field written. Their columns are Nullable, which
        // leaves room for the missing value.
        c.screen = screen;
        c.workspaceId = workspaceId;
        c.metadata = metadata;
        // The column also declares falseByDefault, but writing the value here puts it in the
        // change set itself, so it does not depend on a default being applied later.
        c.sent = false;
        return c;
    })

#define TOLVANE_SYNC_META_COLUMNS(C)                                                                         \
    C(id, "id", Text, NotNull, none)                                                                         \
    C(lastSyncedAt, "last_synced_at", Text, Nullable, none)                                                  \
    C(updatedAt, "updated_at", DateTime, Nullable, none)
TOLVANE_TABLE(SyncMetaData, SyncMetaCompanion, SyncMetaTable, SyncMeta, "sync_meta",
              TOLVANE_SYNC_META_COLUMNS)
