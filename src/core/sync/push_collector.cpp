/*
 * Builds the JSON body of the next push request from the rows flagged needs_push, bounded by a
 * number of records and of bytes. collect walks the kinds in request order; the rows of each are
 * read by rowid, encoded and gathered under the kind's key, and a copy of each row sent goes into
 * the batch. The place reached (kind index and last rowid) travels in PushPass: the batch returns
 * it as next, and passing that in as from carries on there. A record whose parents have no server
 * id yet is passed over with its flag still set.
 */
#include "core/sync/push_collector.h"

#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"
#include "core/sync/wire_time.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
using SyncKinds::Kind;
using SyncKinds::Push;

using IdMap = QHash<QString, std::optional<QString>>; // local id -> server id

// A row without a server id is kept with an empty optional, so a lookup with value() gives the
// same answer for it as for an id that is not in the table.
IdMap serverIds(Transaction& tx, const QString& table) {
    IdMap map;
    SqliteConnection& db = tx.connection();
    db.forEachRow(
        db.cached(QStringLiteral("SELECT \"id\", \"server_id\" FROM \"") + table + QLatin1Char('"')), {},
        [&](const QList<SqlValue>& v) {
            map.insert(v.at(0).toText(),
                       v.at(1).isNull() ? std::nullopt : std::optional<QString>(v.at(1).toText()));
        });
    return map;
}

} // namespace

// The parents' server ids, each table read once per pass, when a record first needs it.
struct PushParentIds {
    std::optional<IdMap> workspaces, goalBooks, runs, timelines;

    const IdMap& of(Transaction& tx, const QString& column) {
        auto load = [&tx](std::optional<IdMap>& slot, const char* table) -> const IdMap& {
            // Filled at the first lookup and then kept: a server id stored in the table later is
            // not seen until a new PushParentIds is made.
            if (!slot)
                slot = serverIds(tx, QString::fromLatin1(table));
            return *slot;
        };
        if (column == QLatin1String("workspace_id"))
            return load(workspaces, "workspaces");
        if (column == QLatin1String("goal_book_id"))
            return load(goalBooks, "goal_books");
        if (column == QLatin1String("run_id"))
            return load(runs, "timer_history");
        // Every other column is looked up as a timeline, so a new kind of parent needs its own
        // test above.
        return load(timelines, "timelines");
    }
    // The parent's server id, or none when the parent is missing or not on the server yet.
    std::optional<QString> serverIdOf(Transaction& tx, const QString& column, const SqlValue& localId) {
        if (localId.isNull())
            return std::nullopt;
        return of(tx, column).value(localId.toText());
    }
};

namespace {
QString noteHtml(const QList<SqlValue>& row, const TableInfo& info, const NoteHtmlConverter& convert) {
    return PushCollector::noteBody(row.at(info.indexOfSql("delta_json")).toText(),
                                   row.at(info.indexOfSql("content")).toText(), convert);
}

// A stored {"a":1} goes out as a JSON object, while red or [1] goes out as a JSON string holding
// that text.
void writeColors(JsonWriter& w, const SqlValue& stored) {
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toText().toUtf8());
    // Both directions carry an object; a stored text that is not one travels unchanged.
    if (doc.isObject())
        w.value(QJsonValue(doc.object()));
    else
        w.value(stored.toText());
}

void writeSqlValue(JsonWriter& w, const SqlValue& v) {
    if (v.isNull())
        w.null();
    else if (v.isInteger())
        w.value(v.toInteger());
    else if (v.isReal())
        w.value(v.toReal());
    else
        w.value(v.toText());
}

// One record, or none when its parents are not on the server yet.
std::optional<QByteArray> encode(Transaction& tx, const Kind& kind, const QList<SqlValue>& row,
                                 PushParentIds& parents, const NoteHtmlConverter& convert,
                                 QString* noteBody) {
    const TableInfo& info = kind.info();
    // Parents first: a held-back record costs no encoding.
    QList<QString> parentIds;
    for (const SyncKinds::PushField& f : kind.push) {
        if (f.how != Push::Parent)
            continue;
        const QString column = QString::fromLatin1(f.column);
        const std::optional<QString> serverId =
            parents.serverIdOf(tx, column, row.at(info.indexOfSql(f.column)));
        if (!serverId)
            return std::nullopt;
        parentIds.append(*serverId);
    }

    JsonWriter w;
    w.beginObject();
    // The local id is taken from position 0 here, in rememberSent and for the key of the rows
    // sent, so it has to stay the table's first column.
    w.key("local_id").value(row.at(0).toText());
    const SqlValue& serverId = row.at(info.indexOfSql("server_id"));
    // The key is left out, not written as null, while the record has no server id.
    if (!serverId.isNull())
        w.key("server_id").value(serverId.toText());
    const SqlValue& updatedAt = row.at(info.indexOfSql("updated_at"));
    if (!updatedAt.isNull())
        w.key("updated_at").value(WireTime::utcText(updatedAt.toInteger()));
    // parentIds was filled by walking the same kind.push, so counting the Parent fields pairs each
    // with its own id: the second one met takes parentIds.at(1).
    int parentIndex = 0;
    for (const SyncKinds::PushField& f : kind.push) {
        w.key(f.key);
        const SqlValue& v = row.at(info.indexOfSql(f.column));
        switch (f.how) {
        case Push::Value:
            writeSqlValue(w, v);
            break;
        case Push::Bool:
            w.value(v.toInteger() != 0);
            break;
        case Push::UtcTime:
            if (v.isNull())
                w.null();
            else
                w.value(WireTime::utcText(v.toInteger()));
            break;
        case Push::Day:
            w.value(WireTime::localDay(v.toInteger()));
            break;
        case Push::EmptyIfNull:
            w.value(v.isNull() ? QString() : v.toText());
            break;
        case Push::Colors:
            writeColors(w, v);
            break;
        case Push::NoteHtml:
            *noteBody = noteHtml(row, info, convert);
            // The caller gets this text too, so that rememberSent takes its fingerprint from
            // exactly what was sent, without converting the note again.
            w.value(*noteBody);
            break;
        case Push::Parent:
            w.value(parentIds.at(parentIndex++));
            break;
        }
    }
    w.endObject();
    return w.take();
}

