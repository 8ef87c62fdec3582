/*
 * Picks titles for new copies and later separates copies that came to share a title with another
 * record. forNewCopy counts upwards until a title is free or the same body turns up under one;
 * settle finds the remembered copies in a clash and leaves, deletes or renames each. Both work
 * through the caller's transaction, so a title given to one copy is already seen by the queries
 * for the next.
 */
#include "core/sync/copy_titles.h"

#include "core/database/sync_versions_table.h"
#include "core/sync/protective_copies.h"
#include "core/sync/sync_versions.h"

#include <algorithm>

namespace {
using SyncKinds::Kind;

QString quotedKindTable(const Kind& kind) {
    return QLatin1Char('"') + kind.info().name() + QLatin1Char('"');
}

// The order every device gives two records the server has: by their server ids, shorter first, so
// that numbered ids keep their numeric order.
bool servedBefore(const QString& a, const QString& b) {
    // Of "9" and "10" the shorter "9" comes first, where plain text order would put "10" first.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool titleHeld(Transaction& tx, const Kind& kind, const SqlValue& workspaceId, const QString& title) {
    return !tx.query(QStringLiteral("SELECT 1 FROM ") + quotedKindTable(kind) +
                         QStringLiteral(" WHERE \"workspace_id\" = ? AND \"title\" = ? LIMIT 1"),
                     {workspaceId, SqlValue(title)})
                .isEmpty();
}

// Number 1 has a pattern without a number. The two-argument arg fills both places in one pass, so
// a "%2" inside the record's own title stays as it is.
QString numbered(const CopyTitles::Patterns& patterns, const QString& original, int number) {
    return number == 1 ? patterns.first.arg(original)
                       : patterns.numbered.arg(original, QString::number(number));
}
} // namespace

namespace CopyTitles {

std::optional<QString> forNewCopy(Transaction& tx, const Kind& kind, const QString& workspaceId,
                                  const QString& original, const SqlValue& body, const Patterns& patterns) {
    const char* bodyColumn = SyncKinds::copiedBodyColumn(kind.table);
    for (int number = 1;; ++number) {
        const QString title = numbered(patterns, original, number);
        // IS instead of = lets two null bodies count as equal; = would give null there.
        const QList<SqlRow> holders = tx.query(
            QStringLiteral("SELECT \"%1\" IS ? FROM ").arg(QLatin1String(bodyColumn)) +
                quotedKindTable(kind) + QStringLiteral(" WHERE \"workspace_id\" = ? AND \"title\" = ?"),
            {body, SqlValue(workspaceId), SqlValue(title)});
        if (holders.isEmpty())
            return title;
        // A title held only by other bodies leads to the next number. If number 1 is held with
        // another text and number 2 with this one, the search ends at 2 with no title.
        if (std::any_of(holders.begin(), holders.end(),
                        [](const SqlRow& r) { return r.at(0).toInteger() != 0; }))
            return std::nullopt;
    }
}

Settled settle(Transaction& tx, const Kind& kind, const QSet<QString>& madeNow, const Patterns& patterns,
               const NoteHtmlConverter& toHtml) {
    Settled settled;
    const QString table = quotedKindTable(kind);
    // From the few copies remembered to their rows (CROSS JOIN keeps that order), not from every row.
    const QList<SqlRow> clashing = tx.query(
        QStringLiteral(
            "SELECT m.\"id\", m.\"title\", m.\"workspace_id\", m.\"server_id\", v.\"copy_of\" FROM \"") +
            SyncVersionsTable::name + QStringLiteral("\" AS v CROSS JOIN ") + table +
            QStringLiteral(
                " AS m ON m.\"id\" = v.\"local_id\" WHERE v.\"type\" = ? AND v.\"copy_of\" IS NOT NULL AND "
                "EXISTS (SELECT 1 FROM ") +
            table +
            QStringLiteral(
                " AS o WHERE o.\"workspace_id\" = m.\"workspace_id\" AND o.\"title\" = m.\"title\" AND "
                "o.\"id\" <> m.\"id\")"),
        {SqlValue(kind.key())});
    // The list was read before any change, so each clash is checked again below. A null workspace
    // equals nothing in SQL, so records without one never clash.
    for (const SqlRow& m : clashing) {
        const QString id = m.at(0).toText();
        const QString title = m.at(1).toText();
        const SqlValue& workspaceId = m.at(2);
        const bool sent = !m.at(3).isNull();
        // Settled meanwhile by a copy renamed before this one.
        const QList<SqlRow> others =
            tx.query(QStringLiteral("SELECT \"id\", \"server_id\" FROM ") + table +
                         QStringLiteral(" WHERE \"workspace_id\" = ? AND \"title\" = ? AND \"id\" <> ?"),
                     {workspaceId, SqlValue(title), SqlValue(id)});
        if (others.isEmpty())
            continue;
        // A sent copy gives way only to a record whose server id comes before its own: "12" yields
        // to "7", but "5" does not. Holders without a server id are passed over, since they are
        // not yet on the server.
        if (sent) {
            const QString serverId = m.at(3).toText();
            const bool yields = std::any_of(others.begin(), others.end(), [&](const SqlRow& o) {
                return !o.at(1).isNull() && servedBefore(o.at(1).toText(), serverId);
            });
            if (!yields)
                continue;
        } else if (madeNow.contains(id)) {
            // Another device made the same copy of the same version: this one is not needed.
            const QString mine = ProtectiveCopies::storedFingerprint(tx, kind, id, toHtml);
            // One holder with the same fingerprint is enough, whether or not it was sent. Without
            // a match the copy falls through to the renaming, so a differing text is kept.
            const bool same = std::any_of(others.begin(), others.end(), [&](const SqlRow& o) {
                return ProtectiveCopies::storedFingerprint(tx, kind, o.at(0).toText(), toHtml) == mine;
            });
            if (same) {
                // The row and its remembered version go in the same transaction, so no entry stays
                // behind for an id that is gone.
                tx.run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE \"id\" = ?"),
                       {SqlValue(id)});
                SyncVersions::forget(tx, kind.key(), id);
                tx.report(kind.table);
                settled.dropped << id;
                continue;
            }
        }
        const QString original = m.at(4).toText();
        QString to;
        // The title is built from the remembered original, not from the current title, so numbers
        // do not pile up. The copy's own row still counts as a holder: a copy clashing at number 2
        // finds that title held and tries 3.
        for (int number = 2;; ++number) {
            to = numbered(patterns, original, number);
            if (!titleHeld(tx, kind, workspaceId, to))
                break;
        }
        // The push flag is set for sent and unsent copies alike, so that the new title goes to the
        // server.
        tx.run(QStringLiteral("UPDATE ") + table +
                   QStringLiteral(" SET \"title\" = ?, \"needs_push\" = 1 WHERE \"id\" = ?"),
               {SqlValue(to), SqlValue(id)});
        tx.report(kind.table);
        settled.renamed.append({id, title, to, sent});
    }
    return settled;
}

} // namespace CopyTitles
