#pragma once

#include "core/sync/protective_copies.h"
#include "core/sync/push_results.h"

#include <QIODevice>
#include <QSet>
#include <stdexcept>
#include <utility>

// What the pull needs to know besides the answer.
struct PullContext {
    // Records deleted on this device whose server delete is still pending, as "Model/serverId",
    // with the server version each delete was made against (empty when not known): the pull
    // leaves them out so that they do not come back, unless the server's version is a newer
    // one, which the delete never saw.
    QHash<QString, QString> pendingDeletes;
    // Records whose parent is still unknown normally hold the cursor back, so that the next pull
    // brings them again; after a few such pulls in a row the cursor moves on anyway.
    bool moveCursorPastHeldRecords = false;
    // The local clock in whole seconds, for the cursor row's update time.
    qint64 nowSeconds = 0;
    // The answer holds everything the server has for the user (a pull since the epoch): rows
    // this device holds as synced that the server did not send are gone from the server, and
    // go to it again.
    bool fullCheck = false;
    // "type/serverId/updated_at" of the versions this device's own push made in this cycle.
    QSet<QString> ownVersions;
    // The same versions of the kinds merged field by field: the fields of the version each push
    // was made against (PushResultsReport::ownBases).
    QHash<QString, QString> ownBases;
    // "type/localId" of notes and pages open in an editor with changes not saved yet: treated
    // as edited here.
    QSet<QString> unsavedInEditor;
    // The title of the copy that keeps another device's concurrent version, "%1" standing for
    // the record's title.
    QString copyTitlePattern = QStringLiteral("%1 (from another device)");
    // The title of a further copy when that title is taken, "%2" standing for its number.
    QString numberedCopyTitlePattern = QStringLiteral("%1 (from another device, %2)");
    // "Model/serverId" of records whose delete was dropped because a record kept under them came
    // back: each is named among the records not deleted when it arrives.
    QSet<QString> announceKept;
    // The push's converter of note bodies: a pulled note equal to the local one is this device's
    // own change coming back (its push answer was lost), not another device's.
    NoteHtmlConverter toHtml;
};

// Thrown (so that nothing is written) when a record arrives under the local id of a row that
// holds another server id: the server may have lost that row's record and made a new one from
// another device's copy, which only a pull of everything can tell.
class PullNeedsFullCheck : public std::runtime_error {
public:
    PullNeedsFullCheck()
        : std::runtime_error("A record came back under another server id") {}
};

// What applying one pull answer did: the counts, and what the user is told (SyncNotices: the
// copies kept, the records restored or not taken, …).
struct PullReport : SyncNotices {
    int written = 0;
    int keptLocal = 0; // server copies not applied because the row holds an unsent change
    int skipped = 0;   // records left out on purpose (pending deletes, malformed parents)
    int heldBack = 0;  // records whose parent is not known here yet
    int failed = 0;    // records that could not be read (each also in `notTaken`)
    QList<SyncLogEntry> failures;
    std::optional<QString> serverTime;
    bool cursorMoved = false;
    // Rows unchanged here that the server no longer had (only in a full check): deleted on
    // another device, so they leave this one too.
    int removed = 0;
    // Server deletes not to be sent: the server's version of the record is newer than the one
    // the delete was made against. The record is back on this device (named in `notDeleted`).
    struct KeptRecord {
        QString model;
        QString serverId;
        SyncRecordName name;
        // A parent brought back for a record kept under it: named once it arrives.
        bool parentOfKept = false;
    };
    QList<KeptRecord> keptFromDelete;
    // A record kept that way lies under a parent whose delete is also pending: that delete was
    // dropped too, and only a pull of everything brings the parent back.
    bool needsFullPull = false;
    // Copies made only because the record was open in an editor with unsaved typing.
    QList<ProtectiveCopy> protectiveCopies;
    // Rows held here as synced that the server no longer had (only in a full check), made new to
    // it with what lies below them; the user is told once the server made them again.
    QList<RecordRestore::Restored> restoring;
    // Copies made here in an earlier pull that took another title, since another record of their
    // workspace held theirs (CopyTitles): the name they were told by, and the new one.
    QList<std::pair<SyncRecordName, SyncRecordName>> copiesRenamed;
    // A copy the server had took another title: it goes to the server again.
    bool sendAgain = false;
};

// Applies a pull answer inside one store transaction, on the worker thread: the JSON is read a
// record at a time (so an answer of any size takes the memory of its largest record), every
// record checked and written, and the cursor moved, all or nothing.
namespace PullApplier {
// Throws (and so changes nothing) when the answer is not a JSON object, "records" is present and
// not an object, "server_time" is present and not a date-time text, a type's entry is not a
// list, or a record is not JSON; and when the store fails (a full disk, an I/O error). A record
// that cannot be taken is left out, logged, counted and named in `notTaken`.
PullReport apply(Transaction& tx, QIODevice& answer, const PullContext& context);
PullReport apply(Transaction& tx, const QByteArray& answer, const PullContext& context);
} // namespace PullApplier
