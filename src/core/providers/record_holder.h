#pragma once

#include "core/providers/holder_support.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"
#include "core/utils/spawn.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;
class UserActivityLogger;

// The frame of every holder of stored records: the store it reads, the gate of its loads and
// the sequence of its changes. Its load (of a workspace's records; of a goal book's, for goals)
// runs again for the last loaded key whenever the member filter changes, unless a load runs
// then, and after each change (`reloadOf`).
template <typename State> class RecordHolder : public StateHolder<State> {
public:
    using UserIdSource = std::function<std::optional<QString>()>;

    bool isLoading() const { return _loads.isBusy(); }

protected:
    using Load = std::function<QCoro::Task<>(QString key)>;

    // feature names the records in the activity log; holder names the holder there and in the
    // reports of its background loads.
    RecordHolder(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                 UserIdSource signedInUser, UserActivityLogger* log, QString feature, QString holder,
                 Load load, QObject* parent)
        : StateHolder<State>(State(), parent)
        , _store(store)
        , _loads(memberFilter)
        , _changes(store, sync, log, std::move(feature), holder)
        , _signedInUser(std::move(signedInUser))
        , _load(std::move(load)) {
        _loads.reloadOnFilterChange(this, [this, task = holder + QStringLiteral(".memberFilter")](
                                              const QString& key) { spawn(_load(key), task); });
    }

    // The owner of a new record: the signed-in user, none while signed out.
    std::optional<QString> signedInUser() const { return _signedInUser ? _signedInUser() : std::nullopt; }
    // The load that follows a change to the records of key.
    HolderSupport::RecordChanges::Reload reloadOf(const QString& key) {
        return [this, key] { return _load(key); };
    }

    AppDatabase* _store;
    HolderSupport::LoadGate _loads;
    HolderSupport::RecordChanges _changes;

private:
    UserIdSource _signedInUser;
    Load _load;
};
