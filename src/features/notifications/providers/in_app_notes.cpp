/*
 * Builds a notification from each in-app note and hands it to the notification centre, which puts
 * it at the top of its list. The provider at the end creates the sink with the registry it later
 * reads the centre from; that registry must outlive it.
 */
#include "features/notifications/providers/in_app_notes.h"

#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "features/notifications/providers/notification_provider.h"

InAppNotes::InAppNotes(Registry& registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry) {
}

InAppNotes::~InAppNotes() {
    NotificationManager::clearInAppSink(this);
}

void InAppNotes::addNote(const QString& title, const QString& body, const QVariantMap& actionData) {
    NotificationModel note;
    // The id source keeps two notes made in the same millisecond apart.
    note.id = IdSource::instance().next(QStringLiteral("notif_"));
    note.title = title;
    note.body = body;
    note.type = QStringLiteral("system");
    note.actionData = actionData;
    note.isRead = false;
    note.isBroadcast = false;
    note.isLocalOnly = true;
    note.createdAt = Clock::current().now();
    m_registry.read(notificationsProvider)->addNotification(std::move(note));
}

const Provider<InAppNotes> inAppNotesProvider(QStringLiteral("inAppNotesProvider"),
                                              [](Registry& registry) { return new InAppNotes(registry); });
