/*
 * Loads, stores and changes the calendar events of a workspace, and keeps their reminders in line
 * with the stored rows. Rows become models on the way out, with dates in local time, and optional
 * numbers are widened on the way in. Creating, updating and deleting hand _changes a log action
 * and a reload callback along with the record concerned, and a reminder is scheduled only once the
 * write has finished. Toggling completion goes through updateEvent(), so it follows the same
 * reminder steps as an edit.
 */
#include "features/events/providers/event_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"
#include "features/events/services/event_reminders.h"

#include <QJsonObject>

using HolderSupport::Action;

namespace {
const QString kEventsFeature = QStringLiteral("events");

// Narrows a stored number to the model's type and keeps "none" as none. optionalWide() below is
// the way back, and the numbers it writes started as int.
std::optional<int> optionalInt(const std::optional<qint64>& value) {
    if (!value)
        return std::nullopt;
    return int(*value);
}

// The values are matched to EventModel's fields by position, so a field added or moved there has
// to be added or moved here as well.
EventModel toEventModel(const Event& row) {
    return EventModel{row.id,
                      row.title,
                      row.description,
                      row.date.toLocal(),
                      row.recurrence,
                      optionalInt(row.customInterval),
                      optionalInt(row.reminderMinutesBefore),
                      row.isCompleted};
}

std::optional<qint64> optionalWide(const std::optional<int>& value) {
    if (!value)
        return std::nullopt;
    return qint64(*value);
}
} // namespace

EventsNotifier::EventsNotifier(AppDatabase* store, SyncService* sync, EventReminders* reminders,
                               SelectedUserIdHolder* memberFilter, UserIdSource signedInUser,
                               UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kEventsFeature,
          QStringLiteral("EventsNotifier"), [this](QString id) { return loadEvents(std::move(id)); }, parent)
    , _reminders(reminders) {
}

QCoro::Task<> EventsNotifier::loadEvents(QString workspaceId) {
    return loadRecords<Event>(std::move(workspaceId), toEventModel, QStringLiteral("Events load failed: "),
                              QStringLiteral("EventsNotifier"));
}

// The event is taken by value because the coroutine can suspend: its own copy stays valid after
// the caller's object is gone. The id is returned once the row is written and the reminder, if
// there is one, is scheduled.
QCoro::Task<QString> EventsNotifier::addEvent(NewEvent event) {
    const std::optional<QString> userId = signedInUser();
    const QString id = IdSource::instance().next(QStringLiteral("evt_"));
    EventsCompanion row;
    row.id = id;
    row.userId = userId;
    row.workspaceId = event.workspaceId;
    row.title = event.title;
    row.description = event.description;
    row.date = DbDateTime(event.date);
    row.recurrence = event.recurrence;
    row.customInterval = optionalWide(event.customInterval);
    row.reminderMinutesBefore = optionalWide(event.reminderMinutesBefore);
    row.isCompleted = false;
    const HolderSupport::Action action{QStringLiteral("create"),
                                       QStringLiteral("EventAddEditPage"),
                                       event.workspaceId,
                                       {{QStringLiteral("id"), id}, {QStringLiteral("title"), event.title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(event.workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    // None and 0 both mean no reminder, so only a positive number gets here: 15 schedules one, 0
    // does not. The test also makes sure that the optional holds a value before it is
    // dereferenced.
    if (event.reminderMinutesBefore.value_or(0) > 0)
        co_await _reminders->scheduleEventReminder(id, event.title, event.date, *event.reminderMinutesBefore);
    co_return id;
}

// Merges the changes over the stored event and writes the result. The event is read from the store
// and not from the loaded list, so it works before the workspace has been loaded.
QCoro::Task<> EventsNotifier::updateEvent(QString eventId, bool isCompleted, QString workspaceId,
                                          EventChanges changes) {
    const std::optional<Event> stored = co_await _store->getById<Event>(eventId);
    if (!stored)
        co_return;
    // The old reminder goes first and the merged values decide whether a new one follows. With 30
    // minutes stored, a change to 0 ends with no reminder, while a change of date alone schedules
    // the 30 minutes again for the new date.
    co_await _reminders->cancelEventReminder(eventId);
    const QString title = changes.title.value_or(stored->title);
    // Only a missing value falls back to the stored text. An empty string is a value, so it does
    // clear the description.
    const std::optional<QString> description =
        changes.description ? changes.description : stored->description;
    const QDateTime date = changes.date.value_or(stored->date.toLocal());
    const QString recurrence = changes.recurrence.value_or(stored->recurrence);
    const std::optional<int> customInterval =
        changes.customInterval ? changes.customInterval : optionalInt(stored->customInterval);
    const std::optional<int> reminder = changes.reminderMinutesBefore
                                            ? changes.reminderMinutesBefore
                                            : optionalInt(stored->reminderMinutesBefore);
    // The row holds no id and no user; rewrite() is given the stored event next to it.
    EventsCompanion row;
    row.workspaceId = workspaceId;
    row.title = title;
    row.description = description;
    row.date = DbDateTime(date);
    row.recurrence = recurrence;
    row.customInterval = optionalWide(customInterval);
    row.reminderMinutesBefore = optionalWide(reminder);
    row.isCompleted = isCompleted;
    const HolderSupport::Action action{QStringLiteral("update"),
                                       QStringLiteral("EventAddEditPage"),
                                       workspaceId,
                                       {{QStringLiteral("id"), eventId}, {QStringLiteral("title"), title}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.rewrite(std::move(row), *stored, reload, action);
    if (reminder.value_or(0) > 0)
        co_await _reminders->scheduleEventReminder(eventId, title, date, *reminder);
}

QCoro::Task<> EventsNotifier::deleteEvent(QString workspaceId, QString eventId) {
    const HolderSupport::Action action{QStringLiteral("delete"),
                                       QStringLiteral("EventListScreen"),
                                       workspaceId,
                                       {{QStringLiteral("id"), eventId}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    // The reminder is cancelled only after the store reports the removal, so an event that was not
    // removed keeps its reminder.
    const bool removed =
        co_await _changes.removeStored<Event>(eventId, QStringLiteral("Event"), reload, action);
    if (removed)
        co_await _reminders->cancelEventReminder(eventId);
}

QCoro::Task<> EventsNotifier::toggleComplete(QString workspaceId, QString eventId) {
    const std::optional<Event> stored = co_await _store->getById<Event>(eventId);
    if (!stored)
        co_return;
    const bool completed = !stored->isCompleted;
    // The changes are left at their empty default, so the stored title, date, recurrence and
    // reminder stay. updateEvent() passes its own "update" action; the entry below adds that it
    // was a toggle, with the new state.
    co_await updateEvent(eventId, completed, workspaceId);
    _changes.log({QStringLiteral("toggle_complete"),
                  QStringLiteral("EventListScreen"),
                  workspaceId,
                  {{QStringLiteral("id"), eventId}, {QStringLiteral("completed"), completed}}});
}

// Uses the same conversion as the list, so a model found here can be compared with a listed one;
// the editor does this to notice changes.
QCoro::Task<std::optional<EventModel>> EventsNotifier::findEvent(QString id) {
    return HolderSupport::findModel<Event>(_store, std::move(id), toEventModel);
}

// The signed-in user is passed as a function and looked up at each use, so an event added after a
// change of account gets the current user. The function holds a reference to the registry, which
// therefore has to outlive the notifier.
const Provider<EventsNotifier> eventsProvider(QStringLiteral("eventsProvider"), [](Registry& registry) {
    return new EventsNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(eventRemindersProvider), registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        registry.read(activityLoggerProvider));
});
