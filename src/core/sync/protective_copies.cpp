#include "core/sync/protective_copies.h"

#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"

namespace ProtectiveCopies {

QString storedFingerprint(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                          const NoteHtmlConverter& toHtml) {
    const TableInfo& info = kind.info();
    const QList<SqlRow> rows =
        tx.query(PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?")), {SqlValue(localId)});
    if (rows.isEmpty())
        return QString();
    const SqlRow& row = rows.first();
    return SyncKinds::fingerprint(kind, [&](const char* column) {
        // A note's body travels as the HTML of its Delta.
        if (kind.table == TableId::Notes && qstrcmp(column, "content") == 0)
            return SqlValue(PushCollector::noteBody(row.at(info.indexOfSql("delta_json")).toText(),
                                                    row.at(info.indexOfSql("content")).toText(), toHtml));
        return row.at(info.indexOfSql(column));
    });
}

QList<Dropped> dropUnchanged(Transaction& tx, const QList<ProtectiveCopy>& copies,
                             const NoteHtmlConverter& toHtml, int* dropped) {
    SyncVersions::ensureTable(tx);
    QList<Dropped> deletes;
    for (const ProtectiveCopy& copy : copies) {
        const SyncKinds::Kind* kind = SyncKinds::byTypeKey(copy.type);
        if (!kind)
            continue;
        const QString copyNow = storedFingerprint(tx, *kind, copy.copyId, toHtml);
        if (copyNow.isEmpty() || copyNow != copy.copyPrint ||
            storedFingerprint(tx, *kind, copy.originalId, toHtml) != copy.originalPrint)
            continue;
        const QString table = kind->info().name();
        const QList<SqlRow> rows = tx.query(QStringLiteral("SELECT \"server_id\" FROM \"") + table +
                                                QStringLiteral("\" WHERE \"id\" = ?"),
                                            {SqlValue(copy.copyId)});
        if (!rows.isEmpty() && !rows.first().at(0).isNull() && kind->model) {
            const QString serverId = rows.first().at(0).toText();
            deletes.append({QString::fromLatin1(kind->model), serverId,
                            SyncVersions::versionByServerId(tx, kind->key(), serverId).value_or(QString())});
        }
        tx.run(QStringLiteral("DELETE FROM \"") + table + QStringLiteral("\" WHERE \"id\" = ?"),
               {SqlValue(copy.copyId)});
        tx.report(kind->table);
        SyncVersions::forget(tx, kind->key(), copy.copyId);
        if (dropped)
            ++*dropped;
    }
    return deletes;
}

} // namespace ProtectiveCopies
