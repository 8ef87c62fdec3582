/*
 * Base for the event screen tests. The constructor replaces two providers, so a screen built on
 * the registry reaches the spy and the notifier made here. seed() writes straight to the database,
 * past the notifier, so a seeded row causes no reminder call and is not marked for push.
 */
#pragma once

#include "core/providers/selected_user_provider.h"
#include "event_reminders_spy.h"
#include "features/events/providers/event_provider.h"
#include "support/ui/view_fixture.h"

// A registry over a temporary store with the events holder, a reminder spy, a fake sync engine
// and a fixed clock (7 March 2025, 09:05).
struct EventViewFixture : ViewFixture {
    EventViewFixture()
        : ViewFixture(QSize(800, 700), QDateTime(QDate(2025, 3, 7), QTime(9, 5))) {
        // The spy judges reminders by the fixture's fixed time, not the real one, so results do
        // not depend on the day of the run.
        reminders->now = clock.now();
        registry.override<EventReminders>(eventRemindersProvider, reminders);
        registry.override(
            eventsProvider,
            new EventsNotifier(db(), sync, reminders, registry.read(selectedUserIdProvider), signedInUser));
    }

    EventsNotifier* events() { return registry.read(eventsProvider); }

    void seed(const QString& id, const QString& title, const QDateTime& date, bool completed = false,
              const QString& recurrence = QStringLiteral("none"), std::optional<qint64> interval = {}) {
        EventsCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = title;
        row.date = DbDateTime(date);
        row.recurrence = recurrence;
        row.customInterval = interval;
        row.isCompleted = completed;
        row.needsPush = false;
        TestSupport::run(db()->insertRow(row));
    }

    EventRemindersSpy* reminders = new EventRemindersSpy;
};
