#include "core/platform/local_notifications_dbus.h"

#ifdef TOLVANE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <qcorodbuspendingcall.h>
#endif

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

#ifdef TOLVANE_HAS_DBUS
class SessionNotificationBus final : public NotificationBus {
public:
    explicit SessionNotificationBus(QObject* parent)
        : NotificationBus(parent)
        , _connection(QDBusConnection::sessionBus()) {}

    bool isConnected() const { return _connection.isConnected(); }

    QCoro::Task<uint> notify(QVariantList arguments) override {
        // The service's clicks are listened to from the first notice on: only a notice of this
        // process is ever clicked. Asking for them sooner would wait, at start-up, for the bus
        // connection's own thread to finish the greeting.
        if (!_listening) {
            _listening = _connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                                             SLOT(onActionInvoked(uint, QString)));
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
        call.setArguments(arguments);
        // A service that hangs must not hold the alert for long.
        QDBusPendingReply<uint> reply = co_await _connection.asyncCall(call, 5000);
        co_return reply.isError() ? 0u : reply.value();
    }

    void closeNotification(uint id) override {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
        call.setArguments({QVariant::fromValue(id)});
        _connection.asyncCall(call);
    }

private:
    QDBusConnection _connection;
    bool _listening = false;
};
#endif
} // namespace

FreedesktopNotifications::FreedesktopNotifications(NotificationBus* bus, QObject* parent)
    : LocalNotifications(parent)
    , _bus(bus) {
    connect(bus, &NotificationBus::actionInvoked, this, [this](uint id, const QString& key) {
        const auto shown = _notices.constFind(id);
        if (shown != _notices.constEnd() && key == QLatin1String("default"))
            Q_EMIT activated(shown->payload, shown->actionData);
    });
}

FreedesktopNotifications* FreedesktopNotifications::forSessionBus(QObject* parent) {
#ifdef TOLVANE_HAS_DBUS
    auto* bus = new SessionNotificationBus(parent);
    if (!bus->isConnected()) {
        delete bus;
        return nullptr;
    }
    auto* notifications = new FreedesktopNotifications(bus, parent);
    return notifications;
#else
    Q_UNUSED(parent)
    return nullptr;
#endif
}

QVariantList FreedesktopNotifications::notifyArguments(const Notice& notice, uint replacesId) {
    QVariantMap hints;
    // 2 is "critical": the notice stays until the user answers it, as a ringing alarm should.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.critical ? 2 : 1)));
    hints.insert(QStringLiteral("category"),
                 notice.critical ? QStringLiteral("alarm") : QStringLiteral("reminder"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tolvane"));
    // "default" is the click on the notice itself; its label is not shown by most services.
    const QStringList actions{QStringLiteral("default"), notice.title};
    return {QStringLiteral("Tolvane"),
            QVariant::fromValue(replacesId),
            QString(),
            notice.title,
            notice.body,
            actions,
            hints,
            QVariant::fromValue(int(-1))};
}

QCoro::Task<> FreedesktopNotifications::initialize() {
    co_return;
}

QCoro::Task<> FreedesktopNotifications::cancel(int id) {
    // A notice still on its way is closed as soon as the service names it.
    if (_pending.contains(id))
        _cancelledOnTheWay.insert(id);
    const auto shown = _shown.constFind(id);
    if (shown == _shown.constEnd() || !_bus)
        co_return;
    _bus->closeNotification(*shown);
    _notices.remove(*shown);
    _shown.remove(id);
}

QCoro::Task<bool> FreedesktopNotifications::show(Notice notice) {
    if (!_bus)
        co_return false;
    const uint replaces = _shown.value(notice.id, 0);
    QPointer<FreedesktopNotifications> self(this);
    ++_pending[notice.id];
    const uint serviceId = co_await _bus->notify(notifyArguments(notice, replaces));
    if (!self)
        co_return false;
    if (--_pending[notice.id] == 0)
        _pending.remove(notice.id);
    const bool cancelled = _cancelledOnTheWay.contains(notice.id);
    if (!_pending.contains(notice.id))
        _cancelledOnTheWay.remove(notice.id);
    if (serviceId == 0)
        co_return false;
    _notices.remove(replaces);
    if (cancelled) {
        if (_bus)
            _bus->closeNotification(serviceId);
        _shown.remove(notice.id);
        co_return true;
    }
    _shown.insert(notice.id, serviceId);
    _notices.insert(serviceId, notice);
    co_return true;
}
