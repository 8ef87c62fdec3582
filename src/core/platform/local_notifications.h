#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// The operating system's notification service. The application always shows its own in-app
// notice; where the desktop offers a notification service, a due reminder or a ringing alarm is
// also shown there, so that it is seen while the window is minimised or behind others.
class LocalNotifications : public QObject {
    Q_OBJECT

public:
    struct Notice {
        int id; // the same id replaces an earlier notice
        QString title;
        QString body;
        QString payload; // "alarm_…" or "event_…", handed back when the user activates the notice
        bool critical = false;
        QVariantMap actionData; // where the notice leads, as the notification centre reads it
    };

    using QObject::QObject;
    // May throw when the service cannot be reached.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> cancel(int id) = 0;
    // Shows the notice; false when no service took it (the in-app notice is then all there is).
    virtual QCoro::Task<bool> show(Notice notice) = 0;

Q_SIGNALS:
    // The user clicked a notice shown by show().
    void activated(const QString& payload, const QVariantMap& actionData);
};

// The desktop without a notification service: the application's own notices are all there is.
class DesktopLocalNotifications final : public LocalNotifications {
    Q_OBJECT

public:
    using LocalNotifications::LocalNotifications;
    QCoro::Task<> initialize() override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<bool> show(Notice notice) override;
};
