#pragma once

#include "core/sync/push_results.h"

#include <QSet>

// What the pull needs to know besides the answer.
struct PullContext {
    // Records deleted on this device whose server delete is still pending, as "Model/serverId":
    // the pull leaves them out so that they do not come back.
    QSet<QString> pendingDeletes;
    // Records whose parent is still unknown normally hold the cursor back, so that the next pull
    // brings them again; after a few such pulls in a row the cursor moves on anyway.
    bool moveCursorPastHeldRecords = false;
    // The local clock in whole seconds, for the cursor row's update time.
    qint64 nowSeconds = 0;
};

// What applying one pull answer did.
struct PullReport {
    int written = 0;
    int keptLocal = 0; // server copies not applied because the row holds an unsent change
    int skipped = 0;   // records left out on purpose (pending deletes, malformed parents)
    int heldBack = 0;  // records whose parent is not known here yet
    int failed = 0;    // records that could not be read
    QList<SyncLogEntry> failures;
    std::optional<QString> serverTime;
    bool cursorMoved = false;
};

// Applies a pull answer inside one store transaction, on the worker thread: the JSON is read,
// every record checked and written, and the cursor moved, all or nothing.
namespace PullApplier {
// Throws (and so changes nothing) when the answer is not a JSON object, "records" is present and
// not an object, "server_time" is present and not a text, or a type's entry is not a list. A
// record that cannot be read is left out, logged and counted.
PullReport apply(Transaction& tx, const QByteArray& answer, const PullContext& context);
} // namespace PullApplier
