/*
 * Keeps sync results in three tables that outlast the sync cycle: notices and unread field clashes
 * as compact JSON text, and fingerprints of refusals the user was told of. Each function that uses
 * a table runs that table's createSql() first and works in the caller's transaction, so its rows
 * are committed or rolled back with the caller's other changes. The toJson() and fromJson() pairs
 * turn records into arrays read by position, and eachList() gives the writer and the reader of
 * notices the same keys. Rows come back in id order, which is also the order in which markRead()
 * removes clashes.
 */
#include "core/sync/pending_notices.h"

#include "core/database/sync_notices_table.h"
#include "core/database/transaction.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
QString quoted() {
    return QLatin1Char('"') + SyncNoticesTable::name + QLatin1Char('"');
}

// The array has three elements, or six when there is an overrun. fromJson() tells the two apart by
// that length and reads by position, so a new element in the middle would shift the meaning of
// rows already stored.
QJsonArray toJson(const SyncRecordName& n) {
    QJsonArray out{n.model, n.title, n.reason};
    if (n.overrun)
        out << n.overrun->column << qint64(n.overrun->size) << qint64(n.overrun->cap);
    return out;
}

QJsonArray toJson(const FieldConflict& c) {
    return QJsonArray{c.record.model, c.record.title, c.record.reason, c.field, c.mine, c.theirs};
}

void fromJson(const QJsonArray& n, SyncRecordName& out) {
    out = {n.at(0).toString(), n.at(1).toString(), n.at(2).toString()};
    if (n.size() >= 6)
        out.overrun = TextCaps::Overrun{n.at(3).toString(), qsizetype(n.at(4).toInteger()),
                                        qsizetype(n.at(5).toInteger())};
}

// A short or broken array yields empty texts rather than an error: at() past the end is undefined,
// and toString() of that is empty.
void fromJson(const QJsonArray& n, FieldConflict& out) {
    out = {{n.at(0).toString(), n.at(1).toString(), n.at(2).toString()},
           n.at(3).toString(),
           n.at(4).toString(),
           n.at(5).toString()};
}

template <typename T> QJsonArray listToJson(const QList<T>& list) {
    QJsonArray out;
    for (const T& item : list)
        out.append(toJson(item));
    return out;
}

// A key that is absent or holds no array gives an empty list, which is how the empty lists keep()
// leaves out come back.
template <typename T> void listFromJson(const QJsonValue& value, QList<T>& list) {
    list.clear();
    for (const QJsonValue& v : value.toArray()) {
        T item;
        fromJson(v.toArray(), item);
        list.append(item);
    }
}

// Every list of the notices, by the name it is kept under.
template <typename Notices, typename Visit> void eachList(Notices& n, Visit visit) {
    // These names are the keys in stored rows. Renaming one makes the rows written before lose
    // that list when read. copiedFrom holds plain texts, not records, so keep() and all() each
    // handle it by hand.
    visit("refused", n.refused);
    visit("notTaken", n.notTaken);
    visit("restored", n.restored);
    visit("copies", n.copies);
    visit("moved", n.moved);
    visit("keptHere", n.keptHere);
    visit("notDeleted", n.notDeleted);
}
} // namespace

namespace PendingNotices {

void keep(Transaction& tx, const SyncNotices& notices) {
    if (notices.isEmpty())
        return;
    tx.run(SyncNoticesTable::createSql());
    QJsonObject o;
    eachList(notices, [&](const char* key, const auto& list) {
        if (!list.isEmpty())
            o.insert(QLatin1String(key), listToJson(list));
    });
    if (!notices.copiedFrom.isEmpty())
        o.insert(QStringLiteral("copiedFrom"), QJsonArray::fromStringList(notices.copiedFrom));
    tx.run(QStringLiteral("INSERT INTO ") + quoted() + QStringLiteral(" (\"notices\") VALUES (?)"),
           {SqlValue(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)))});
}

SyncNotices all(Transaction& tx) {
    tx.run(SyncNoticesTable::createSql());
    SyncNotices out;
    for (const SqlRow& row : tx.query(QStringLiteral("SELECT \"notices\" FROM ") + quoted() +
                                      QStringLiteral(" ORDER BY \"id\""))) {
        const QJsonObject o = QJsonDocument::fromJson(row.at(0).toText().toUtf8()).object();
        // Each row is parsed into notices of its own because listFromJson() clears the list it
        // fills: parsed straight into `out`, each row would wipe the lists of the rows before it.
        SyncNotices one;
        eachList(one, [&](const char* key, auto& list) { listFromJson(o.value(QLatin1String(key)), list); });
        for (const QJsonValue& v : o.value(QStringLiteral("copiedFrom")).toArray())
            one.copiedFrom.append(v.toString());
        out.add(one);
    }
    return out;
}

