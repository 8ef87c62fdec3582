#pragma once

#include "core/sync/push_collector.h"

#include <QList>
#include <QString>
#include <optional>

namespace SyncKinds {
struct Kind;
}

// A copy of another device's version that a pull made only because the record was open in an
// editor with typed text not saved yet: the record itself took that version too, so that an
// editor left without saving leaves the server's version. Once the editor is left without a
// save, the same text is held twice, in the record and in the copy.
struct ProtectiveCopy {
    QString type;       // the sync type key ("pages")
    QString originalId; // the local id of the record open in the editor
    QString copyId;
    // What the copy and the record held right after the pull, as their pushes would send them.
    QString copyPrint;
    QString originalPrint;
};

// Runs on the store's worker, inside a transaction.
namespace ProtectiveCopies {

// What a stored row holds, as its push would send it (SyncKinds::fingerprint); empty when the
// row is gone.
QString storedFingerprint(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                          const NoteHtmlConverter& toHtml);

// A copy dropped that the server had: its delete goes to the server as any delete.
struct Dropped {
    QString model;
    QString serverId;
    // The server version this device last saw of it.
    QString version;
};
// The copy kept beside a record opened in an editor over typed text that is not saved, and its
// title.
struct KeptBeside {
    ProtectiveCopy copy;
    QString title;
};
// Keeps the record as stored now beside it as a copy of its own, as a pull keeps another
// device's version beside a record edited here: for an editor about to show typed text that was
// begun on an older version of the record (a draft kept when the editor went). The copy takes the
// first free title of `firstPattern` and `numberedPattern` (as CopyTitles::Patterns); none when
// the record is gone, or when a copy of that title holds the record's text already.
std::optional<KeptBeside> keepStoredBeside(Transaction& tx, const SyncKinds::Kind& kind,
                                           const QString& localId, const QString& firstPattern,
                                           const QString& numberedPattern, qint64 nowSeconds,
                                           const NoteHtmlConverter& toHtml);

// Deletes each copy that still holds exactly what it was made with while its record still holds
// the version it was made beside: the same text twice. A copy the user or another device changed
// since stays, and so does one whose record moved on (a save, a later pull).
QList<Dropped> dropUnchanged(Transaction& tx, const QList<ProtectiveCopy>& copies,
                             const NoteHtmlConverter& toHtml, int* dropped = nullptr);

} // namespace ProtectiveCopies
