#pragma once

#include <QString>

// What sync has done that the user has not been told yet (the copies it kept, the records it
// brought back, …), written in the same transaction as the rows it describes and removed once
// the cycle that made it has told the user. A cycle cut short (the application killed) leaves it
// for the next one to tell. The engine makes the table when it first needs it.
namespace SyncNoticesTable {
inline const QString name = QStringLiteral("sync_notices");

inline QString createSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_notices\" ("
                          "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "\"notices\" TEXT NOT NULL)");
}
} // namespace SyncNoticesTable

// Values set on two devices that this device kept over the other's (one row each, oldest first),
// kept until the user has read the whole list: written in the pull's transaction, removed when
// read, and gone with the records at a sign-out.
namespace SyncClashesTable {
inline const QString name = QStringLiteral("sync_clashes");

inline QString createSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_clashes\" ("
                          "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "\"clash\" TEXT NOT NULL)");
}
} // namespace SyncClashesTable

// Records from the server this device could not take that the user has been told of, each by
// its record ("Model/serverId") with a fingerprint of what it held and why it was not taken: the
// same record told again only when one of the two changes.
namespace SyncRefusalsTable {
inline const QString name = QStringLiteral("sync_told_refusals");

inline QString createSql() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_told_refusals\" ("
                          "\"record\" TEXT PRIMARY KEY NOT NULL, "
                          "\"fingerprint\" TEXT NOT NULL)");
}
} // namespace SyncRefusalsTable
