#pragma once

#include <qcorotask.h>

class AppDatabase;

// What the signed-in user's state asks of the local store.
class AccountStore {
public:
    virtual ~AccountStore() = default;
    // Empties every record table (the activity log stays).
    virtual QCoro::Task<> clearAllData() = 0;
    // Forgets the sync cursor, so the next pull asks for everything.
    virtual QCoro::Task<> resetSyncMeta() = 0;
    // Whether some record holds a change the server has not received. The default workspace
    // that the store made by itself, untouched and empty, is not such a change.
    virtual QCoro::Task<bool> hasUnsyncedChanges() = 0;
    // How many records exist only on this device as far as it knows: flagged ones and ones the
    // server never took (no server id).
    virtual QCoro::Task<int> countUnsyncedRecords() { co_return co_await hasUnsyncedChanges() ? 1 : 0; }
    // Whether this process created the store's file (opening it when needed): a new store that
    // no account owns yet. A store that cannot tell answers no, so nothing is taken as ownerless.
    virtual QCoro::Task<bool> createdNewFile() { co_return false; }
    // Removes the default workspace that the store made by itself when nobody changed it or put
    // anything in it, so that adopting a store does not add one more "Personal" to the account.
    virtual QCoro::Task<> dropUntouchedDefaultWorkspace() { co_return; }
};

class DatabaseAccountStore final : public AccountStore {
public:
    explicit DatabaseAccountStore(AppDatabase* db)
        : _db(db) {}
    QCoro::Task<> clearAllData() override;
    QCoro::Task<> resetSyncMeta() override;
    QCoro::Task<bool> hasUnsyncedChanges() override;
    QCoro::Task<int> countUnsyncedRecords() override;
    QCoro::Task<bool> createdNewFile() override;
    QCoro::Task<> dropUntouchedDefaultWorkspace() override;

private:
    AppDatabase* _db;
};
