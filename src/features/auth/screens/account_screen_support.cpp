#include "features/auth/screens/account_screen_support.h"

#include "core/providers/title_bar_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/widgets/account_frame.h"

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

void afterFirstFrame(QWidget* screen, bool& done, std::function<void()> step) {
    if (done)
        return;
    done = true;
    QTimer::singleShot(0, screen, std::move(step));
}

void followState(QWidget* screen, const AccountView& view, AccountPrimaryButton* button, AccountFrame* frame,
                 bool& handedOver) {
    button->setLoading(view.status == AccountView::Status::loading);
    frame->showFailure(view);
    if (!handedOver && view.status == AccountView::Status::authenticated) {
        handedOver = true;
        leaveForWorkspaces(screen);
    }
}
} // namespace AccountScreens
