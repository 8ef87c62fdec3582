#include "core/providers/holder_support.h"

#include "core/managers/user_activity_logger.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"

#include <QDebug>

namespace HolderSupport {
void LoadGate::reloadOnFilterChange(QObject* context, std::function<void(const QString&)> reload) {
    if (!_memberFilter)
        return;
    QObject::connect(_memberFilter, &HolderBase::changed, context, [this, reload = std::move(reload)] {
        if (_lastKey && !_busy)
            reload(*_lastKey);
    });
}

std::optional<LoadGate::Pass> LoadGate::enter(const QString& key) {
    if (_busy)
        return std::nullopt;
    _busy = true;
    _lastKey = key;
    return std::optional<Pass>(std::in_place, &_busy);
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
