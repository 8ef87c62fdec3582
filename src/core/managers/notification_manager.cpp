#include "core/managers/notification_manager.h"

#include "core/managers/user_activity_logger.h"
#include "core/platform/local_notifications.h"
#include "core/utils/spawn.h"

#include <QDebug>
#include <QTimeZone>

NotificationManager::RingingHandler NotificationManager::ringingScreenHandler;

namespace {
InAppNotificationSink* inAppSink = nullptr;
LocalNotifications* installedService = nullptr;
NotificationManager::AttentionHandler attentionHandler;
std::function<void()> checkRequest;
} // namespace

void NotificationManager::setAttentionHandler(AttentionHandler handler) {
    attentionHandler = std::move(handler);
}

void NotificationManager::setInAppSink(InAppNotificationSink* sink) {
    inAppSink = sink;
}

void NotificationManager::clearInAppSink(const InAppNotificationSink* sink) {
    if (inAppSink == sink)
        inAppSink = nullptr;
}

void NotificationManager::setCheckRequest(std::function<void()> request) {
    checkRequest = std::move(request);
}

void NotificationManager::alert(const QString& title, const QString& body, const QString& payload,
                                Urgency urgency, const QVariantMap& actionData) {
    addInAppNotification(title, body, payload, actionData);
    if (attentionHandler)
        attentionHandler();
    LocalNotifications::Notice notice{_stableHash(payload),         title,     body, payload,
                                      urgency == Urgency::Critical, actionData};
    spawn(localNotifications().show(std::move(notice)), QStringLiteral("NotificationManager.alert"));
}

void NotificationManager::setLocalNotifications(LocalNotifications* service) {
    installedService = service;
}

LocalNotifications& NotificationManager::localNotifications() {
    if (installedService)
        return *installedService;
    static DesktopLocalNotifications desktop;
    return desktop;
}

QCoro::Task<> NotificationManager::init() {
    // Qt reads the zone database itself; a system zone it cannot name keeps UTC offsets working.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        qInfo() << "System time zone unknown; local times follow the default zone";
    // Reminders are shown inside the application, so a notification service that does not start
    // costs nothing but the cancel of old platform notices: start-up goes on.
    try {
        co_await localNotifications().initialize();
    } catch (const std::exception& e) {
        const QString message =
            QStringLiteral("Notification service failed to start: ") + QString::fromUtf8(e.what());
        qWarning().noquote() << message;
        spawn(UserActivityLogger::instance().logError(message, std::nullopt,
                                                      QStringLiteral("NotificationManager")),
              QStringLiteral("NotificationManager.init"));
    } catch (...) {
        qWarning() << "Notification service failed to start";
    }
}

void NotificationManager::setRingingHandler(RingingHandler handler) {
    ringingScreenHandler = std::move(handler);
}

void NotificationManager::showRingingScreen(const QString& payload,
                                            const std::optional<QString>& ringtonePath) {
    if (ringingScreenHandler)
        ringingScreenHandler(payload, ringtonePath);
}

void NotificationManager::addInAppNotification(const QString& title, const QString& body,
                                               const QString& payload, const QVariantMap& actionData) {
    if (!inAppSink)
        return;
    QVariantMap action = actionData;
    action.insert(QStringLiteral("payload"), payload);
    inAppSink->addNote(title, body, action);
}

QCoro::Task<> NotificationManager::scheduleAlarm(QString alarmId, QList<int> daysOfWeek, QString time,
                                                 QString title, bool) {
    if (daysOfWeek.isEmpty())
        co_return;
    addInAppNotification(title, QStringLiteral("Alarm scheduled at ") + time,
                         QStringLiteral("alarm_") + alarmId);
}

QCoro::Task<> NotificationManager::scheduleEventReminder(QString, QString, QDateTime, int) {
    if (checkRequest)
        checkRequest();
    co_return;
}

QCoro::Task<> NotificationManager::cancelEventReminder(QString eventId) {
    co_await localNotifications().cancel(_stableHash(QStringLiteral("event_") + eventId));
}

int NotificationManager::_stableHash(const QString& text) {
    quint32 h = 5381;
    for (const QChar unit : text)
        h = (h * 33 + unit.unicode()) & 0x7fffffffu;
    return int(h);
}
