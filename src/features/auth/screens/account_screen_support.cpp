#include "features/auth/screens/account_screen_support.h"

#include "core/providers/title_bar_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/account_session.h"
#include "shared/widgets/plain_text_label.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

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

AccountScreen::AccountScreen(Registry& registry, const QString& objectName, const QString& title,
                             const QString& icon, const QString& iconStyle, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_session(registry.read(accountSessionProvider))
    , m_title(title) {
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new AccountFrame(registry, icon, iconStyle, this);
    column->addWidget(m_frame);
}

void AccountScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    QTimer::singleShot(0, this, [this] {
        AccountScreens::setTitle(m_registry, m_title);
        onFirstFrame();
    });
}

PlainTextLabel* AccountScreen::addSubtitle() {
    auto* subtitle = new PlainTextLabel;
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    m_frame->rows()->addWidget(subtitle);
    return subtitle;
}
