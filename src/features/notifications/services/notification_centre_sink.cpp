/*
 * Turns a note raised inside the app into a notification model and adds it to the notifier that
 * the notification centre displays.
 */
#include "features/notifications/services/notification_centre_sink.h"

#include "core/providers/registry.h"
#include "features/notifications/providers/notification_provider.h"

void NotificationCentreSink::add(InAppNote note) {
    NotificationModel model;
    model.id = std::move(note.id);
    model.title = std::move(note.title);
    model.body = std::move(note.body);
    model.type = QStringLiteral("system");
    model.actionData = std::move(note.actionData);
    model.isRead = false;
    model.isBroadcast = false;
    // Makes the tile leave out its menu and mark-as-read button.
    model.isLocalOnly = true;
    model.createdAt = note.createdAt;
    _registry.read(notificationsProvider)->addNotification(std::move(model));
}
