#pragma once

#include "core/sync/sync_state.h"

#include <QString>
#include <exception>

// The sentences the user reads about sync and about saving, in the current language. Technical
// details (statements, server bodies) never appear in them: those go to the log.
namespace SyncStatusText {
// Why the last cycle failed, in plain words; empty when it did not.
QString reason(const SyncState& state);
// What the user calls a kind of record ("Note", "Stopwatch run"), by its model name.
QString kindName(const QString& model);
// "Note “Shopping”, Workspace “Home”", at most a few names and then "…"; a refused record also
// with the server's reason.
QString names(const QList<SyncRecordName>& records);
// "“Shopping”, “Home”": the titles alone, at most a few and then "…".
QString titles(const QList<SyncRecordName>& records);
// What the user calls a field of a record merged field by field, by its column ("name").
QString fieldName(const QString& column);
// A value of such a field as the user reads it, between quotation marks: a flag as on or off, a
// text longer than `shown` characters cut short.
QString fieldValue(const QString& column, const QString& value, int shown = 60);
// "Changed on two devices: Name of Workspace “Home” stays “Trips” as set on this device; …"
QString keptYourValue(const FieldConflict& conflict);
// The fields set on two devices, one a line: a few at most, then "…".
QString fieldConflicts(const QList<FieldConflict>& clashes);
// Those of the last cycle (keptHere).
QString fieldConflicts(const SyncState& state);
// Whether fieldConflicts leaves some of them out ("…").
bool clashesCut(const QList<FieldConflict>& clashes);
// What a cycle that ended left the user to know: refused, restored and copied records.
QString notice(const SyncState& state);
// What the sync strip says: the last cycle's notice, with every value set on two devices that
// the user has not read yet (unreadClashes) in place of the cycle's own.
QString stripNotice(const SyncState& state);
// A failed write of the store, as told to the user whose change stays on screen.
QString saveFailed(const std::exception& error);
} // namespace SyncStatusText
