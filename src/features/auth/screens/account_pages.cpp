#include "features/auth/screens/account_pages.h"

#include "features/auth/screens/login_screen.h"

#include <QKeyEvent>
#include <QStackedLayout>

AccountPages::AccountPages(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("accountPages"));
    push(new LoginScreen(registry));
}

AccountPages* AccountPages::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* pages = qobject_cast<AccountPages*>(w))
            return pages;
    }
    return nullptr;
}

QWidget* AccountPages::current() const {
    return m_pages.isEmpty() ? nullptr : m_pages.constLast().data();
}

void AccountPages::replace(QWidget* page, QWidget* next) {
    const int index = int(m_pages.indexOf(page));
    if (index < 0) {
        push(next);
        return;
    }
    m_pages[index] = next;
    m_stack->insertWidget(m_stack->indexOf(page), next);
    m_stack->removeWidget(page);
    page->hide();
    page->deleteLater();
    m_stack->setCurrentWidget(current());
    if (next == current())
        next->setFocus();
}

void AccountPages::push(QWidget* next) {
    m_pages.append(next);
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
}

void AccountPages::pop() {
    if (!canPop())
        return;
    QPointer<QWidget> top = m_pages.takeLast();
    if (top) {
        m_stack->removeWidget(top);
        top->hide();
        top->deleteLater();
    }
    m_stack->setCurrentWidget(current());
}

void AccountPages::keyPressEvent(QKeyEvent* event) {
    // The platform's back navigation of a page pushed above the sign-in screen.
    if (event->key() == Qt::Key_Escape && canPop()) {
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}
