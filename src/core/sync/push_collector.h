#pragma once

#include "core/database/transaction.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

// Turns a note's Delta JSON into the HTML the server keeps. A converter that cannot convert
// returns a null text or throws; the note then travels with its plain content.
using NoteHtmlConverter = std::function<QString(const QString& deltaJson)>;

struct PushParentIds;

// Where a pass of the push stands between its requests: the kind it collects next, the last row
// of that kind already collected, and the parents' server ids as the pass first read them. So a
// parent that gets its server id from this pass's own answers has its records sent by the next
// pass, as when the whole pass went in one request.
struct PushPass {
    int kind = 0;
    qint64 afterRow = 0;
    bool started = false;
    bool finished = false;
    std::shared_ptr<PushParentIds> parents;
    // When set, the pass sends only the records below one of these parents ("type/localId"): the
    // ones the pass before it made, whose records it had to leave out.
    std::shared_ptr<const QSet<QString>> below;
};

// How much one push request carries at most: a push of any size goes in requests of this size,
// so that it needs the memory of one of them. A record larger than the bytes goes alone.
struct PushLimits {
    int records = 1000;
    // The encoded records and the rows they were read from, as held in memory.
    qint64 bytes = 8 * 1024 * 1024;
};

// One push request as collected on the store's worker.
struct PushBatch {
    // The request body; empty when nothing is to be sent.
    QByteArray body;
    int records = 0;
    // Each record's row exactly as it was read, by type key and local id: a result is applied in
    // full only to a row that still holds these values.
    QHash<QString, QHash<QString, QList<SqlValue>>> sent;
    // Where the pass goes on with its next request.
    PushPass next;
};

// Collects flagged rows with one query per type and writes push requests, keys in the order the
// server expects, each request taking up where the one before it ended. Runs inside a store
// transaction, on the worker thread.
namespace PushCollector {
// The next request of a pass: flagged records of every kind, in request order, each one whose
// parents have server ids (PushPass::below narrows it to the records under given parents). A
// record whose parent has none yet stays flagged for a later pass.
PushBatch collect(Transaction& tx, const NoteHtmlConverter& convert, const PushPass& from = {},
                  const PushLimits& limits = {});

// The body a note travels with: its Delta as HTML, or its plain content when that cannot be made.
QString noteBody(const QString& deltaJson, const QString& content, const NoteHtmlConverter& convert);

// The SELECT of every column of a table, in declaration order, with an optional condition.
QString selectColumnsSql(const TableInfo& info, const QString& where);
} // namespace PushCollector
