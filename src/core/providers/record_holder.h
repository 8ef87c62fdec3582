#pragma once

#include "core/providers/holder_support.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"
#include "core/utils/spawn.h"

#include <QString>
#include <exception>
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

    // The one load of a holder's list. The rows of key are read whole, under the member filter
    // (`read(key, member)` gives them), and only then shown in one step (`publish(key, rows)`),
    // so that a list on screen never empties for a reload and keeps every row that stayed: the
    // views match the new rows to the ones they show by id. Loads run one at a time through the
    // gate; one asked for meanwhile runs after it. A failed read is logged (`failure` and the
    // error, against `screen`) and leaves what is shown.
    template <typename Read, typename Publish>
    QCoro::Task<> loadRows(QString key, Read read, Publish publish, QString failure, QString screen) {
        return _loads.run(std::move(key),
                          [this, read = std::move(read), publish = std::move(publish),
                           failure = std::move(failure), screen = std::move(screen)](QString key) {
                              return readAndPublish(std::move(key), read, publish, failure, screen);
                          });
    }
    // loadRows of a holder that keeps one list per key, beside the other keys' lists.
    template <typename Read> QCoro::Task<> loadRows(QString key, Read read, QString failure, QString screen) {
        return loadRows(
            std::move(key), std::move(read),
            [this](const QString& key, typename State::mapped_type rows) {
                HolderSupport::publish(*this, key, std::move(rows));
            },
            std::move(failure), std::move(screen));
    }
    // loadRows of a workspace's records, as models that `convert` makes on the store's thread
    // (HolderSupport::readModels). Defined in holder_support_store.h.
    template <typename Record, typename Convert>
    QCoro::Task<> loadRecords(QString workspaceId, Convert convert, QString failure, QString screen);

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
    // One step of loadRows: the read of key, then its publication.
    template <typename Read, typename Publish>
    QCoro::Task<> readAndPublish(QString key, Read read, Publish publish, QString failure, QString screen) {
        try {
            // Named: GCC 12 destroys a temporary of a co_await expression twice.
            auto reading = read(key, _loads.member());
            auto rows = co_await std::move(reading);
            publish(key, std::move(rows));
        } catch (const std::exception& e) {
            _changes.logError(failure + QString::fromUtf8(e.what()), screen);
        }
    }

    UserIdSource _signedInUser;
    Load _load;
};