// Should the answer to this push be lost, the text may still reach the server: remembered, so
// that a pull bringing it back knows it as this device's own.
void rememberSent(Transaction& tx, const Kind& kind, const QList<SqlValue>& row, const QString& noteBody) {
    const TableInfo& info = kind.info();
    if (row.at(info.indexOfSql("server_id")).isNull())
        return;
    // A note's body travels as its HTML.
    const QString fingerprint = SyncKinds::fingerprint(kind, [&](const char* column) {
        // The stored plain text would give a fingerprint that does not match the HTML a pull
        // brings back.
        if (kind.table == TableId::Notes && qstrcmp(column, "content") == 0)
            return SqlValue(noteBody);
        return row.at(info.indexOfSql(column));
    });
    SyncVersions::rememberSent(tx, kind.key(), row.at(0).toText(), fingerprint);
}

// What a row holds in memory, roughly: its texts (as UTF-16) and a little for each value.
qint64 rowBytes(const QList<SqlValue>& row) {
    qint64 bytes = 0;
    // Three values, one of them a text of 10 characters, count as 3 * 16 + 2 * 10 = 68 bytes.
    for (const SqlValue& v : row)
        bytes += 16 + (v.isText() ? 2 * v.toText().size() : 0);
    return bytes;
}

// The next flagged rows of a table after the row `afterRow` (by rowid), in the store's order.
QList<QPair<qint64, QList<SqlValue>>> flaggedRowsAfter(Transaction& tx, const TableInfo& info,
                                                       qint64 afterRow, int count) {
    QList<QPair<qint64, QList<SqlValue>>> rows;
    SqliteConnection& db = tx.connection();
    // Every column, after the rowid.
    const QString select =
        QStringLiteral("SELECT rowid, ") +
        PushCollector::selectColumnsSql(info, QStringLiteral("\"needs_push\" = 1 AND rowid > ?"))
            .mid(qstrlen("SELECT ")) +
        QStringLiteral(" ORDER BY rowid LIMIT ?");
    // Going on from a rowid rather than an offset keeps the place right when flags are cleared
    // between two requests: with rows 3, 8 and 12 flagged, going on after 3 finds 8 whether or not
    // 3 is still flagged.
    db.forEachRow(db.cached(select), {SqlValue(afterRow), SqlValue(qint64(count))},
                  [&](const QList<SqlValue>& values) {
                      // Without the rowid in front, positions in the row agree with indexOfSql
                      // again.
                      rows.append({values.first().toInteger(), values.mid(1)});
                  });
    return rows;
}

// Whether a record names one of the parents ("type/localId") among its own.
bool liesBelow(const Kind& kind, const QList<SqlValue>& row, const QSet<QString>& parents) {
    // Only direct parents count: a record whose grandparent is in the set, but not its parent, is
    // not found.
    for (const SyncKinds::PushField& f : kind.push) {
        if (f.how != Push::Parent)
            continue;
        const SqlValue& id = row.at(kind.info().indexOfSql(f.column));
        const Kind* parent = SyncKinds::byTable(SyncKinds::parentTable(f.column));
        if (!id.isNull() && parent && parents.contains(parent->key() + QLatin1Char('/') + id.toText()))
            return true;
    }
    return false;
}

bool hasParents(const Kind& kind) {
    return std::any_of(kind.push.begin(), kind.push.end(),
                       [](const SyncKinds::PushField& f) { return f.how == Push::Parent; });
}

// Rows are read this many at a time; the ones a full request leaves are read again by the next.
constexpr int kRowsPerRead = 256;

