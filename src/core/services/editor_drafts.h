#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

class AppDatabase;

// What an editor held when it went without the user saving or discarding it (the session ended,
// the server signed the user out, a page came over it), kept in the store under the editor's
// place (the location that opens it, or another name unique to it) until that editor is shown
// again and the user saves or leaves it. The inputs are texts by name, as the form shows them.
// Kept beside the records, so a sign-out that empties the store takes them too.
namespace EditorDrafts {
using Values = QHash<QString, QString>;

QCoro::Task<> keep(AppDatabase* store, QString place, Values values);
QCoro::Task<> drop(AppDatabase* store, QString place);
QCoro::Task<std::optional<Values>> find(AppDatabase* store, QString place);
// The places of every draft kept, the latest first.
QCoro::Task<QStringList> places(AppDatabase* store);
} // namespace EditorDrafts
