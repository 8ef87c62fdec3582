#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

enum class SyncPhase { idle, syncing, success, error };

// "SyncPhase." followed by the value's name.
QString phaseText(SyncPhase phase);

// Where the sync engine stands, as it publishes it.
struct SyncState {
    SyncPhase phase = SyncPhase::idle;
    // The text of the last failed cycle or server delete.
    std::optional<QString> errorMessage;
    // Local clock time at which the last successful cycle ended.
    std::optional<QDateTime> lastSyncedAtLocal;

    // The phase is always replaced; the error message becomes the given one (none clears it);
    // the last sync time changes only when one is given.
    SyncState copyWith(SyncPhase nextPhase, std::optional<QString> nextError = std::nullopt,
                       std::optional<QDateTime> nextSyncedAt = std::nullopt) const {
        SyncState s = *this;
        s.phase = nextPhase;
        s.errorMessage = std::move(nextError);
        if (nextSyncedAt)
            s.lastSyncedAtLocal = std::move(nextSyncedAt);
        return s;
    }

    bool operator==(const SyncState&) const = default;
};