PushBatch collectKinds(Transaction& tx, const QList<const Kind*>& kinds, PushPass pass,
                       const NoteHtmlConverter& convert, const PushLimits& limits) {
    PushBatch batch;
    pass.started = true;
    // The parents' ids go along in batch.next, so the requests that follow in the same pass do not
    // read those tables again.
    if (!pass.parents)
        pass.parents = std::make_shared<PushParentIds>();
    QByteArray body = "{";
    qint64 bytes = 0;
    bool full = false;
    // The breaks below skip this loop's step, so a full request leaves the kind and the row in
    // place for the next one; only a kind read to its end moves on and starts again from row 0.
    for (; pass.kind < kinds.size() && !full; ++pass.kind, pass.afterRow = 0) {
        const Kind& kind = *kinds.at(pass.kind);
        if (pass.below && !hasParents(kind))
            continue;
        QByteArray list;
        QHash<QString, QList<SqlValue>> sent;
        const bool text = SyncKinds::onConflict(kind) == SyncKinds::OnConflict::KeepCopy;
        for (bool more = true; more && !full;) {
            const auto rows = flaggedRowsAfter(tx, kind.info(), pass.afterRow, kRowsPerRead);
            // A read that comes back short has reached the end of the table. Exactly 256 rows cost
            // one more read, which finds none.
            more = rows.size() == kRowsPerRead;
            for (const auto& [rowId, row] : rows) {
                const int records = batch.records + int(sent.size());
                // Tested before a row is taken, so full means that another flagged row is waiting.
                // The bytes may pass the limit by one record: with a limit of 1000 and 900
                // gathered, a record of 300 still goes, and the next row stops. A first record
                // larger than the limit goes alone instead of blocking the push.
                full = records >= limits.records || (records > 0 && bytes >= limits.bytes);
                if (full)
                    break;
                // A close of the program ends a long collection here, without writing.
                tx.checkStillCurrent();
                // Set after the test for a full request, so the row that did not fit is read
                // again, and before the skips below, so a row left out is not met twice in one
                // pass.
                pass.afterRow = rowId;
                if (pass.below && !liesBelow(kind, row, *pass.below))
                    continue;
                QString noteBody;
                const std::optional<QByteArray> record =
                    encode(tx, kind, row, *pass.parents, convert, &noteBody);
                if (!record)
                    continue;
                if (text)
                    rememberSent(tx, kind, row, noteBody);
                if (!list.isEmpty())
                    list += ',';
                list += *record;
                // The row counts beside its JSON, as both stay in memory with the batch.
                bytes += record->size() + rowBytes(row);
                sent.insert(row.at(0).toText(), row);
            }
        }
        // A kind with nothing to send gets no entry in the body. This can happen on a full
        // request, when earlier kinds used up the limit and the first flagged row here finds it
        // so.
        if (sent.isEmpty()) {
            if (full)
                break;
            continue;
        }
        if (batch.records > 0)
            body += ',';
        JsonWriter::appendString(body, kind.key());
        body += ":[" + list + ']';
        batch.records += int(sent.size());
        batch.sent.insert(kind.key(), std::move(sent));
        if (full)
            break;
    }
    body += '}';
    // Must be worked out before pass is moved into the batch. A request that reaches its limit on
    // the very last flagged row still finishes the pass, as no further row sets full.
    pass.finished = pass.kind >= kinds.size();
    batch.next = std::move(pass);
    // With nothing to send the body stays unset, rather than being an empty JSON object.
    if (batch.records > 0)
        batch.body = std::move(body);
    return batch;
}
} // namespace

namespace PushCollector {

QString noteBody(const QString& deltaJson, const QString& content, const NoteHtmlConverter& convert) {
    QJsonParseError error{};
    // Without a converter, or when the delta is not a JSON array, the plain text is the body.
    if (!convert || !QJsonDocument::fromJson(deltaJson.toUtf8(), &error).isArray())
        return content;
    try {
        const QString html = convert(deltaJson);
        // A null result falls back to the plain text; one that is empty but not null is sent as it
        // is.
        return html.isNull() ? content : html;
    } catch (...) {
        // The note still goes up, with its plain text as the body.
        qWarning("Sync: a note's text could not be turned into HTML: %s",
                 qUtf8Printable(currentExceptionText()));
        return content;
    }
}

// The columns come in the order of info.columns(), which the callers' positions rely on, and
// flaggedRowsAfter cuts off the leading "SELECT " to put the rowid first. The condition is added
// as written, so values belong in bound "?" places.
QString selectColumnsSql(const TableInfo& info, const QString& where) {
    QString columns;
    for (const ColumnDef& c : info.columns()) {
        if (!columns.isEmpty())
            columns += QStringLiteral(", ");
        columns += QLatin1Char('"') + QLatin1String(c.sql) + QLatin1Char('"');
    }
    QString sql =
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM \"") + info.name() + QLatin1Char('"');
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

PushBatch collect(Transaction& tx, const NoteHtmlConverter& convert, const PushPass& from,
                  const PushLimits& limits) {
    // Comes before the collecting, in which rememberSent stores its fingerprints.
    SyncVersions::ensureTable(tx);
    QList<const Kind*> kinds;
    // PushPass keeps only an index into this list, so the order has to be the same in each call of
    // a pass. The pointers need the kinds to outlive the loop.
    for (const Kind& kind : SyncKinds::requestOrder())
        kinds.append(&kind);
    return collectKinds(tx, kinds, from, convert, limits);
}

} // namespace PushCollector
