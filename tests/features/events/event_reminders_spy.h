#pragma once

#include "features/events/services/event_reminders.h"

#include <QStringList>

// Records what the events holder asks of the reminder service: "add:<id>:<title>:<minutes>" and
// "cancel:<id>", in order. Like the real service it adds a note only when the reminder moment is
// still ahead of `now`.
class EventRemindersSpy final : public EventReminders {
public:
    using EventReminders::EventReminders;

    QStringList calls;
    QStringList notes;
    QDateTime now;

    QCoro::Task<> scheduleEventReminder(QString eventId, QString title, QDateTime date,
                                        int minutesBefore) override {
        calls << QStringLiteral("add:%1:%2:%3").arg(eventId, title).arg(minutesBefore);
        if (date.addSecs(-60LL * minutesBefore) > now)
            notes << eventId;
        co_return;
    }
    QCoro::Task<> cancelEventReminder(QString eventId) override {
        calls << QStringLiteral("cancel:") + eventId;
        co_return;
    }
};