void clear(Transaction& tx) {
    tx.run(SyncNoticesTable::createSql());
    tx.run(QStringLiteral("DELETE FROM ") + quoted());
}

} // namespace PendingNotices

namespace UnreadClashes {

void keep(Transaction& tx, const QList<FieldConflict>& clashes) {
    if (clashes.isEmpty())
        return;
    tx.run(SyncClashesTable::createSql());
    // One row for each clash, not one for each call, so that markRead() can remove them by count.
    for (const FieldConflict& clash : clashes)
        tx.run(QStringLiteral("INSERT INTO \"sync_clashes\" (\"clash\") VALUES (?)"),
               {SqlValue(QString::fromUtf8(QJsonDocument(toJson(clash)).toJson(QJsonDocument::Compact)))});
}

QList<FieldConflict> all(Transaction& tx) {
    tx.run(SyncClashesTable::createSql());
    QList<FieldConflict> clashes;
    for (const SqlRow& row :
         tx.query(QStringLiteral("SELECT \"clash\" FROM \"sync_clashes\" ORDER BY \"id\""))) {
        FieldConflict clash;
        fromJson(QJsonDocument::fromJson(row.at(0).toText().toUtf8()).array(), clash);
        clashes.append(clash);
    }
    return clashes;
}

void markRead(Transaction& tx, qsizetype count) {
    tx.run(SyncClashesTable::createSql());
    // Takes the lowest ids, in the order all() lists them: with a count of 2, the first two all()
    // returned go and later ones stay unread. The count must not be negative, since SQLite reads a
    // negative LIMIT as no limit and would delete every row.
    tx.run(QStringLiteral("DELETE FROM \"sync_clashes\" WHERE \"id\" IN (SELECT \"id\" FROM \"sync_clashes\" "
                          "ORDER BY \"id\" LIMIT ?)"),
           {SqlValue(qint64(count))});
}

} // namespace UnreadClashes

namespace ToldRefusals {

Refusal of(const QString& model, const QJsonObject& record, const QString& reason) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QJsonDocument(record).toJson(QJsonDocument::Compact));
    // The zero byte marks where the record ends and the reason begins, so the two cannot run into
    // each other and give the same hash for another split.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(reason.toUtf8());
    const QString fingerprint = QString::fromLatin1(hash.result().toBase64(QByteArray::Base64UrlEncoding));
    const QJsonValue serverId = record.value(QStringLiteral("server_id"));
    // A "Note" with server id "n1" goes by "Note/n1", so a changed version of it replaces its
    // fingerprint. Without an id it goes by "Note/#" and the fingerprint, so a changed version
    // counts as another record.
    return {model + QLatin1Char('/') +
                (serverId.isString() ? serverId.toString() : QLatin1Char('#') + fingerprint),
            fingerprint};
}

QList<SyncRecordName> untold(Transaction& tx, const QList<SyncRecordName>& names,
                             const QList<Refusal>& refusals, bool everything) {
    tx.run(SyncRefusalsTable::createSql());
    QList<SyncRecordName> fresh;
    QSet<QString> refused;
    for (qsizetype i = 0; i < names.size() && i < refusals.size(); ++i) {
        const Refusal& r = refusals.at(i);
        // Noted before the check for what was told: a record refused again for the same reason is
        // skipped below, yet must still count as refused or the cleanup at the end would forget
        // it.
        refused.insert(r.record);
        const QList<SqlRow> told = tx.query(
            QStringLiteral("SELECT \"fingerprint\" FROM \"sync_told_refusals\" WHERE \"record\" = ?"),
            {SqlValue(r.record)});
        if (!told.isEmpty() && told.first().at(0).toText() == r.fingerprint)
            continue;
        // Written at once, so a second refusal in the same list with the same record and
        // fingerprint finds this row and is not told twice.
        tx.run(QStringLiteral(
                   "INSERT INTO \"sync_told_refusals\" (\"record\", \"fingerprint\") VALUES (?, ?) "
                   "ON CONFLICT(\"record\") DO UPDATE SET \"fingerprint\" = excluded.\"fingerprint\""),
               {SqlValue(r.record), SqlValue(r.fingerprint)});
        fresh.append(names.at(i));
    }
    // Only a full pull can tell that a record is no longer refused; in a partial one, a record may
    // be missing simply because it was not sent.
    if (everything) {
        for (const SqlRow& row : tx.query(QStringLiteral("SELECT \"record\" FROM \"sync_told_refusals\""))) {
            if (!refused.contains(row.at(0).toText()))
                tx.run(QStringLiteral("DELETE FROM \"sync_told_refusals\" WHERE \"record\" = ?"),
                       {row.at(0)});
        }
    }
    return fresh;
}

} // namespace ToldRefusals
