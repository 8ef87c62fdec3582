#pragma once

#include "core/platform/local_notifications.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantList>

// The freedesktop notification service as the notifications need it: the Notify call and the
// ActionInvoked signal. The session bus gives one; tests give a double that records the calls.
class NotificationBus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Calls Notify with these arguments; the id the service answers, or 0 when no service
    // answered.
    virtual QCoro::Task<uint> notify(QVariantList arguments) = 0;
    virtual void closeNotification(uint id) = 0;

Q_SIGNALS:
    void actionInvoked(uint id, const QString& actionKey);

public Q_SLOTS:
    // Receives the service's ActionInvoked signal.
    void onActionInvoked(uint id, const QString& actionKey) { Q_EMIT actionInvoked(id, actionKey); }
};

// Desktop notifications through org.freedesktop.Notifications. A notice replaces the earlier
// notice of the same id; clicking it reports its payload through activated().
class FreedesktopNotifications final : public LocalNotifications {
    Q_OBJECT

public:
    // Not owned.
    explicit FreedesktopNotifications(NotificationBus* bus, QObject* parent = nullptr);

    // The session bus's service; nullptr where the application was built without D-Bus or no
    // session bus runs.
    static FreedesktopNotifications* forSessionBus(QObject* parent);

    // The arguments of Notify for a notice: app_name, replaces_id, app_icon, summary, body,
    // actions, hints, expire_timeout.
    static QVariantList notifyArguments(const Notice& notice, uint replacesId);

    QCoro::Task<> initialize() override;
    QCoro::Task<> cancel(int id) override;
    QCoro::Task<bool> show(Notice notice) override;

private:
    QPointer<NotificationBus> _bus;
    QHash<int, uint> _shown;      // notice id -> the service's id
    QHash<uint, Notice> _notices; // the service's id -> the notice it shows
    QHash<int, int> _pending;     // notice id -> Notify calls not answered yet
    QSet<int> _cancelledOnTheWay; // cancelled while a Notify call was not answered
};
