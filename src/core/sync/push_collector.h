#pragma once

#include "core/database/transaction.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

// Turns a note's Delta JSON into the HTML the server keeps. A converter that cannot convert
// returns a null text or throws; the note then travels with its plain content.
using NoteHtmlConverter = std::function<QString(const QString& deltaJson)>;

// One push request as collected on the store's worker.
struct PushBatch {
    // The request body; empty when nothing is to be sent.
    QByteArray body;
    int records = 0;
    // Each record's row exactly as it was read, by type key and local id: a result is applied in
    // full only to a row that still holds these values.
    QHash<QString, QHash<QString, QList<SqlValue>>> sent;
};

// Collects flagged rows with one query per type and writes the push request, keys in the order
// the server expects. Runs inside a store transaction, on the worker thread.
namespace PushCollector {
// The first pass: every flagged workspace, when at least one of them has no server id yet;
// otherwise an empty batch.
PushBatch collectNewWorkspaces(Transaction& tx);
// The main request. Workspaces come along only when the first pass did not run; a record whose
// parent has no server id yet stays flagged for a later cycle.
PushBatch collectMain(Transaction& tx, bool withWorkspaces, const NoteHtmlConverter& convert);

// The body a note travels with: its Delta as HTML, or its plain content when that cannot be made.
QString noteBody(const QString& deltaJson, const QString& content, const NoteHtmlConverter& convert);

// The SELECT of every column of a table, in declaration order, with an optional condition.
QString selectColumnsSql(const TableInfo& info, const QString& where);
} // namespace PushCollector
