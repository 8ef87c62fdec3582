#include "features/events/providers/event_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"
#include "features/events/services/event_reminders.h"

#include <QJsonObject>

using HolderSupport::logAction;

namespace {
const QString kFeature = QStringLiteral("events");

std::optional<int> optionalInt(const std::optional<qint64>& value) {
    if (!value)
        return std::nullopt;
    return int(*value);
}

EventModel toModel(const Event& row) {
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
                               SelectedUserIdHolder* memberFilter, UserIdSource signedInUser, QObject* parent)
    : StateHolder({}, parent)
    , m_store(store)
    , m_sync(sync)
    , m_reminders(reminders)
    , m_signedInUser(std::move(signedInUser))
    , m_loads(memberFilter) {
    m_loads.reloadOnFilterChange(this, [this](const QString& workspaceId) {
        spawn(loadEvents(workspaceId), QStringLiteral("EventsNotifier.memberFilter"));
    });
}

QCoro::Task<> EventsNotifier::loadEvents(QString workspaceId) {
    const auto pass = m_loads.enter(workspaceId);
    if (!pass)
        co_return;
    const std::optional<QString> userId = m_loads.member();
    const QList<Event> rows = co_await m_store->getEventsByWorkspace(workspaceId, userId);
    HolderSupport::publish(*this, workspaceId, HolderSupport::toModels(rows, toModel));
}

QCoro::Task<QString> EventsNotifier::addEvent(NewEvent event) {
    const std::optional<QString> userId = m_signedInUser ? m_signedInUser() : std::nullopt;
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
    row.needsPush = true;
    row.createdAt = DbDateTime(Clock::current().now());
    co_await m_store->insertEvent(row);
    co_await loadEvents(event.workspaceId);
    spawn(m_sync->syncNow(), QStringLiteral("EventsNotifier.addEvent"));
    logAction(kFeature, QStringLiteral("create"), QStringLiteral("EventAddEditPage"), event.workspaceId,
              {{QStringLiteral("id"), id}, {QStringLiteral("title"), event.title}});
    if (event.reminderMinutesBefore.value_or(0) > 0)
        co_await m_reminders->scheduleEventReminder(id, event.title, event.date, *event.reminderMinutesBefore);
    co_return id;
}

QCoro::Task<> EventsNotifier::updateEvent(QString eventId, bool isCompleted, QString workspaceId, EventChanges changes) {
    const std::optional<Event> stored = co_await m_store->getEvent(eventId);
    if (!stored)
        co_return;
    co_await m_reminders->cancelEventReminder(eventId);
    const QString title = changes.title.value_or(stored->title);
    const std::optional<QString> description = changes.description ? changes.description : stored->description;
    const QDateTime date = changes.date.value_or(stored->date.toLocal());
    const QString recurrence = changes.recurrence.value_or(stored->recurrence);
    const std::optional<int> customInterval =
        changes.customInterval ? changes.customInterval : optionalInt(stored->customInterval);
    const std::optional<int> reminder =
        changes.reminderMinutesBefore ? changes.reminderMinutesBefore : optionalInt(stored->reminderMinutesBefore);
    EventsCompanion row;
    row.id = stored->id;
    row.userId = stored->userId;
    row.serverId = stored->serverId;
    row.workspaceId = workspaceId;
    row.title = title;
    row.description = description;
    row.date = DbDateTime(date);
    row.recurrence = recurrence;
    row.customInterval = optionalWide(customInterval);
    row.reminderMinutesBefore = optionalWide(reminder);
    row.isCompleted = isCompleted;
    row.needsPush = true;
    row.createdAt = stored->createdAt;
    row.updatedAt = DbDateTime(Clock::current().now());
    co_await m_store->updateEvent(row);
    co_await loadEvents(workspaceId);
    spawn(m_sync->syncNow(), QStringLiteral("EventsNotifier.updateEvent"));
    logAction(kFeature, QStringLiteral("update"), QStringLiteral("EventAddEditPage"), workspaceId,
              {{QStringLiteral("id"), eventId}, {QStringLiteral("title"), title}});
    if (reminder.value_or(0) > 0)
        co_await m_reminders->scheduleEventReminder(eventId, title, date, *reminder);
}

QCoro::Task<> EventsNotifier::deleteEvent(QString workspaceId, QString eventId) {
    const std::optional<Event> stored = co_await m_store->getEvent(eventId);
    if (!stored)
        co_return;
    co_await m_reminders->cancelEventReminder(eventId);
    if (HolderSupport::onServer(stored->serverId))
        co_await m_sync->deleteFromServer(QStringLiteral("Event"), *stored->serverId);
    co_await m_store->deleteEvent(eventId);
    co_await loadEvents(workspaceId);
    spawn(m_sync->syncNow(), QStringLiteral("EventsNotifier.deleteEvent"));
    logAction(kFeature, QStringLiteral("delete"), QStringLiteral("EventListScreen"), workspaceId,
              {{QStringLiteral("id"), eventId}});
}

QCoro::Task<> EventsNotifier::toggleComplete(QString workspaceId, QString eventId) {
    const std::optional<Event> stored = co_await m_store->getEvent(eventId);
    if (!stored)
        co_return;
    const bool completed = !stored->isCompleted;
    co_await updateEvent(eventId, completed, workspaceId);
    logAction(kFeature, QStringLiteral("toggle_complete"), QStringLiteral("EventListScreen"), workspaceId,
              {{QStringLiteral("id"), eventId}, {QStringLiteral("completed"), completed}});
}

QCoro::Task<std::optional<EventModel>> EventsNotifier::findEvent(QString id) {
    const std::optional<Event> stored = co_await m_store->getEvent(id);
    if (!stored)
        co_return std::nullopt;
    co_return toModel(*stored);
}

const Provider<EventsNotifier> eventsProvider(QStringLiteral("eventsProvider"), [](Registry& registry) {
    return new EventsNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider),
                              registry.read(eventRemindersProvider), registry.read(selectedUserIdProvider),
                              [&registry] { return registry.read(authProvider)->state().userId; });
});
