#include "app/ringing_handler.h"

#include "core/managers/notification_manager.h"
#include "core/platform/local_notifications_dbus.h"
#include "core/router/redirects.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "features/notifications/models/notification_rules.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <qcorosignal.h>

bool showRingingPage(const QString& payload, const std::optional<QString>& ringtonePath) {
    RootNavigator* navigator = navigatorKey().currentNavigator();
    // Signed out, the page would give way to the sign-in page.
    if (!navigator || !navigator->router() || !navigator->router()->signedIn())
        return false;
    // The navigator as context: the call is dropped if it goes away before the next frame.
    // Over whatever is shown, which stays under it as it was: an editor keeps what was typed.
    QTimer::singleShot(0, navigator, [navigator, location = ringingLocation(payload, ringtonePath)] {
        navigator->pushOver(location);
    });
    return true;
}

QCoro::Task<> sessionSettled(Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    if (auth->restoring())
        co_await qCoro(auth, &AuthNotifier::restoreEnded);
}

void raiseForAttention(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    // Window managers that refuse to hand over the focus still flag the window.
    QApplication::alert(window, 0);
}

void openNoticeTarget(Registry& registry, const QVariantMap& actionData) {
    const std::optional<QString> route =
        NotificationRules::routeFor(actionData, registry.read(workspaceListProvider)->state());
    RootNavigator* navigator = navigatorKey().currentNavigator();
    // The notice's page comes over what the user was doing, which shows again when it is closed.
    if (route && navigator)
        navigator->pushOver(*route);
}

void installDesktopAlerts(QWidget* window, Registry* registry, QObject* owner) {
    QPointer<QWidget> target(window);
    NotificationManager* manager = registry->read(notificationManagerProvider);
    manager->setAttentionHandler([target] { raiseForAttention(target); });
    if (FreedesktopNotifications* notifications = FreedesktopNotifications::forSessionBus(owner)) {
        manager->setLocalNotifications(notifications);
        QObject::connect(notifications, &LocalNotifications::activated, owner,
                         [target, registry](const QString&, const QVariantMap& actionData) {
                             raiseForAttention(target);
                             openNoticeTarget(*registry, actionData);
                         });
    }
}
