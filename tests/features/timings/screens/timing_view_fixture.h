#pragma once

#include "core/providers/selected_user_provider.h"
#include "features/timings/providers/timing_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "shared/widgets/tap_gestures.h"
#include "support/ui/view_fixture.h"

#include <QMouseEvent>
#include <QSignalSpy>

// A registry over a temporary store with the timings holder, a fake sync engine, a fixed
// clock and an open workspace.
struct TimingViewFixture : ViewFixture {
    TimingViewFixture()
        : ViewFixture(QSize(1000, 760)) {
        registry.override(
            timingsProvider,
            new TimingsNotifier(db(), sync, registry.read(selectedUserIdProvider), signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
    }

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
        TestSupport::run(db()->insertRow(row));
    }

    std::optional<Timing> stored(const QString& id) { return TestSupport::run(db()->getById<Timing>(id)); }
};

// Mouse events sent straight to a widget with a global position, the way the widget that holds
// the mouse receives them while a button is down.
inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global,
                      Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Holds a press on a widget until its gestures report the long press that picks it up.
inline void holdForLongPress(QWidget* target) {
    auto* gestures = target->findChild<TapGestures*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(gestures);
    QSignalSpy held(gestures, &TapGestures::longPressed);
    QTRY_COMPARE(held.count(), 1);
}

// Drags from the centre of one widget to a global point: press, a few moves, release.
inline void dragTo(QWidget* source, const QPoint& global, bool longPress = false) {
    const QPoint start = source->mapToGlobal(source->rect().center());
    sendMouse(source, QEvent::MouseButtonPress, start);
    if (longPress)
        holdForLongPress(source);
    const QPoint step = (global - start) / 4;
    for (int i = 1; i <= 4; ++i)
        sendMouse(source, QEvent::MouseMove, i == 4 ? global : start + step * i);
    sendMouse(source, QEvent::MouseButtonRelease, global, Qt::NoButton);
}
