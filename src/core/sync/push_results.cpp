/*
 * Takes the server's answer to one push request and writes its outcome to the local rows inside
 * the caller's transaction. The entry point walks the kinds in apply order and hands each result
 * item down one of two paths: items with errors are classified and may make rows new again, the
 * others store the server id and version. Both paths look up the row as it was sent in the batch,
 * because the live row may have changed or gone since. A fault in one item becomes a log entry,
 * while a malformed answer or an overtaken transaction ends the whole run. What happened is
 * gathered in one report.
 */
#include "core/sync/push_results.h"

#include "core/sync/record_restore.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"
#include "core/sync/wire_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <stdexcept>

namespace {
using SyncKinds::Kind;

// A fault in a single result item. The loop in apply catches it and logs it, so the items after it
// are still applied.
class ItemError : public std::runtime_error {
public:
    explicit ItemError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// A missing key and a JSON null both give no value, while an empty text counts as a value. Any
// other type throws: a "server_id" of 12 is an error and is not turned into "12".
std::optional<QString> textOrNull(const QJsonObject& item, const char* key) {
    const QJsonValue v = item.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throw ItemError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return v.toString();
}

// Only a JSON true or false is accepted, so 0 or 1 throws. The fallback stands for a missing or
// null key alone.
bool flagOr(const QJsonObject& item, const char* key, bool fallback) {
    const QJsonValue v = item.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isBool())
        throw ItemError(QStringLiteral("\"%1\" is not a flag").arg(QLatin1String(key)));
    return v.toBool();
}

// Reads the row with every column in declaration order, so that it can be compared as a whole with
// the row kept in the batch and indexed by the same column positions. Gives no value when the row
// is gone.
std::optional<QList<SqlValue>> readRow(Transaction& tx, const TableInfo& info, const QString& id) {
    std::optional<QList<SqlValue>> row;
    SqliteConnection& db = tx.connection();
    db.forEachRow(db.cached(PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?"))),
                  {SqlValue(id)}, [&](const QList<SqlValue>& values) { row = values; });
    return row;
}

// Applies one accepted item. All checks that can throw ItemError come before the first write, so a
// malformed item leaves both the row and the report as they were.
void applyItem(Transaction& tx, const Kind& kind, const QJsonObject& item,
               const QHash<QString, QList<SqlValue>>& sent, PushResultsReport& report) {
    const std::optional<QString> localId = textOrNull(item, "local_id");
    const std::optional<QString> serverId = textOrNull(item, "server_id");
    // Without both ids there is no row to match or nothing to store in it, so the item is passed
    // over without a log entry.
    if (!localId || !serverId)
        return;
    const TableInfo& info = kind.info();
    const QJsonValue when = item.value(QStringLiteral("server_updated_at"));
    const std::optional<QList<SqlValue>> row = readRow(tx, info, *localId);
    // The row was deleted here after it was sent. This stands before the check of the time, so an
    // item with an unusable "server_updated_at" still yields its orphan, with an empty version. A
    // kind without a model name yields none.
    if (!row) {
        if (kind.model)
            report.orphans.append({QString::fromLatin1(kind.model), *serverId, when.toString()});
        return;
    }
    if (!when.isString())
        throw ItemError(QStringLiteral("\"server_updated_at\" is missing or not a text"));
    const std::optional<qint64> updatedAt = WireTime::parseSeconds(when.toString());
    if (!updatedAt)
        throw ItemError(QStringLiteral("\"server_updated_at\" is not a date-time: ") +
                        when.toString().left(40));
    bool isPublic = false;
    std::optional<QString> publicToken;
    bool communityVisible = true;
    // For other kinds these keys are not even read, so a malformed one there cannot fail the item.
    if (kind.sharing) {
        isPublic = flagOr(item, "is_public", false);
        publicToken = textOrNull(item, "public_token");
        communityVisible = flagOr(item, "community_visible", true);
    }

    // The key holds the time as the server wrote it, not the parsed number stored in the row, so
    // only the very same text matches later.
    const QString own = kind.key() + QLatin1Char('/') + *serverId + QLatin1Char('/') + when.toString();
    report.ownVersions.insert(own);
    const auto it = sent.constFind(*localId);
    // Judged by the row as it was sent: no server id then means that this push created the record.
    if (it != sent.constEnd() && it->at(info.indexOfSql("server_id")).isNull())
        report.created.insert(kind.key() + QLatin1Char('/') + *localId);
    // The server holds what was sent, at this version; an edit made here since is an edit of it.
    // The fields it holds are those sent: the base of a later merge.
    const QString base =
        it == sent.constEnd() ? QString() : SyncKinds::baseText(kind, [&](const char* column) {
            return it->value(info.indexOfSql(column));
        });
    // Read before remember is called below, since what is wanted is the version this push was made
    // against, not the one it produced.
    const std::optional<SyncVersions::Seen> before =
        base.isEmpty() ? std::nullopt : SyncVersions::of(tx, kind.key(), *localId);
    // A base remembered under another server id belongs to a different server record and is no
    // common ancestor for a merge.
    if (before && before->serverId == *serverId && !before->base.isEmpty())
        report.ownBases.insert(own, before->base);
    // The server has taken this device's values: another device's later change of them is made
    // after them, as far as this device can know, and so is no clash of its own.
    SyncVersions::remember(tx, kind.key(), *localId, *serverId, when.toString(), base);
    const QString table = QLatin1Char('"') + info.name() + QLatin1Char('"');
    // The whole row is compared, so a change in any column counts. If a title was sent as "A" and
    // reads "B" by now, only the server id is stored, and "updated_at" keeps its local value. A
    // row that is not in the batch is treated the same way, as nothing shows what was sent for it.
    if (it == sent.constEnd() || *it != *row) {
        // Changed after it was collected: the server's copy is older than the row. Keeping the
        // server id makes the next push an update; the flag sends the newer content.
        tx.run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET \"server_id\" = ? WHERE \"id\" = ?"),
               {SqlValue(*serverId), SqlValue(*localId)});
        ++report.keptFlagged;
    } else if (kind.sharing) {
        // The server's sharing state replaces the local one even where the answer leaves it out:
        // the row then becomes not public, without a token and visible to the community.
        tx.run(QStringLiteral("UPDATE ") + table +
                   QStringLiteral(" SET \"server_id\" = ?, \"updated_at\" = ?, \"is_public\" = ?, "
                                  "\"public_token\" = ?, \"community_visible\" = ?, \"needs_push\" = 0 "
                                  "WHERE \"id\" = ?"),
               {SqlValue(*serverId), SqlValue(*updatedAt), SqlValue(qint64(isPublic)),
                publicToken ? SqlValue(*publicToken) : SqlValue(), SqlValue(qint64(communityVisible)),
                SqlValue(*localId)});
        ++report.synced;
    } else {
        tx.run(QStringLiteral("UPDATE ") + table +
                   QStringLiteral(
                       " SET \"server_id\" = ?, \"updated_at\" = ?, \"needs_push\" = 0 WHERE \"id\" = ?"),
               {SqlValue(*serverId), SqlValue(*updatedAt), SqlValue(*localId)});
        ++report.synced;
    }
    tx.report(info.id);
}

