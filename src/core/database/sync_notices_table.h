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
