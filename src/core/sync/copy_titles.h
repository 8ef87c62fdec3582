#pragma once

#include "core/sync/push_collector.h"
#include "core/sync/sync_kinds.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The titles of the copies that keep another device's version of a note, page, event or timing
// ("Diary (from another device)"). Every device names its copies by the first title its workspace
// does not hold, so two devices that make copies at the same moment can pick the same one. Each
// device remembers the copies it made (SyncVersions::rememberCopy), and after every pull gives
// one of them another title when another record of its workspace holds the same: a copy not yet
// sent always yields; of two the server has, the one whose server id comes later. Every device
// decides the same way, and only the maker renames, so each clash is settled once. Runs on the
// store's worker, inside the pull's transaction.
namespace CopyTitles {

struct Patterns {
    // "%1" stands for the record's title.
    QString first;
    // "%1" for the title, "%2" for the copy's number.
    QString numbered;
};

// The title of a new copy of the record titled `original` in the workspace: the first of the
// patterns' titles that no record of the workspace holds. None when a record holding one of them
// already holds `body` in the column `bodyColumn`: the copy was made before.
std::optional<QString> forNewCopy(Transaction& tx, const SyncKinds::Kind& kind, const QString& workspaceId,
                                  const QString& original, const SqlValue& body, const Patterns& patterns);

struct Renamed {
    QString localId;
    QString from;
    QString to;
    // The server had it under the old title: the new one goes to it again.
    bool sent = false;
};

struct Settled {
    QList<Renamed> renamed;
    // Copies made in this pull that another record of the workspace already holds, title and
    // text: dropped before they were ever sent.
    QStringList dropped;
};

// Gives the copies this device made that share their title with another record of their
// workspace a title of their own, as described above. `madeNow`: the copies made in this pull.
Settled settle(Transaction& tx, const SyncKinds::Kind& kind, const QSet<QString>& madeNow,
               const Patterns& patterns, const NoteHtmlConverter& toHtml);

} // namespace CopyTitles
