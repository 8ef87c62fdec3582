#pragma once

#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/events/providers/event_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "event_reminders_spy.h"

#include <QVBoxLayout>

// A registry over a temporary store with the events holder, a reminder spy, a fake sync engine
// and a fixed clock (7 March 2025, 09:05).
struct EventViewFixture {
    EventViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        reminders->now = clock.now();
        registry.override<EventReminders>(eventRemindersProvider, reminders);
        registry.override(eventsProvider,
                          new EventsNotifier(registry.read(databaseProvider), sync, reminders,
                                             registry.read(selectedUserIdProvider),
                                             [] { return std::optional<QString>(QStringLiteral("u1")); }));
        window.resize(800, 700);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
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
        TestSupport::run(db()->insertEvent(row));
    }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 5))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    EventRemindersSpy* reminders = new EventRemindersSpy;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};