// A record the server did not take. One it no longer knows goes again as a new record (with
// its parents and the records below it); any other stays flagged and is counted and logged.
void applyRefusal(Transaction& tx, const Kind& kind, const QJsonObject& item, const QJsonValue& errors,
                  const QHash<QString, QList<SqlValue>>& sent, PushResultsReport& report) {
    // A missing or non-text id reads as empty here instead of throwing, so the refusal is still
    // classified and reported.
    const QString localId = item.value(QStringLiteral("local_id")).toString();
    const auto it = sent.constFind(localId);
    // Taken from the row as sent, because an earlier item of the same answer may have cleared the
    // live row's server id by restoring its parent.
    const bool sentAsUpdate = it != sent.constEnd() && !it->at(kind.info().indexOfSql("server_id")).isNull();
    const RecordRestore::Refusal refusal = RecordRestore::classify(kind, errors, sentAsUpdate);
    const SyncRecordName name{QString::fromLatin1(kind.model ? kind.model : kind.typeKey),
                              it != sent.constEnd() ? SyncKinds::displayTitle(kind, *it) : localId,
                              refusal.sentence};
    // Both restoring cases return early: those rows are flagged to go again as new, so they count
    // neither as refused nor as failures.
    switch (refusal.why) {
    case RecordRestore::Refusal::Why::Unknown:
        RecordRestore::restore(tx, kind, localId, report.restored);
        return;
    case RecordRestore::Refusal::Why::ParentGone:
        RecordRestore::restoreParent(tx, kind, localId, refusal.parentColumn, report.restored);
        return;
    case RecordRestore::Refusal::Why::Other:
        break;
    }
    report.refused.append(name);
    report.failures.append({QStringLiteral("The server refused the %1 \"%2\" (%3): %4")
                                .arg(name.model, name.title.left(80), localId, refusal.reason),
                            QStringLiteral("SyncManager._applyPushResults")});
}

