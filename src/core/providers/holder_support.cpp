/*
 * Orders a holder's loads and carries out what follows a stored change. LoadGate lets one run go
 * at a time and queues keys that arrive meanwhile; RecordChanges waits for the reload only, while
 * syncs and log entries are spawned and do not hold the caller up.
 */
#include "core/providers/holder_support.h"

#include "core/managers/user_activity_logger.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"

#include <QDebug>
#include <QScopeGuard>

namespace HolderSupport {
void LoadGate::reloadOnFilterChange(QObject* context, std::function<void(const QString&)> reload) {
    if (!_memberFilter)
        return;
    // Also while a load runs: it may have read under the filter before.
    QObject::connect(_memberFilter, &HolderBase::changed, context, [this, reload = std::move(reload)] {
        if (_lastKey)
            reload(*_lastKey);
    });
}

QCoro::Task<> LoadGate::run(QString key, Load load) {
    if (_busy) {
        // While "a" loads, requests for "b", "a", "b" leave the queue as "b", "a". The joining
        // call's load is dropped: the running one serves its key too, so callers of one gate must
        // pass equivalent loads.
        if (!_queued.contains(key))
            _queued << key;
        co_return;
    }
    _busy = true;
    // Open again however the run ends: a failed read must not leave every later load queued.
    const auto open = qScopeGuard([this] { _busy = false; });
    for (std::optional<QString> next = std::move(key); next;) {
        // Set before the wait, so that a filter change during this load already reloads this key.
        _lastKey = *next;
        co_await load(*next);
        // Taken out before its load starts, so the same key asked for during that load is queued
        // again.
        next = _queued.isEmpty() ? std::nullopt : std::optional<QString>(_queued.takeFirst());
    }
}

RecordChanges::RecordChanges(AppDatabase* store, SyncService* sync, UserActivityLogger* log, QString feature,
                             QString holder)
    : _store(store)
    , _sync(sync)
    , _log(log)
    , _feature(std::move(feature))
    , _holder(std::move(holder)) {
}

QCoro::Task<> RecordChanges::committed(Reload reload, std::optional<Action> action) {
    co_await reload();
    spawn(_sync->syncNow(), _holder + QStringLiteral(".sync"));
    if (action)
        log(*action);
}

void RecordChanges::log(const Action& action) const {
    if (!_log)
        return;
    spawn(_log->log(action.action, _feature, action.metadata, action.screen, action.workspaceId),
          _holder + QStringLiteral(".log"));
}

void RecordChanges::logError(const QString& message, const QString& screen) const {
    if (!_log) {
        qWarning().noquote() << _holder << message;
        return;
    }
    spawn(_log->logError(message, std::nullopt, screen), _holder + QStringLiteral(".logError"));
}
} // namespace HolderSupport
