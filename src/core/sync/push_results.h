#pragma once

#include "core/sync/push_collector.h"
#include "core/sync/record_restore.h"
#include "core/sync/sync_state.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// A failure to be written to the activity log once the job is back on the UI thread.
struct SyncLogEntry {
    QString message;
    QString screen;
};

// What applying one push answer did.
struct PushResultsReport {
    int synced = 0;      // rows that took the server's state and lost their flag
    int keptFlagged = 0; // rows changed since they were collected: server id stored, flag kept
    QList<SyncLogEntry> failures;
    // Records the server made for rows deleted here meanwhile, to be deleted on the server so
    // that no pull brings them back.
    struct Orphan {
        QString model;
        QString serverId;
        QString version; // the server's "updated_at" of what it made
    };
    QList<Orphan> orphans;
    // Records the server refused for a reason other than not knowing them: they stay flagged.
    QList<SyncRecordName> refused;
    // Records the server no longer knew (or whose parent it no longer knew), made new again
    // with their parents and the records below them: the next push creates them.
    QList<RecordRestore::Restored> restored;
    // "type/localId" of the records the server made from this push (sent without a server id).
    QSet<QString> created;
    // Records below one the server made from this push wait for a push of their own: they could
    // not go before their parent had a server id.
    bool childrenWaiting = false;
    // "type/serverId/server_updated_at" of every record the server took: a pull that brings
    // exactly this version brings this device's own change back, not another device's.
    QSet<QString> ownVersions;
    // For the kinds merged field by field: the fields of the version each push was made against
    // (SyncKinds::baseText), by the same key. Should another device's push replace this one
    // unseen, the pull merges the two against it.
    QHash<QString, QString> ownBases;
};

// Applies the server's answer to a push inside one store transaction, on the worker thread.
namespace PushResults {
// Throws (and so writes nothing) when the answer is not a JSON object, when "results" is present
// and not an object, or when a type's entry is present and not a list.
PushResultsReport apply(Transaction& tx, const QByteArray& answer, const PushBatch& batch);
} // namespace PushResults
