#pragma once

#include "core/database/transaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The server version of every synced record as this device last saw it, and fingerprints of the
// texts this device sent since. A conflict is decided against it: a record changed here while
// the server's version moved on from the one remembered was changed elsewhere too. Every call
// runs on the store's worker, inside the transaction that writes the record's row.
namespace SyncVersions {

struct Seen {
    QString serverId;
    // The server's "updated_at" text, exactly as the server sent it.
    QString version;
    // Fingerprints of what was sent since that version (the kinds kept twice on a conflict).
    QStringList sent;
    // The fields of that version as stored here (SyncKinds::baseText), empty when not known.
    QString base;
};

// Makes the table where it is missing (a new store, or one emptied at a sign-out). Every job
// that reads or writes versions calls it first.
void ensureTable(Transaction& tx);

// What is remembered of a row, by its sync type key ("notes") and local id.
std::optional<Seen> of(Transaction& tx, const QString& type, const QString& localId);
// The version a record was last seen at, found by its server id (the row itself may be gone).
std::optional<QString> versionByServerId(Transaction& tx, const QString& type, const QString& serverId);
// The server holds this version of the row now: remembered with its fields (`base`, empty for the
// kinds that are not merged), and the sent texts forgotten unless it is the version remembered.
void remember(Transaction& tx, const QString& type, const QString& localId, const QString& serverId,
              const QString& version, const QString& base = QString());
// The server may hold this version of the row now (sent, no answer yet): kept until a version is
// remembered, so that the text coming back is known as this device's own.
void rememberSent(Transaction& tx, const QString& type, const QString& localId, const QString& fingerprint);
void forget(Transaction& tx, const QString& type, const QString& localId);

// A copy of another device's version that this device made, beside the record titled `original`:
// remembered so that this device, and only this one, gives it another title should another
// record of its workspace hold the same (CopyTitles).
void rememberCopy(Transaction& tx, const QString& type, const QString& localId, const QString& original);

// A short, stable fingerprint of a text record as it travels (title and body).
QString fingerprint(const QString& title, const QString& body);

// Whether a pulled version is the one remembered; true also when both say the same instant in
// different spellings.
bool sameVersion(const QString& remembered, const QString& pulled);

} // namespace SyncVersions
