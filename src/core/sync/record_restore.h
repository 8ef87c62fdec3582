#pragma once

#include "core/sync/sync_kinds.h"
#include "core/sync/sync_state.h"

#include <QJsonValue>

class Transaction;

// Records the server no longer has go to it again as new records, with the parents they need and
// the records below them, so that an edit made here is never lost to a deletion (or a loss of
// data) on the server that this device did not see. Runs on the store's worker, inside the
// transaction of a push answer or a pull.
namespace RecordRestore {

// What a refusal of the server says about the record.
struct Refusal {
    enum class Why {
        Other,      // anything else: the record stays as it is and goes again as it is
        Unknown,    // the server does not know the record (any more)
        ParentGone, // the server does not know the record's parent (any more)
    };
    Why why = Why::Other;
    // For ParentGone: the local parent column the server's complaint is about.
    const char* parentColumn = nullptr;
    // The server's words, cut short for the log.
    QString reason;
    // The server's first complaint as the user reads it: "title: This value is not allowed."
    QString sentence;
};

// Reads the "errors" of a refused record: complaints about "server_id" (or that it was not
// found) mean the record is gone, complaints about a parent key mean the parent is gone. Only a
// record sent as an update can be gone.
Refusal classify(const SyncKinds::Kind& kind, const QJsonValue& errors, bool sentAsUpdate);

// A row made new to the server. The user is told of it once the server has made it again.
struct Restored {
    QString key; // "type/localId"
    SyncRecordName name;
    bool operator==(const Restored&) const = default;
};

// Makes the row and every row below it (the members of a workspace excepted) new to the server:
// no server id, flagged. Appends what it changed to `restored`. A row already without a server id
// is left as it is.
void restore(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId, QList<Restored>& restored);
// Restores the parent named by the row's parent column, with everything below it.
void restoreParent(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                   const char* parentColumn, QList<Restored>& restored);
// After the server lost everything of the user: every row that has a server id goes again.
// Returns how many rows changed.
int restoreEverything(Transaction& tx);

} // namespace RecordRestore
