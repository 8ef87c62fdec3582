#pragma once

#include "core/providers/selected_user_provider.h"
#include "core/providers/state_holder.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <utility>

class AppDatabase;
class SyncService;
class UserActivityLogger;

// What the holders of a workspace's records share: the order of their loads, how a load publishes
// its rows, and the sequence of every stored change.
namespace HolderSupport {

// The loads of one holder. One at a time: a load asked for while another runs is run after it
// (each key once, in the order asked), so that a change committed while a load read is never
// missed, and its caller returns at once. Each reads under the member filter, and the last one
// runs again whenever the filter changes.
class LoadGate final {
public:
    using Load = std::function<QCoro::Task<>(QString key)>;

    explicit LoadGate(SelectedUserIdHolder* memberFilter)
        : _memberFilter(memberFilter) {}

    // Calls reload with the last loaded key whenever the member filter changes; nothing before
    // the first load.
    void reloadOnFilterChange(QObject* context, std::function<void(const QString&)> reload);
    // Runs load for key, then for every key asked for while it ran. While a run goes on, key
    // joins it instead and this returns at once.
    QCoro::Task<> run(QString key, Load load);
    bool isBusy() const { return _busy; }
    const std::optional<QString>& lastKey() const { return _lastKey; }
    // The member whose records a load reads, or none for every member.
    std::optional<QString> member() const { return _memberFilter ? _memberFilter->state() : std::nullopt; }

private:
    SelectedUserIdHolder* _memberFilter;
    std::optional<QString> _lastKey;
    QStringList _queued;
    bool _busy = false;
};

// The rows read as the holder's models, in the order read.
template <typename Row, typename Convert>
auto toModels(const QList<Row>& rows, Convert convert) -> QList<decltype(convert(rows.first()))> {
    QList<decltype(convert(rows.first()))> models;
    models.reserve(rows.size());
    for (const Row& row : rows)
        models << convert(row);
    return models;
}

// Publishes the list under key, keeping the other keys' lists.
template <typename Map>
void publish(StateHolder<Map>& holder, const QString& key, typename Map::mapped_type list) {
    Map next = holder.state();
    next.insert(key, std::move(list));
    holder.set(std::move(next));
}

// A holder's action as the activity log records it.
struct Action {
    QString action;
    QString screen;
    std::optional<QString> workspaceId;
    QJsonObject metadata;
};

// The sequence every stored change of a holder's records follows, in this order: the row is
// written flagged for the next push, the holder reloads what it shows, a sync starts without
// waiting, and the action is logged. The member templates are defined in holder_support_store.h,
// which the holders' sources include (it pulls in the store).
class RecordChanges final {
public:
    using Reload = std::function<QCoro::Task<>()>;

    // log may be null: nothing is logged then (tests that do not look at the log).
    RecordChanges(AppDatabase* store, SyncService* sync, UserActivityLogger* log, QString feature,
                  QString holder);

    // A new row, created now.
    template <typename Companion> QCoro::Task<> create(Companion row, Reload reload, Action action);
    // The stored row rewritten with the row's columns; keeps the stored identity (id, owner, server
    // id, creation) and is stamped with the time of the change. Without an action nothing is
    // logged (the caller logs its own).
    template <typename Companion, typename Record>
    QCoro::Task<> rewrite(Companion row, Record stored, Reload reload, std::optional<Action> action);
    // Only the write of rewrite, for changes that reload, sync and log in their own way.
    template <typename Companion, typename Record> QCoro::Task<> write(Companion row, Record stored);
    // rewrite of the stored row of that id; false, and nothing done, when none is stored.
    template <typename Record, typename Companion>
    QCoro::Task<bool> update(QString id, Companion row, Reload reload, Action action);
    // Deletes the row of that id, first on the server when it reached it (entity: its sync name).
    template <typename Record>
    QCoro::Task<> remove(QString id, std::optional<QString> serverId, QString entity, Reload reload,
                         Action action);
    // What removeStored does for an id that is not stored: nothing, or the rest of the sequence
    // (the reload then drops a record that the holder still shows).
    enum class WhenMissing { DoNothing, StillCommit };
    // remove of the stored row of that id, on the server as well when it reached it; whether a row
    // was stored.
    template <typename Record>
    QCoro::Task<bool> removeStored(QString id, QString entity, Reload reload, Action action,
                                   WhenMissing whenMissing = WhenMissing::DoNothing);
    // What follows a write: the reload, a sync started without waiting, then the log (if any).
    QCoro::Task<> committed(Reload reload, std::optional<Action> action);

    void log(const Action& action) const;
    // A failure the holder met in the background, logged against the screen.
    void logError(const QString& message, const QString& screen) const;
    UserActivityLogger* logger() const { return _log; }

private:
    AppDatabase* _store;
    SyncService* _sync;
    UserActivityLogger* _log;
    QString _feature;
    QString _holder;
};

// Whether the row has reached the server, so that deleting it must delete it there too.
inline bool onServer(const std::optional<QString>& serverId) {
    return serverId && !serverId->isEmpty();
}
} // namespace HolderSupport
