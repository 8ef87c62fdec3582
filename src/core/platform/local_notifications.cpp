/*
 * Each task finishes at once, and show() reports that no service took the notice.
 */
#include "core/platform/local_notifications.h"

QCoro::Task<> DesktopLocalNotifications::initialize() {
    co_return;
}

QCoro::Task<> DesktopLocalNotifications::cancel(int) {
    co_return;
}

QCoro::Task<bool> DesktopLocalNotifications::show(Notice) {
    co_return false;
}
