#include "features/notifications/models/notification_rules.h"

#include "core/utils/api_path.h"
#include "features/notifications/models/notification_model.h"
#include "features/workspaces/models/workspace_model.h"

#include <QRegularExpression>

namespace NotificationRules {

std::optional<QString> routeFor(const std::optional<QVariantMap>& actionData,
                                const QList<WorkspaceModel>& workspaces) {
    if (!actionData)
        return std::nullopt;
    const QVariant workspace = actionData->value(QStringLiteral("workspace_id"));
    const QVariant screen = actionData->value(QStringLiteral("screen"));
    if (workspace.typeId() != QMetaType::QString || screen.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString wanted = workspace.toString();
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<QString> localId;
    for (const WorkspaceModel& model : workspaces) {
        if (model.id == wanted || (model.serverId && *model.serverId == wanted)) {
            localId = model.id;
            break;
        }
    }
    if (!localId)
        return std::nullopt;
    const QString base = QStringLiteral("/workspace/") + ApiPath::encodeSegment(*localId);
    const QString name = screen.toString();
    if (name == QStringLiteral("members"))
        return base + QStringLiteral("/members");
    if (name == QStringLiteral("events"))
        return base + QStringLiteral("/events");
    return base;
}

bool hasUnreadServerNotification(const QList<NotificationModel>& items) {
    for (const NotificationModel& item : items) {
        if (!item.isRead && !item.isLocalOnly)
            return true;
    }
    return false;
}

} // namespace NotificationRules
