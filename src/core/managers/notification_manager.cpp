#include "core/managers/notification_manager.h"

#include <QDebug>
#include <QTimeZone>

Registry* NotificationManager::rootContainer = nullptr;
NotificationManager::RingingHandler NotificationManager::ringingScreenHandler;

QCoro::Task<> NotificationManager::init() {
    // Qt reads the zone database itself; a system zone it cannot name keeps UTC offsets working.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        qInfo() << "System time zone unknown; local times follow the default zone";
    co_return;
}

void NotificationManager::setRingingHandler(RingingHandler handler) {
    ringingScreenHandler = std::move(handler);
}

void NotificationManager::showRingingScreen(const QString& payload,
                                            const std::optional<QString>& ringtonePath) {
    if (ringingScreenHandler)
        ringingScreenHandler(payload, ringtonePath);
}

void NotificationManager::addInAppNotification(const QString&, const QString&, const QString&) {
    if (!rootContainer)
        return;
    // The notification centre is not part of the application yet: there is nowhere to add to.
}
