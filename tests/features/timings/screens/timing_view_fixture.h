#pragma once

#include "core/database/database_provider.h"
#include "core/providers/selected_user_provider.h"
#include "core/providers/theme_provider.h"
#include "features/timings/providers/timing_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QMouseEvent>
#include <QVBoxLayout>

// A registry over a temporary store with the timings holder, a fake sync engine, a fixed
// clock and an open workspace.
struct TimingViewFixture {
    TimingViewFixture() {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(timingsProvider,
                          new TimingsNotifier(registry.read(databaseProvider), sync,
                                              registry.read(selectedUserIdProvider),
                                              [] { return std::optional<QString>(QStringLiteral("u1")); }));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        window.resize(1000, 760);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    AppDatabase* db() { return registry.read(databaseProvider); }
    TimingsNotifier* timings() { return registry.read(timingsProvider); }

    void seed(const QString& id, const QString& date, bool slotted, int start, int end,
              const QString& title = QString()) {
        TimingsCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.workspaceId = QStringLiteral("ws_1");
        row.date = date;
        row.title = title.isEmpty() ? QStringLiteral("Timing ") + id : title;
        row.color = QStringLiteral("4CAF50");
        row.timeStart = QStringLiteral("09:00:00");
        row.timeStop = QStringLiteral("10:30:00");
        row.slotted = slotted;
        row.startSlot = start;
        row.endSlot = end;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(db()->insertTiming(row));
    }

    std::optional<Timing> stored(const QString& id) { return TestSupport::run(db()->getTiming(id)); }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

// Mouse events sent straight to a widget with a global position, the way the widget that holds
// the mouse receives them while a button is down.
inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global,
                      Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags from the centre of one widget to a global point: press, a few moves, release.
inline void dragTo(QWidget* source, const QPoint& global, bool longPress = false) {
    const QPoint start = source->mapToGlobal(source->rect().center());
    sendMouse(source, QEvent::MouseButtonPress, start);
    if (longPress)
        QTest::qWait(20);
    const QPoint step = (global - start) / 4;
    for (int i = 1; i <= 4; ++i)
        sendMouse(source, QEvent::MouseMove, i == 4 ? global : start + step * i);
    sendMouse(source, QEvent::MouseButtonRelease, global, Qt::NoButton);
}
