#pragma once

#include "core/utils/text_caps.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class SyncPhase { idle, syncing, success, error };

// "SyncPhase." followed by the value's name.
QString phaseText(SyncPhase phase);

// One record as the user knows it: its model name ("Note", "Workspace", …) and its title.
struct SyncRecordName {
    QString model;
    QString title;
    // For a refused record: the server's reason, cut to a sentence.
    QString reason = QString();
    // For a record not taken because a text of it is too long: which one and how long, told in
    // the interface language whenever it is shown (`reason` has it in English).
    std::optional<TextCaps::Overrun> overrun = std::nullopt;
    bool operator==(const SyncRecordName&) const = default;
};

// A field of a record merged field by field that this device and another one set to different
// values: which record, which field (its column), this device's value and the other one's.
struct FieldConflict {
    SyncRecordName record;
    QString field;
    QString mine;
    QString theirs;
    bool operator==(const FieldConflict&) const = default;
};

// Why a cycle failed, in the words the user is shown (the details go to the log).
// "configuration": the app's server configuration cannot be used, so nothing was sent and
// whether the server can be reached is not known.
enum class SyncFailureKind {
    none,
    unreachable,
    badAnswer,
    serverError,
    storeFull,
    store,
    refused,
    configuration,
    // The server's answer stopped before its end: the server was reached.
    cutOff,
    // The server kept answering past the time a request may take: it was reached.
    tooSlow,
    // The server fell silent past the time a request waits, before its answer or inside it.
    noAnswer,
    // The answer arrived whole but could not be read back from where this device kept it.
    answerNotReadBack,
    // Records the server sent could not be taken here (SyncNotices::notTaken).
    notTaken,
};

// What sync did to single records that the user is told about: the one outcome type of a pull
// (PullReport), of a whole cycle (which gathers its pushes and pulls) and of the published state.
struct SyncNotices {
    // Records the server refused in the last cycle; they stay flagged and go again.
    QList<SyncRecordName> refused;
    // Records the server sent that this device could not take (each with the reason); the rest
    // of the pull was taken.
    QList<SyncRecordName> notTaken;
    // Records the last cycle sent again as new ones because the server no longer had them (or
    // their parent); told to the user once.
    QList<SyncRecordName> restored;
    // Notes, pages, events and timings changed here and on another device in the last cycle: the
    // other version was kept as a copy "… (from another device)".
    QList<SyncRecordName> copies;
    // "type/localId" of the records those copies were made beside ("pages/pag_1"), so that an
    // editor open on one can tell its user.
    QStringList copiedFrom;
    // Notes and pages whose text this device had sent moved into a copy that another device made
    // (both had changed it): the copies named here hold this device's version.
    QList<SyncRecordName> moved;
    // Fields of the kinds without copies (workspaces, goals, alarms, …) changed here, before this
    // device saw the other's value, and on another device: this device's value stayed over the
    // other's, the other fields were merged. A value this device had sent that another device's
    // later version replaces is an ordinary change from there: this device cannot tell whether it
    // was made after seeing its own, so it says nothing.
    QList<FieldConflict> keptHere;
    // Records deleted here that were not deleted on the server: another device changed them
    // after this device last saw them, so they are back.
    QList<SyncRecordName> notDeleted;

    // Appends what another step found.
    void add(const SyncNotices& other) {
        refused += other.refused;
        // A record that another pull of the same cycle brought again is the same record.
        for (const SyncRecordName& name : other.notTaken) {
            if (!notTaken.contains(name))
                notTaken.append(name);
        }
        restored += other.restored;
        copies += other.copies;
        copiedFrom += other.copiedFrom;
        moved += other.moved;
        keptHere += other.keptHere;
        for (const SyncRecordName& name : other.notDeleted) {
            if (!name.title.isEmpty() && !notDeleted.contains(name))
                notDeleted.append(name);
        }
    }
    bool isEmpty() const { return *this == SyncNotices(); }
    bool operator==(const SyncNotices&) const = default;
};

// Where the sync engine stands, as it publishes it, with what its last cycle told (SyncNotices).
struct SyncState : SyncNotices {
    SyncPhase phase = SyncPhase::idle;
    // The text of the last failed cycle or server delete.
    std::optional<QString> errorMessage;
    // Local clock time at which the last successful cycle ended.
    std::optional<QDateTime> lastSyncedAtLocal;
    // When the cycles started failing: the end of the first failed cycle after the last success.
    std::optional<QDateTime> failingSince;
    SyncFailureKind failure = SyncFailureKind::none;
    // Every value set on two devices that this device kept over the other's (keptHere of this
    // cycle and earlier ones, of earlier runs too), oldest first, until the user has read them.
    QList<FieldConflict> unreadClashes;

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
