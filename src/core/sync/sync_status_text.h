#pragma once

#include "core/sync/sync_state.h"

#include <QString>
#include <exception>

// The sentences the user reads about sync and about saving, in the current language. Technical
// details (statements, server bodies) never appear in them: those go to the log.
namespace SyncStatusText {
// Why the last cycle failed, in plain words; empty when it did not.
QString reason(const SyncState& state);
// "Note “Shopping”, Workspace “Home”", at most a few names and then "…".
QString names(const QList<SyncRecordName>& records);
// What a cycle that ended left the user to know: refused, restored and copied records.
QString notice(const SyncState& state);
// A failed write of the store, as told to the user whose change stays on screen.
QString saveFailed(const std::exception& error);
} // namespace SyncStatusText
