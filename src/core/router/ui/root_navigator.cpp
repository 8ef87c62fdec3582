#include "core/router/ui/root_navigator.h"

#include "core/router/router_notifier.h"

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
    if (m_router)
        m_router->go(location);
}

void RootNavigator::push(const QString& location) {
    if (m_router)
        m_router->push(location);
}

bool RootNavigator::canPop() const {
    return !m_plainPages.isEmpty() || (m_router && m_router->canPop());
}

void RootNavigator::pop() {
    if (!m_plainPages.isEmpty()) {
        if (QWidget* page = m_plainPages.takeLast())
            page->deleteLater();
        syncPages();
        return;
    }
    if (m_router)
        m_router->pop();
}

void RootNavigator::pushPage(QWidget* page) {
    m_stack->addWidget(page);
    m_plainPages.append(page);
    syncPages();
}

QWidget* RootNavigator::currentPage() const {
    if (!m_plainPages.isEmpty() && m_plainPages.constLast())
        return m_plainPages.constLast();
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
    for (const QPointer<QWidget>& page : std::as_const(m_plainPages)) {
        if (page)
            page->deleteLater();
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

    if (!m_plainPages.isEmpty() && m_plainPages.constLast()) {
        m_stack->setCurrentWidget(m_plainPages.constLast());
    } else if (QWidget* top = m_entries.constLast().widget) {
        if (m_entries.constLast().page.navigator() == RouteNavigator::Shell) {
            m_shellStack->setCurrentWidget(top);
            m_stack->setCurrentWidget(m_shell);
        } else {
            m_stack->setCurrentWidget(top);
        }
    }
    Q_EMIT pagesChanged();
}
