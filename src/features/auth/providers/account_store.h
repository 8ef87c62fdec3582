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
    // Whether some record holds a change the server has not received.
    virtual QCoro::Task<bool> hasUnsyncedChanges() = 0;
};

class DatabaseAccountStore final : public AccountStore {
public:
    explicit DatabaseAccountStore(AppDatabase* db)
        : _db(db) {}
    QCoro::Task<> clearAllData() override;
    QCoro::Task<> resetSyncMeta() override;
    QCoro::Task<bool> hasUnsyncedChanges() override;

private:
    AppDatabase* _db;
};
