#pragma once

#include "core/database/table.h"

#include <functional>

class AppDatabase;
class QObject;

// The one way screens and holders learn that records changed: the store's report of the tables
// a write changed (AppDatabase::tablesChanged). It covers every write, whoever made it: this
// device's own, a pull as soon as its transaction commits, a restore, a sign-out emptying the
// store. What reads records of those tables reads them again from here.
namespace StoreChanges {

// Calls `reload` once after each burst of reports naming one of `tables` (a pull's commit and the
// push results that follow it in the same turn reload once), in a later turn of the event loop,
// and never once `context` is gone. Reports that come while a long write of the store is under
// way (AppDatabase::markLongWrite: a pull applying its answer) are taken once it ended, with its
// own. Nothing is followed without a store.
void follow(AppDatabase* store, TableMask tables, QObject* context, std::function<void()> reload);
// As follow(), for a reader that is sometimes busy with a read or write of its own (an editor's
// load or save): a report that comes meanwhile is taken once `busy` says no more, so that a pull
// that committed during the load is not missed.
void followWhenIdle(AppDatabase* store, TableMask tables, QObject* context, std::function<bool()> busy,
                    std::function<void()> reload);

} // namespace StoreChanges
