#include "core/providers/holder_support.h"

#include "core/managers/user_activity_logger.h"
#include "core/sync/sync_service.h"
#include "core/utils/spawn.h"

#include <QDebug>

namespace HolderSupport {
void LoadGate::reloadOnFilterChange(QObject* context, std::function<void(const QString&)> reload) {
    if (!m_memberFilter)
        return;
    QObject::connect(m_memberFilter, &HolderBase::changed, context, [this, reload = std::move(reload)] {
        if (m_lastKey && !m_busy)
            reload(*m_lastKey);
    });
}

std::optional<LoadGate::Pass> LoadGate::enter(const QString& key) {
    if (m_busy)
        return std::nullopt;
    m_busy = true;
    m_lastKey = key;
    return std::optional<Pass>(std::in_place, &m_busy);
}

RecordChanges::RecordChanges(AppDatabase* store, SyncService* sync, UserActivityLogger* log, QString feature,
                             QString holder)
    : m_store(store)
    , m_sync(sync)
    , m_log(log)
    , m_feature(std::move(feature))
    , m_holder(std::move(holder)) {
}

QCoro::Task<> RecordChanges::committed(Reload reload, std::optional<Action> action) {
    co_await reload();
    spawn(m_sync->syncNow(), m_holder + QStringLiteral(".sync"));
    if (action)
        log(*action);
}

void RecordChanges::log(const Action& action) const {
    if (!m_log)
        return;
    spawn(m_log->log(action.action, m_feature, action.metadata, action.screen, action.workspaceId),
          m_holder + QStringLiteral(".log"));
}

void RecordChanges::logError(const QString& message, const QString& screen) const {
    if (!m_log) {
        qWarning().noquote() << m_holder << message;
        return;
    }
    spawn(m_log->logError(message, std::nullopt, screen), m_holder + QStringLiteral(".logError"));
}
} // namespace HolderSupport
