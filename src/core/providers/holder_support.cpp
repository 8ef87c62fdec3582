#include "core/providers/holder_support.h"

#include "core/managers/user_activity_logger.h"
#include "core/utils/spawn.h"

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

void logAction(const QString& feature, const QString& action, const QString& screen,
               const std::optional<QString>& workspaceId, const QJsonObject& metadata) {
    spawn(UserActivityLogger::instance().log(action, feature, metadata, screen, workspaceId),
          QStringLiteral("HolderSupport.logAction"));
}
} // namespace HolderSupport
