#include "features/auth/screens/account_screen_support.h"

#include "core/providers/title_bar_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "features/auth/screens/account_pages.h"

#include <QPointer>
#include <QTimer>

namespace AccountScreens {
void setTitle(Registry& registry, const QString& title) {
    registry.read(titleBarProvider)->set(title);
}

void leaveForWorkspaces(QWidget* screen) {
    QTimer::singleShot(0, screen, [guard = QPointer<QWidget>(screen)] {
        RootNavigator* navigator = guard ? RootNavigator::of(guard) : nullptr;
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->go(RoutePaths::workspaces);
    });
}

void replaceWith(QWidget* screen, QWidget* next) {
    if (AccountPages* pages = AccountPages::of(screen)) {
        pages->replace(screen, next);
        return;
    }
    // A screen shown on its own: the next page goes over it as a plain page.
    if (RootNavigator* navigator = RootNavigator::of(screen)) {
        navigator->pushPage(next);
        return;
    }
    delete next;
}
} // namespace AccountScreens
