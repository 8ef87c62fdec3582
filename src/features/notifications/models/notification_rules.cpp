/*
 * Decides where a tapped notification leads and whether unread server notifications remain. Both
 * functions work only on their arguments and keep no state.
 */
#include "features/notifications/models/notification_rules.h"

#include "core/router/route_location.h"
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
    // A missing key gives an invalid QVariant and fails this test like a number does. So an absent
    // "screen" leads nowhere, while an unknown screen name opens the workspace itself.
    if (workspace.typeId() != QMetaType::QString || screen.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString wanted = workspace.toString();
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<QString> localId;
    for (const WorkspaceModel& model : workspaces) {
        // The first match wins. For a workspace with id "w1" and server id "s9", both "w1" and
        // "s9" lead to the route for "w1".
        if (model.id == wanted || (model.serverId && *model.serverId == wanted)) {
            localId = model.id;
            break;
        }
    }
    if (!localId)
        return std::nullopt;
    const QString name = screen.toString();
    if (name == QStringLiteral("members"))
        return routeLocation(RouteId::WorkspaceMembers, {*localId});
    if (name == QStringLiteral("events"))
        return routeLocation(RouteId::Events, {*localId});
    return routeLocation(RouteId::Workspace, {*localId});
}

bool hasUnreadServerNotification(const QList<NotificationModel>& items) {
    for (const NotificationModel& item : items) {
        if (!item.isRead && !item.isLocalOnly)
            return true;
    }
    return false;
}

} // namespace NotificationRules
