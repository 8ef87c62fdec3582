#include "core/router/ui/root_navigator.h"

#include "core/router/router_notifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QStackedWidget>

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

RootNavigator::RootNavigator(RouterNotifier* routers, Builders builders, QWidget* parent)
    : QWidget(parent)
    , m_routers(routers)
    , m_builders(std::move(builders))
    , m_stack(new QStackedLayout(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    navigatorKey().m_current = this;
    connect(m_routers, &HolderBase::changed, this, &RootNavigator::attachRouter);
    attachRouter();
}

RootNavigator::~RootNavigator() {
    if (navigatorKey().m_current == this)
        navigatorKey().m_current = nullptr;
}

RootNavigator* RootNavigator::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<RootNavigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    return nullptr;
}

QString RootNavigator::location() const {
    return m_router ? m_router->location() : QString();
}

void RootNavigator::go(const QString& location) {
    closePlainPages();
    if (m_router)
        m_router->go(location);
}

void RootNavigator::push(const QString& location) {
    closePlainPages();
    if (m_router)
        m_router->push(location);
}

void RootNavigator::closePlainPages() {
    if (m_plainPages.isEmpty())
        return;
    for (const PlainPage& plain : std::as_const(m_plainPages)) {
        if (plain.widget) {
            plain.widget->hide();
            plain.widget->deleteLater();
        }
    }
    m_plainPages.clear();
    syncPages();
}

QWidget* RootNavigator::routerTop() const {
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().widget.data();
}

bool RootNavigator::canPop() const {
    return !m_plainPages.isEmpty() || (m_router && m_router->canPop());
}

void RootNavigator::pop() {
    if (!m_plainPages.isEmpty()) {
        if (QWidget* page = m_plainPages.takeLast().widget) {
            page->hide();
            page->deleteLater();
        }
        syncPages();
        return;
    }
    if (m_router)
        m_router->pop();
}

void RootNavigator::pushPage(QWidget* page) {
    // Over a page of the shell the new page takes the shell's content area, so the title bar
    // (and the window's buttons and drag area) stays above it.
    bool overShell = false;
    if (m_shellStack) {
        if (m_plainPages.isEmpty())
            overShell = m_stack->currentWidget() == m_shell;
        else
            overShell = m_plainPages.constLast().widget &&
                        m_plainPages.constLast().widget->parentWidget() == m_shellStack;
    }
    if (overShell)
        m_shellStack->addWidget(page);
    else
        m_stack->addWidget(page);
    m_plainPages.append(PlainPage{page, routerTop()});
    syncPages();
}

bool RootNavigator::goBack() {
    QWidget* page = currentPage();
    if (page) {
        QWidget* innermost = nullptr;
        int innermostDepth = -1;
        for (QWidget* panel : page->findChildren<QWidget*>()) {
            if (!panel->property(kClosesOnEscapeProperty).toBool() || !panel->isVisible())
                continue;
            int depth = 0;
            for (QWidget* w = panel; w && w != page; w = w->parentWidget())
                ++depth;
            if (depth > innermostDepth) {
                innermost = panel;
                innermostDepth = depth;
            }
        }
        if (innermost) {
            innermost->hide();
            return true;
        }
        // A page with a back button of its own goes back the way that button does (editors ask
        // about unsaved changes there).
        const QList<QAbstractButton*> buttons = page->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            if (button->property(kBackActionProperty).toBool() && button->isVisible() &&
                button->isEnabled()) {
                button->click();
                return true;
            }
        }
    }
    if (!canPop())
        return false;
    pop();
    return true;
}

void RootNavigator::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && goBack()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RootNavigator::focusCurrentPage() {
    QWidget* page = currentPage();
    if (!page)
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == page || page->isAncestorOf(focused)))
        return;
    // The page holds the focus itself, so Escape reaches the navigator and Tab starts at the
    // page's first control.
    page->setFocus(Qt::OtherFocusReason);
}

QWidget* RootNavigator::currentPage() const {
    if (!m_plainPages.isEmpty() && m_plainPages.constLast().widget)
        return m_plainPages.constLast().widget;
    if (m_entries.isEmpty())
        return nullptr;
    return m_entries.constLast().widget;
}

void RootNavigator::attachRouter() {
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = m_routers->state();
    // A new router starts from its initial location: pages pushed without a path go, and its
    // shell has a navigator of its own.
    for (const PlainPage& page : std::as_const(m_plainPages)) {
        if (page.widget)
            page.widget->deleteLater();
    }
    m_plainPages.clear();
    dropShell();
    connect(m_router, &AppRouter::changed, this, &RootNavigator::syncPages);
    syncPages();
}

void RootNavigator::dropShell() {
    if (m_shell) {
        m_stack->removeWidget(m_shell);
        m_shell->deleteLater();
    }
    m_shell = nullptr;
    m_shellStack = nullptr;
}

void RootNavigator::syncPages() {
    const QList<RouterPage>& pages = m_router->pages();
    QList<Entry> entries;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const RouterPage& page = pages.at(i);
        const bool inShell = page.navigator() == RouteNavigator::Shell;
        if (i < m_entries.size() && m_entries.at(i).page == page && m_entries.at(i).widget) {
            QWidget* kept = m_entries.at(i).widget;
            const bool stillMounted =
                inShell ? kept->parentWidget() == m_shellStack : kept->parentWidget() == this;
            if (stillMounted) {
                entries.append(m_entries.at(i));
                continue;
            }
        }
        QWidget* widget = m_builders.page(page);
        if (inShell) {
            if (!m_shellStack) {
                m_shellStack = new QStackedWidget;
                m_shell = m_builders.shell(m_router, m_shellStack);
                m_stack->addWidget(m_shell);
            }
            m_shellStack->addWidget(widget);
        } else {
            m_stack->addWidget(widget);
        }
        entries.append(Entry{page, widget});
    }
    for (const Entry& old : std::as_const(m_entries)) {
        const bool kept = std::any_of(entries.cbegin(), entries.cend(),
                                      [&old](const Entry& e) { return e.widget == old.widget; });
        if (!kept && old.widget)
            old.widget->deleteLater();
    }
    m_entries = entries;

    // Pages opened over a router page that is no longer on top belong to a place the user has
    // left: they close, so the router's new page shows.
    QWidget* const routed = routerTop();
    if (!m_plainPages.isEmpty() && m_plainPages.constFirst().over != routed) {
        for (const PlainPage& plain : std::as_const(m_plainPages)) {
            if (plain.widget) {
                plain.widget->hide();
                plain.widget->deleteLater();
            }
        }
        m_plainPages.clear();
    }

    if (!m_plainPages.isEmpty() && m_plainPages.constLast().widget) {
        QWidget* top = m_plainPages.constLast().widget;
        if (m_shellStack && top->parentWidget() == m_shellStack) {
            m_shellStack->setCurrentWidget(top);
            m_stack->setCurrentWidget(m_shell);
        } else {
            m_stack->setCurrentWidget(top);
        }
    } else if (QWidget* top = m_entries.constLast().widget) {
        if (m_entries.constLast().page.navigator() == RouteNavigator::Shell) {
            m_shellStack->setCurrentWidget(top);
            m_stack->setCurrentWidget(m_shell);
        } else {
            m_stack->setCurrentWidget(top);
        }
    }
    focusCurrentPage();
    Q_EMIT pagesChanged();
}
