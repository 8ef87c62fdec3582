#include "features/events/services/event_reminders.h"

#include "core/managers/notification_manager.h"

namespace {
// The application's reminder service: the notification manager keeps each event's reminder and
// raises it at its moment.
class ManagedEventReminders final : public EventReminders {
public:
    QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime date,
                                        int minutesBefore) override {
        co_await NotificationManager::scheduleEventReminder(std::move(eventId), std::move(title),
                                                            std::move(date), minutesBefore);
    }
    QCoro::Task<> cancelEventReminder(QString eventId) override {
        co_await NotificationManager::cancelEventReminder(std::move(eventId));
    }
};
} // namespace

const Provider<EventReminders> eventRemindersProvider(QStringLiteral("eventRemindersProvider"),
                                                      [](Registry&) { return new ManagedEventReminders; });
