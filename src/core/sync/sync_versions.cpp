/*
 * Keeps one row per sync type and local id with the server version last seen, its base text and
 * fingerprints of texts sent since. ensureTable() comes first, as the other calls on the table
 * expect it and its columns. rememberSent() adds to a row that remember() or rememberCopy() made,
 * and a later remember() with a new version clears those fingerprints. sameVersion() and the SQL
 * in remember() both treat two spellings of one instant as the same version.
 */
#include "core/sync/sync_versions.h"

#include "core/database/sync_versions_table.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {
// Texts sent without an answer that are still told apart; older ones are forgotten.
constexpr int kSentKept = 8;

QString versionsTable() {
    return QLatin1Char('"') + SyncVersionsTable::name + QLatin1Char('"');
}

// Skipping empty parts makes the stored '' an empty list, not a list of one empty fingerprint.
QStringList sentList(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

namespace SyncVersions {

void ensureTable(Transaction& tx) {
    tx.run(SyncVersionsTable::createSql());
    bool hasBase = false;
    bool hasCopyOf = false;
    // SQLite's table_info gives one row per column, with the name at index 1. Adding a column that
    // exists is an error, so each is looked for first.
    for (const SqlRow& column :
         tx.query(QStringLiteral("PRAGMA table_info(") + versionsTable() + QLatin1Char(')'))) {
        hasBase = hasBase || column.at(1).toText() == QLatin1String("base");
        hasCopyOf = hasCopyOf || column.at(1).toText() == QLatin1String("copy_of");
    }
    if (!hasBase)
        tx.run(SyncVersionsTable::addBaseSql());
    if (!hasCopyOf)
        tx.run(SyncVersionsTable::addCopyOfSql());
    tx.run(SyncVersionsTable::indexSql());
}

std::optional<Seen> of(Transaction& tx, const QString& type, const QString& localId) {
    const QList<SqlRow> rows =
        tx.query(QStringLiteral("SELECT \"server_id\", \"seen\", \"sent\", \"base\" FROM ") +
                     versionsTable() + QStringLiteral(" WHERE \"type\" = ? AND \"local_id\" = ?"),
                 {SqlValue(type), SqlValue(localId)});
    if (rows.isEmpty())
        return std::nullopt;
    return Seen{rows.first().at(0).toText(), rows.first().at(1).toText(),
                sentList(rows.first().at(2).toText()), rows.first().at(3).toText()};
}

std::optional<QString> versionByServerId(Transaction& tx, const QString& type, const QString& serverId) {
    const QList<SqlRow> rows =
        tx.query(QStringLiteral("SELECT \"seen\" FROM ") + versionsTable() +
                     QStringLiteral(" WHERE \"type\" = ? AND \"server_id\" = ? LIMIT 1"),
                 {SqlValue(type), SqlValue(serverId)});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().at(0).toText();
}

void remember(Transaction& tx, const QString& type, const QString& localId, const QString& serverId,
              const QString& version, const QString& base) {
    // Inside the update a bare "seen" is the row's old value and excluded."seen" the new one. From
    // 08:30:00Z to 08:30:00.000Z on one day the instant is unchanged and "sent" stays; a text
    // julianday() cannot read gives NULL, so then only an exact match keeps it. "copy_of" is not
    // touched.
    tx.run(QStringLiteral("INSERT INTO ") + versionsTable() +
               QStringLiteral(
                   " (\"type\", \"local_id\", \"server_id\", \"seen\", \"sent\", \"base\") VALUES (?, ?, "
                   "?, ?, '', ?) ON CONFLICT(\"type\", \"local_id\") DO UPDATE SET \"server_id\" = "
                   "excluded.\"server_id\", \"seen\" = excluded.\"seen\", \"sent\" = CASE WHEN \"seen\" = "
                   "excluded.\"seen\" OR julianday(\"seen\") = julianday(excluded.\"seen\") THEN \"sent\" "
                   "ELSE '' "
                   "END, \"base\" = excluded.\"base\""),
           {SqlValue(type), SqlValue(localId), SqlValue(serverId), SqlValue(version), SqlValue(base)});
}

void rememberSent(Transaction& tx, const QString& type, const QString& localId, const QString& fingerprint) {
    const std::optional<Seen> seen = of(tx, type, localId);
    if (!seen)
        return; // never on the server yet: the server knows a creation sent twice by its local id
    QStringList sent = seen->sent;
    // A text sent again keeps its place in the list and costs no write.
    if (sent.contains(fingerprint))
        return;
    sent.append(fingerprint);
    // The oldest stand first: a ninth fingerprint pushes out the first.
    while (sent.size() > kSentKept)
        sent.removeFirst();
    tx.run(QStringLiteral("UPDATE ") + versionsTable() +
               QStringLiteral(" SET \"sent\" = ? WHERE \"type\" = ? AND \"local_id\" = ?"),
           {SqlValue(sent.join(QLatin1Char(' '))), SqlValue(type), SqlValue(localId)});
}

void forget(Transaction& tx, const QString& type, const QString& localId) {
    tx.run(QStringLiteral("DELETE FROM ") + versionsTable() +
               QStringLiteral(" WHERE \"type\" = ? AND \"local_id\" = ?"),
           {SqlValue(type), SqlValue(localId)});
}

// For a row that exists, only "copy_of" changes; its server id and version stay.
void rememberCopy(Transaction& tx, const QString& type, const QString& localId, const QString& original) {
    // Not on the server yet: no server id and no version, until its push answer remembers them.
    tx.run(QStringLiteral("INSERT INTO ") + versionsTable() +
               QStringLiteral(
                   " (\"type\", \"local_id\", \"server_id\", \"seen\", \"copy_of\") VALUES (?, ?, '', "
                   "'', ?) ON CONFLICT(\"type\", \"local_id\") DO UPDATE SET \"copy_of\" = "
                   "excluded.\"copy_of\""),
           {SqlValue(type), SqlValue(localId), SqlValue(original)});
}

QString fingerprint(const QString& title, const QString& body) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(title.toUtf8());
    // The zero byte separates the two texts: without it "ab" + "c" and "a" + "bc" would hash
    // alike. Its length is given because a C string would end at once.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(body.toUtf8());
    // Twelve bytes make exactly 16 characters without padding, and this alphabet has no space, the
    // separator of the "sent" list.
    return QString::fromLatin1(hash.result().left(12).toBase64(QByteArray::Base64UrlEncoding));
}

bool sameVersion(const QString& remembered, const QString& pulled) {
    if (remembered == pulled)
        return true;
    const QDateTime a = QDateTime::fromString(remembered, Qt::ISODateWithMs);
    const QDateTime b = QDateTime::fromString(pulled, Qt::ISODateWithMs);
    // Both must be valid, or two unreadable texts could pass as the same instant.
    return a.isValid() && b.isValid() && a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

} // namespace SyncVersions
