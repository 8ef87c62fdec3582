#pragma once

#include <QString>

// Tells whether the store's file may be trusted without reading every page. A clean close
// records the file's identity, size and time beside it; the opening removes that record before
// anything is written. So the record is there only when the last session ended cleanly, and it
// matches the file only when nothing changed it since.
namespace StoreSessionRecord {

// "<folder>/<name>.state" beside "<folder>/<name>.db": never a name SQLite uses for its files.
QString pathFor(const QString& databasePath);

// True when the file is exactly as the last clean close left it (and no log is beside it).
bool closedCleanlyAndUnchanged(const QString& databasePath);
// From now until the clean close, the file counts as possibly changed.
void markOpen(const QString& databasePath);
// After the connection closed cleanly: records the file as it is now.
void markClosed(const QString& databasePath);

} // namespace StoreSessionRecord
