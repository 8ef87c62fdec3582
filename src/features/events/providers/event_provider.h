#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/events/models/event_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class EventReminders;
class SyncService;

struct NewEvent {
    QString workspaceId;
    QString title;
    std::optional<QString> description;
    QDateTime date;
    QString recurrence = QStringLiteral("none");
    std::optional<int> customInterval;
    std::optional<int> reminderMinutesBefore;
};

// The values an update may change; a value left out (or none) keeps the stored one.
struct EventChanges {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QDateTime> date;
    std::optional<QString> recurrence;
    std::optional<int> customInterval;
    std::optional<int> reminderMinutesBefore;
};

// The events of each loaded workspace, in store order, and every change to them. A change
// writes the local row flagged for push, reloads the workspace, starts a sync without waiting,
// logs the action and then adds the event's reminder again. One load at a time: a load asked for
// while one runs is run after it.
class EventsNotifier final : public RecordHolder<QHash<QString, QList<EventModel>>> {
    Q_OBJECT

public:
    EventsNotifier(AppDatabase* store, SyncService* sync, EventReminders* reminders,
                   SelectedUserIdHolder* memberFilter, UserIdSource signedInUser,
                   UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    QList<EventModel> eventsFor(const QString& workspaceId) const { return state().value(workspaceId); }
    std::optional<QString> lastWorkspaceId() const { return _loads.lastKey(); }

    QCoro::Task<> loadEvents(QString workspaceId);
    // Returns the new event's id ("evt_" and the milliseconds).
    QCoro::Task<QString> addEvent(NewEvent event);
    // An unknown id does nothing. An event that never reached the server is saved locally and
    // stays flagged, so the next push sends it as a creation.
    QCoro::Task<> updateEvent(QString eventId, bool isCompleted, QString workspaceId,
                              EventChanges changes = {});
    QCoro::Task<> deleteEvent(QString workspaceId, QString eventId);
    QCoro::Task<> toggleComplete(QString workspaceId, QString eventId);

    // The stored event of that id, for an editor opened before its workspace was loaded.
    QCoro::Task<std::optional<EventModel>> findEvent(QString id);

private:
    EventReminders* _reminders;
};

extern const Provider<EventsNotifier> eventsProvider;
