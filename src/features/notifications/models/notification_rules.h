#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct NotificationModel;
struct WorkspaceModel;

namespace NotificationRules {
// Where a tap on a notification leads: "/workspace/<id>/members", "/workspace/<id>/events" or
// "/workspace/<id>", from its action data's "workspace_id" and "screen". The workspace must be
// one of this device's (by its id or its server id; the route uses the local id); anything else
// leads nowhere, so data from the server never builds an arbitrary route.
std::optional<QString> routeFor(const std::optional<QVariantMap>& actionData,
                                const QList<WorkspaceModel>& workspaces);
// Whether the centre offers "Mark all read": some unread notification that is not a local note.
bool hasUnreadServerNotification(const QList<NotificationModel>& items);
} // namespace NotificationRules
