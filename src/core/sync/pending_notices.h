#pragma once

#include "core/sync/sync_state.h"

#include <QJsonObject>

class Transaction;

// What sync did that the user is to be told, kept in the store until the cycle that did it has
// told it: the pull writes it in the transaction that makes the copies (so that a cycle killed
// before its end still has it told by the next one), and a cycle that ends removes it.
namespace PendingNotices {
// Adds what a step found; nothing when there is nothing to tell.
void keep(Transaction& tx, const SyncNotices& notices);
// Everything kept and not yet removed, oldest first.
SyncNotices all(Transaction& tx);
// Forgets everything kept up to now.
void clear(Transaction& tx);
} // namespace PendingNotices

// Values set on two devices that this device kept over the other's (SyncNotices::keptHere), kept
// in the store until the user has read them: the pull adds them in its transaction, and a
// restart still has them.
namespace UnreadClashes {
void keep(Transaction& tx, const QList<FieldConflict>& clashes);
// Oldest first.
QList<FieldConflict> all(Transaction& tx);
// The user read the `count` oldest.
void markRead(Transaction& tx, qsizetype count);
} // namespace UnreadClashes

// Records from the server this device could not take (SyncNotices::notTaken) that the user was
// told of: each is told once, and again only when it or the reason it was not taken changed;
// a restart remembers them.
namespace ToldRefusals {
// One record not taken: "Model/serverId" (a record without a server id goes by its
// fingerprint), and a fingerprint of what it held and why it was not taken.
struct Refusal {
    QString record;
    QString fingerprint;
};
Refusal of(const QString& model, const QJsonObject& record, const QString& reason);
// The names of the refusals (`names` and `refusals` go together) not told before, which are
// now remembered as told. After a pull of everything the server has (`everything`), records
// no longer refused are forgotten: should they be refused again, that is told.
QList<SyncRecordName> untold(Transaction& tx, const QList<SyncRecordName>& names,
                             const QList<Refusal>& refusals, bool everything);
} // namespace ToldRefusals
