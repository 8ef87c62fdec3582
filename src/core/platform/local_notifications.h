#pragma once

#include <QObject>
#include <qcorotask.h>

// The operating system's notification service. Reminders reach the user inside the application,
// so nothing is scheduled here; the service is initialised at start-up and asked to cancel what
// an earlier version may have left behind.
class LocalNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // May throw when the service cannot be reached.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
};

// The desktop service: the application shows its own notices, so there is nothing to hand over.
class DesktopLocalNotifications final : public LocalNotifications {
    Q_OBJECT

public:
    using LocalNotifications::LocalNotifications;
    QCoro::Task<> initialize() override;
    QCoro::Task<> cancel(int id) override;
};
