/*
 * Decides what a refusal means and makes local rows new to the server by clearing their server id
 * and setting their push flag. A refusal is first classified from its error JSON; the caller then
 * restores the record itself or starts from its parent. Restoring works downwards through the
 * child links, and the cleared server id doubles as the mark that a row is done. Everything is
 * written through the caller's transaction.
 */
#include "core/sync/record_restore.h"

#include "core/database/transaction.h"
#include "core/sync/push_collector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
using SyncKinds::Kind;

// Complaints of a server that no longer has the record, in the forms REST servers word them.
bool saysNotFound(const QString& text) {
    // Compared in lower case and anywhere in the text, so "Not found." matches, and "no longer
    // exist" also covers "no longer exists".
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("not found")) || lower.contains(QLatin1String("does not exist")) ||
           lower.contains(QLatin1String("no longer exist"));
}

// A plain text comes back without quotes; objects and lists become one line of JSON, so a search
// in it also reaches nested complaints.
QString compactText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return v.toVariant().toString();
}

// The first text of a complaint (a text, or a list or object of them), as one sentence.
QString firstComplaint(const QJsonValue& v, const QString& key) {
    if (v.isString()) {
        QString text = v.toString().simplified();
        // Cuts after the first full stop that a space follows: in "Bad value. Try again." it is
        // found at 9, and the first 10 characters, "Bad value.", remain.
        const qsizetype end = text.indexOf(QStringLiteral(". "));
        if (end >= 0)
            text.truncate(end + 1);
        if (text.size() > 160)
            text = text.left(160) + QStringLiteral("…");
        // A named field is put before the text; the general keys say nothing to a reader and are
        // left out.
        return key.isEmpty() || key == QLatin1String("non_field_errors") || key == QLatin1String("detail")
                   ? text
                   : key + QStringLiteral(": ") + text;
    }
    if (v.isArray()) {
        // Items of a list keep the key the list stood under.
        for (const QJsonValue& item : v.toArray()) {
            if (QString text = firstComplaint(item, key); !text.isEmpty())
                return text;
        }
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // QJsonObject iterates in key order, not in the order the server wrote. With complaints
        // under "title" and "color", the one under "color" is returned. In nested objects the
        // innermost key is the one shown.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (QString text = firstComplaint(it.value(), it.key()); !text.isEmpty())
                return text;
        }
    }
    return QString();
}

QString quotedTable(const TableInfo& info) {
    return QLatin1Char('"') + info.name() + QLatin1Char('"');
}
} // namespace

namespace RecordRestore {

Refusal classify(const Kind& kind, const QJsonValue& errors, bool sentAsUpdate) {
    Refusal r;
    const QString text = compactText(errors);
    r.reason = text.size() > 300 ? text.left(300) + QStringLiteral("…") : text;
    r.sentence = firstComplaint(errors, QString());
    if (errors.isObject()) {
        const QJsonObject complaints = errors.toObject();
        // Parent complaints are looked for first and win over one about "server_id". They count
        // for new records too, since a record sent for the first time can also name a parent the
        // server has lost. The key's presence is enough, whatever its text says.
        for (const SyncKinds::PushField& f : kind.push) {
            if (f.how == SyncKinds::Push::Parent && complaints.contains(QLatin1String(f.key))) {
                r.why = Refusal::Why::ParentGone;
                r.parentColumn = f.column;
                return r;
            }
        }
        if (sentAsUpdate && complaints.contains(QLatin1String("server_id"))) {
            r.why = Refusal::Why::Unknown;
            return r;
        }
    }
    // Searches the full text, not the shortened reason, so a phrase beyond the first 300
    // characters still counts.
    if (sentAsUpdate && saysNotFound(text))
        r.why = Refusal::Why::Unknown;
    return r;
}

void restore(Transaction& tx, const Kind& kind, const QString& localId, QList<Restored>& restored) {
    const TableInfo& info = kind.info();
    std::optional<QList<SqlValue>> found;
    SqliteConnection& db = tx.connection();
    db.forEachRow(db.cached(PushCollector::selectColumnsSql(info, QStringLiteral("\"id\" = ?"))),
                  {SqlValue(localId)}, [&](const QList<SqlValue>& values) { found = values; });
    // This check also ends the recursion. The server id is cleared before the children are
    // visited, so a row reached twice, even through a loop of parents, is changed and appended
    // once. The children of a row without a server id are not visited.
    if (!found || found->at(info.indexOfSql("server_id")).isNull())
        return;
    const QList<SqlValue>& row = *found;
    tx.run(QStringLiteral("UPDATE ") + quotedTable(info) +
               QStringLiteral(" SET \"server_id\" = NULL, \"needs_push\" = 1 WHERE \"id\" = ?"),
           {SqlValue(localId)});
    tx.report(info.id);
    restored.append(
        {kind.key() + QLatin1Char('/') + localId,
         {QString::fromLatin1(kind.model ? kind.model : kind.typeKey), SyncKinds::displayTitle(kind, row)}});

    // The records below it named its old server id: they go again under the new one.
    for (const SyncKinds::ChildLink& link : SyncKinds::childLinks(kind.table)) {
        // The ids are read into a list before any child is changed, so the updates made in the
        // recursion do not disturb the reading.
        const QList<SqlRow> children =
            tx.query(QStringLiteral("SELECT \"id\" FROM ") + quotedTable(link.child->info()) +
                         QStringLiteral(" WHERE \"") + QLatin1String(link.column) + QStringLiteral("\" = ?"),
                     {SqlValue(localId)});
        for (const SqlRow& c : children)
            restore(tx, *link.child, c.at(0).toText(), restored);
    }
}

void restoreParent(Transaction& tx, const Kind& kind, const QString& localId, const char* parentColumn,
                   QList<Restored>& restored) {
    const QList<SqlRow> rows =
        tx.query(QStringLiteral("SELECT \"") + QLatin1String(parentColumn) + QStringLiteral("\" FROM ") +
                     quotedTable(kind.info()) + QStringLiteral(" WHERE \"id\" = ?"),
                 {SqlValue(localId)});
    if (rows.isEmpty())
        return;
    // Skipped when the row names no parent or the column belongs to no known kind. If two records
    // are refused over the same parent, the first call restores the whole tree and the second
    // finds the server ids already cleared.
    if (const Kind* parent = SyncKinds::byTable(SyncKinds::parentTable(parentColumn));
        parent && !rows.first().at(0).isNull())
        restore(tx, *parent, rows.first().at(0).toText(), restored);
    // Covered by the parent's restore unless the parent is missing here too.
    restore(tx, kind, localId, restored);
}

// Works with one update per table instead of walking the links, so no list of restored records is
// produced.
int restoreEverything(Transaction& tx) {
    int changed = 0;
    for (const Kind& kind : SyncKinds::requestOrder()) {
        // Members keep their server ids and flags and are not part of the returned count.
        if (kind.table == TableId::WorkspaceMembers)
            continue;
        // Rows that never had a server id are left out, so the sum counts only rows that really
        // changed.
        const int n =
            tx.run(QStringLiteral("UPDATE ") + quotedTable(kind.info()) +
                   QStringLiteral(" SET \"server_id\" = NULL, \"needs_push\" = 1 WHERE \"server_id\" IS "
                                  "NOT NULL"));
        if (n > 0)
            tx.report(kind.table);
        changed += n;
    }
    return changed;
}

} // namespace RecordRestore
