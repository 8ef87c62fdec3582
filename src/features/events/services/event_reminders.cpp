/*
 * Connects the events feature's reminder interface to the notification manager: the provider
 * builds an adapter whose two coroutines pass their arguments on and complete once the manager's
 * own call has completed.
 */
#include "features/events/services/event_reminders.h"

#include "core/managers/notification_manager.h"

namespace {
// The application's reminder service: the notification manager keeps each event's reminder and
// raises it at its moment.
class ManagedEventReminders final : public EventReminders {
public:
    explicit ManagedEventReminders(NotificationManager* notifications)
        : _notifications(notifications) {}

    QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime date,
                                        int minutesBefore) override {
        co_await _notifications->scheduleEventReminder(std::move(eventId), std::move(title), std::move(date),
                                                       minutesBefore);
    }
    QCoro::Task<> cancelEventReminder(QString eventId) override {
        co_await _notifications->cancelEventReminder(std::move(eventId));
    }

private:
    // Borrowed: taken from the registry by the provider below and not deleted here, so it has to
    // outlive this adapter.
    NotificationManager* _notifications;
};
} // namespace

const Provider<EventReminders>
    eventRemindersProvider(QStringLiteral("eventRemindersProvider"), [](Registry& registry) {
        return new ManagedEventReminders(registry.read(notificationManagerProvider));
    });
