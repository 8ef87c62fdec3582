/*
 * Stores a record a second time as a copy, and later deletes such copies when they turn out to be
 * redundant. keepStoredBeside() returns the copy together with fingerprints of both rows, taken by
 * storedFingerprint() after the insert. dropUnchanged() takes the same fingerprints again and
 * deletes a copy only when both still match. It hands back what the server must be told to delete,
 * while the local row and its remembered version go within the caller's transaction.
 */
#include "core/sync/protective_copies.h"

#include "core/sync/copy_titles.h"
#include "core/sync/sync_kinds.h"
#include "core/sync/sync_versions.h"
#include "core/utils/id_source.h"

namespace ProtectiveCopies {

// Reads the row once and lets SyncKinds::fingerprint() ask for values by column name. Callers take
// an empty result to mean that the row is gone.
QString storedFingerprint(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                          const NoteHtmlConverter& toHtml) {
    const TableInfo& info = kind.info();
    // Values are picked by indexOfSql(), so the SELECT has to list the columns in the table's own
    // order.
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

// Takes over the whole stored row, replaces the values that tie it to the original, and inserts
// the result as a new row. The original row is not changed.
std::optional<KeptBeside> keepStoredBeside(Transaction& tx, const SyncKinds::Kind& kind,
                                           const QString& localId, const QString& firstPattern,
                                           const QString& numberedPattern, qint64 nowSeconds,
                                           const NoteHtmlConverter& toHtml) {
    const char* body = SyncKinds::copiedBodyColumn(kind.table);
    const TableInfo& info = kind.info();
    const QList<SqlRow> rows =
        tx.query(PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?")), {SqlValue(localId)});
    // A kind without a copied body column cannot be kept beside. Any kind that passes needs
    // "title" and "workspace_id" columns, because those are looked up below without a check for
    // -1.
    if (!body || rows.isEmpty())
        return std::nullopt;
    QList<SqlValue> values;
    for (qsizetype i = 0; i < qsizetype(info.columns().size()); ++i)
        values.append(rows.first().at(int(i)));
    const auto column = [&info](const char* name) { return info.indexOfSql(name); };
    const QString original = values.at(column("title")).toText();
    SyncVersions::ensureTable(tx);
    const std::optional<QString> title =
        CopyTitles::forNewCopy(tx, kind, values.at(column("workspace_id")).toText(), original,
                               values.at(column(body)), {firstPattern, numberedPattern});
    // Decided before an id is drawn or a row inserted, so returning here leaves no half-made copy.
    if (!title)
        return std::nullopt;
    const QString copyId =
        IdSource::instance().next(kind.table == TableId::Pages ? QStringLiteral("pag_") : QString());
    // A record of its own that the server has not seen yet, shared with nobody.
    const QList<std::pair<const char*, SqlValue>> own{{"id", SqlValue(copyId)},
                                                      {"server_id", SqlValue()},
                                                      {"title", SqlValue(*title)},
                                                      {"is_public", SqlValue(qint64(0))},
                                                      {"public_token", SqlValue()},
                                                      {"created_at", SqlValue(nowSeconds)},
                                                      {"updated_at", SqlValue(nowSeconds)},
                                                      {"needs_push", SqlValue(qint64(1))}};
    // One list serves kinds with different columns: a name the table lacks has index -1 and is
    // passed over. Columns not listed, such as the body, the workspace and a note's Delta, keep
    // the original's values.
    for (const auto& [name, value] : own) {
        if (const int i = column(name); i >= 0)
            values[i] = value;
    }
    // Names and marks are built by walking the same columns, in the same order, as `values` was
    // filled, so each value binds to its own column.
    QString names;
    QString marks;
    for (const ColumnDef& c : info.columns()) {
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1Char('"') +
                 QLatin1String(c.sql) + QLatin1Char('"');
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    tx.run(QStringLiteral("INSERT INTO \"") + info.name() + QStringLiteral("\" (") + names +
               QStringLiteral(") VALUES (") + marks + QLatin1Char(')'),
           values);
    tx.report(kind.table);
    SyncVersions::rememberCopy(tx, kind.key(), copyId, original);
    // Both prints are read back from the stored rows, the way dropUnchanged() will read them
    // later. The copy's print covers its new title, so renaming the copy counts as a change and
    // keeps it.
    return KeptBeside{{kind.key(), localId, copyId, storedFingerprint(tx, kind, copyId, toHtml),
                       storedFingerprint(tx, kind, localId, toHtml)},
                      *title};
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
        // The check for an empty print stops a copy that is already gone. If the original was
        // deleted meanwhile, its print is empty and no longer matches, so the copy stays as the
        // remaining holder of the text.
        if (copyNow.isEmpty() || copyNow != copy.copyPrint ||
            storedFingerprint(tx, *kind, copy.originalId, toHtml) != copy.originalPrint)
            continue;
        const QString table = kind->info().name();
        const QList<SqlRow> rows = tx.query(QStringLiteral("SELECT \"server_id\" FROM \"") + table +
                                                QStringLiteral("\" WHERE \"id\" = ?"),
                                            {SqlValue(copy.copyId)});
        // A copy without a server id was never confirmed by the server, so only its row has to go.
        // Id and version are read here because the delete and forget() below remove them.
        if (!rows.isEmpty() && !rows.first().at(0).isNull() && kind->model) {
            const QString serverId = rows.first().at(0).toText();
            deletes.append({QString::fromLatin1(kind->model), serverId,
                            SyncVersions::versionByServerId(tx, kind->key(), serverId).value_or(QString())});
        }
        tx.run(QStringLiteral("DELETE FROM \"") + table + QStringLiteral("\" WHERE \"id\" = ?"),
               {SqlValue(copy.copyId)});
        tx.report(kind->table);
        SyncVersions::forget(tx, kind->key(), copy.copyId);
        // Counts every copy deleted, including those the server never had, so it can be higher
        // than the length of the returned list.
        if (dropped)
            ++*dropped;
    }
    return deletes;
}

} // namespace ProtectiveCopies
