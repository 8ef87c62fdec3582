#include "features/auth/screens/account_pages.h"

#include "core/utils/delay_scale.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/login_screen.h"

#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>

namespace {
constexpr double kLongestRestoreWaitSeconds = 3;
} // namespace

AccountPages::AccountPages(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("accountPages"));
    AccountSession* session = registry.read(accountSessionProvider);
    if (!session->restoring()) {
        push(new LoginScreen(registry));
        return;
    }
    // A user whose saved sign-in comes back never sees this page, and building the sign-in
    // screen is a good part of the start: meanwhile the window shows its plain background. A
    // restore that waits long on the server shows the page anyway, so the window is never
    // without its title bar for long.
    connect(session, &AccountSession::restoreEnded, this, &AccountPages::showSignInWhenNeeded);
    QTimer::singleShot(DelayScale::seconds(kLongestRestoreWaitSeconds), this,
                       &AccountPages::showSignInWhenNeeded);
}

void AccountPages::showSignInWhenNeeded() {
    if (!_pages.isEmpty())
        return;
    // Signed in again: the router replaces this page.
    if (_registry.read(accountSessionProvider)->view().status == AccountView::Status::authenticated)
        return;
    push(new LoginScreen(_registry));
}

AccountPages* AccountPages::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<AccountPages*>(w))
            return pages;
    }
    return nullptr;
}

QWidget* AccountPages::current() const {
    return _pages.isEmpty() ? nullptr : _pages.constLast().data();
}

void AccountPages::replace(QWidget* page, QWidget* next) {
    const int index = int(_pages.indexOf(page));
    if (index < 0) {
        push(next);
        return;
    }
    _pages[index] = next;
    _stack->insertWidget(_stack->indexOf(page), next);
    _stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    _stack->setCurrentWidget(current());
    if (next == current())
        next->setFocus();
}

void AccountPages::push(QWidget* next) {
    _pages.append(next);
    _stack->addWidget(next);
    _stack->setCurrentWidget(next);
}

void AccountPages::pop() {
    if (!canPop())
        return;
    QPointer<QWidget> top = _pages.takeLast();
    if (top) {
        _stack->removeWidget(top);
        top->hide();
        top->deleteLater();
    }
    _stack->setCurrentWidget(current());
}

void AccountPages::keyPressEvent(QKeyEvent* event) {
    // The platform's back navigation of a page pushed above the sign-in screen.
    if (event->key() == Qt::Key_Escape && canPop()) {
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}
