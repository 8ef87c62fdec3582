#pragma once

#include "core/platform/local_notifications_dbus.h"

#include <QList>
#include <QVariantList>
#include <qcorosignal.h>

// The session bus as the desktop notifications see it: records each Notify and CloseNotification
// call and answers Notify with the next id, or with 0 (no service) on demand. With `holdAnswers`
// set, Notify answers only at answerHeld(), as a slow service does.
class FakeNotificationBus final : public NotificationBus {
    Q_OBJECT

public:
    QList<QVariantList> calls;
    QList<uint> closed;
    bool serviceRuns = true;
    bool holdAnswers = false;
    uint nextId = 41;

    QCoro::Task<uint> notify(QVariantList arguments) override {
        calls << arguments;
        if (holdAnswers)
            co_await qCoro(this, &FakeNotificationBus::answered);
        co_return serviceRuns ? ++nextId : 0u;
    }
    void closeNotification(uint id) override { closed << id; }
    void answerHeld() { Q_EMIT answered(); }

Q_SIGNALS:
    void answered();
};
