#pragma once

#include "core/sync/push_collector.h"

#include <QList>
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
    // Records the server made for rows deleted here meanwhile: (model, server id), to be
    // deleted on the server so that no pull brings them back.
    QList<QPair<QString, QString>> orphans;
};

// Applies the server's answer to a push inside one store transaction, on the worker thread.
namespace PushResults {
// Throws (and so writes nothing) when the answer is not a JSON object, when "results" is present
// and not an object, or when a type's entry is present and not a list.
PushResultsReport apply(Transaction& tx, const QByteArray& answer, const PushBatch& batch);
} // namespace PushResults
