#pragma once

#include "core/providers/registry.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcorotask.h>

// What the events holder asks of the reminder service: add the reminder of an event (the
// service decides whether its moment is still ahead) and cancel it. This base does nothing (a
// holder without reminders); the provider gives the notification manager's reminders.
class EventReminders : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime date,
                                                int minutesBefore) {
        Q_UNUSED(eventId)
        Q_UNUSED(title)
        Q_UNUSED(date)
        Q_UNUSED(minutesBefore)
        co_return;
    }
    virtual QCoro::Task<> cancelEventReminder(QString eventId) {
        Q_UNUSED(eventId)
        co_return;
    }
};

extern const Provider<EventReminders> eventRemindersProvider;