// Whether a flagged record that the server never had lies below one the server made from this push:
// held back by the push for want of its parent's server id, it can go now.
bool childrenCanGo(Transaction& tx, const QSet<QString>& created) {
    for (const Kind& parent : SyncKinds::requestOrder()) {
        // The slash keeps apart kinds of which one key begins with another: "tag/" does not match
        // "tags/5".
        const QString prefix = parent.key() + QLatin1Char('/');
        const bool madeOne = std::any_of(created.begin(), created.end(),
                                         [&](const QString& key) { return key.startsWith(prefix); });
        if (!madeOne)
            continue;
        // Only kinds that had a record created reach these queries. A waiting row counts when its
        // parent column names one of those records; a parent from an earlier push does not make it
        // count.
        for (const SyncKinds::ChildLink& link : SyncKinds::pushedBelow(parent.table)) {
            const QList<SqlRow> rows = tx.query(
                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"needs_push\" = 1 AND \"server_id\" IS NULL")
                    .arg(QLatin1String(link.column), link.child->info().name()));
            for (const SqlRow& row : rows) {
                if (created.contains(parent.key() + QLatin1Char('/') + row.at(0).toText()))
                    return true;
            }
        }
    }
    return false;
}
} // namespace

namespace PushResults {

PushResultsReport apply(Transaction& tx, const QByteArray& answer, const PushBatch& batch) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (!doc.isObject())
        throw std::runtime_error(
            (QStringLiteral("The push answer is not a JSON object: ") + error.errorString()).toStdString());
    const QJsonValue resultsValue = doc.object().value(QStringLiteral("results"));
    if (!resultsValue.isObject() && !resultsValue.isNull() && !resultsValue.isUndefined())
        throw std::runtime_error("The push answer's \"results\" is not an object");
    // A missing or null "results" becomes an empty object, so the loop below finds no entries and
    // the report stays empty.
    const QJsonObject results = resultsValue.toObject();

    SyncVersions::ensureTable(tx);
    PushResultsReport report;
    for (const Kind* kind : SyncKinds::applyOrder()) {
        // Workspaces are answered only in the request that carried them.
        if (kind->table == TableId::Workspaces && !batch.sent.contains(kind->key()))
            continue;
        const QJsonValue entry = results.value(kind->key());
        if (entry.isNull() || entry.isUndefined())
            continue;
        // Kinds before this one may already have been applied. Throwing out of the function leaves
        // it to the caller's transaction to undo them.
        if (!entry.isArray())
            throw std::runtime_error(
                (QStringLiteral("The push results of \"") + kind->key() + QStringLiteral("\" are not a list"))
                    .toStdString());
        // Empty when the batch carried nothing of this kind. Any item answered for it then takes
        // the path of a row changed since.
        const QHash<QString, QList<SqlValue>> sent = batch.sent.value(kind->key());
        const QJsonArray items = entry.toArray();
        for (const QJsonValue& v : items) {
            // Stands outside the try, so that what it throws leaves the function instead of
            // becoming a log entry for one item.
            tx.checkStillCurrent();
            try {
                if (!v.isObject())
                    throw ItemError(QStringLiteral("a result item is not an object"));
                const QJsonObject item = v.toObject();
                const QJsonValue errors = item.value(QStringLiteral("errors"));
                // The presence of "errors" decides, not its content: an empty list still makes the
                // item a refusal.
                if (!errors.isNull() && !errors.isUndefined()) {
                    applyRefusal(tx, *kind, item, errors, sent, report);
                    continue;
                }
                applyItem(tx, *kind, item, sent, report);
            } catch (const TransactionOvertaken&) {
                // The first matching handler is taken, so this one has to stay ahead of the
                // general one below, which would log the exception and go on.
                throw;
            } catch (const std::exception& e) {
                report.failures.append({QStringLiteral("Failed applying push result for \"") + kind->key() +
                                            QStringLiteral("\": ") + QString::fromUtf8(e.what()),
                                        QStringLiteral("SyncManager._applyPushResults")});
            }
        }
    }
    // Asked only after the last kind, when the set of created records is complete and restored
    // rows have their new state. Nothing created means no queries.
    report.childrenWaiting = !report.created.isEmpty() && childrenCanGo(tx, report.created);
    return report;
}

} // namespace PushResults
