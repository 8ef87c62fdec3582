#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

class AppDatabase;

// What the user left undecided in an editor that went without a save or a discard (the session
// ended, the server signed the user out, a page came over it), kept in the store under the
// editor's place (the location that opens it, or another name unique to it) until that editor is
// shown again and the user saves or leaves it. Kept beside the records, so a sign-out that
// empties the store takes them too.
namespace EditorDrafts {
// Inputs by name, as texts the form shows.
using Values = QHash<QString, QString>;

struct Draft {
    // The inputs the user changed, with what they show now.
    Values changed;
    // What each of those held before the user changed it: the record as the form was last filled
    // with it. A name missing here is not known (drafts kept before this was kept hold none).
    Values from;
    // A draft of a stored record: its kind (the sync type key), its local id and its name.
    QString kind;
    QString recordId;
    QString title;
    // The whole form, and where the editor of a new record of the kind opens (a route pattern,
    // whose workspace parameter is `workspaceId`, or a place of its own): should the record be
    // gone by the time the draft is shown again, the form is offered there as a new record.
    Values form;
    QString newPattern;
    QString workspaceId;
};

QCoro::Task<> keep(AppDatabase* store, QString place, Draft draft);
QCoro::Task<> drop(AppDatabase* store, QString place);
QCoro::Task<std::optional<Draft>> find(AppDatabase* store, QString place);
// The places of every draft kept, the latest first.
QCoro::Task<QStringList> places(AppDatabase* store);

// A draft whose record was deleted meanwhile, now kept as the draft of a new record.
struct Moved {
    QString from;
    QString to;
    // The sync type key and the name of the record that went.
    QString kind;
    QString title;
};
// Every draft of a stored record that the store no longer holds becomes the draft of a new record
// of its kind, in its workspace (or, when that went too, in the first one left), unless a draft of
// a new record is kept there already: then it waits until that one is settled. `only`, when given,
// is the one place looked at. The drafts moved, each once.
QCoro::Task<QList<Moved>> settleGone(AppDatabase* store, std::optional<QString> only = std::nullopt);

// The draft as stored, and read back. A text kept by the version before (every input by name,
// nothing else) reads as a draft whose every input is changed and whose `from` is not known.
QString toText(const Draft& draft);
Draft fromText(const QString& text);
} // namespace EditorDrafts
