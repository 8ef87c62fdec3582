#include "core/router/ui/root_navigator.h"

#include "core/router/router_notifier.h"
#include "core/router/ui/leave_guard.h"
#include "core/router/ui/page_focus.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QStackedWidget>

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

RootNavigator::RootNavigator(RouterNotifier* routers, Builders builders, QWidget* parent)
    : QWidget(parent)
    , _routers(routers)
    , _builders(std::move(builders))
    , _stack(new QStackedLayout(this)) {
    _stack->setContentsMargins(0, 0, 0, 0);
    navigatorKey()._current = this;
    connect(_routers, &HolderBase::changed, this, &RootNavigator::attachRouter);
    _focus = std::make_unique<PageFocus>([this] { return currentPage(); });
    attachRouter();
}

RootNavigator::~RootNavigator() {
    // The widget it becomes while it is taken down still closes its window, which moves the
    // focus: what is noted then would be noted by a navigator that is gone.
    _focus.reset();
    if (navigatorKey()._current == this)
        navigatorKey()._current = nullptr;
}

RootNavigator* RootNavigator::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<RootNavigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    return nullptr;
}

QString RootNavigator::location() const {
    return _router ? _router->location() : QString();
}

void RootNavigator::go(const QString& location, Leave leave) {
    if (leave == Leave::Ask) {
        leavePagesThen(this, [this, location] { go(location, Leave::Now); });
        return;
    }
    closePlainPages();
    if (_router)
        _router->go(location);
}

void RootNavigator::push(const QString& location) {
    closePlainPages();
    if (_router)
        _router->push(location);
}

void RootNavigator::pushOver(const QString& location) {
    if (!_router)
        return;
    _pushingOver = true;
    _router->push(location);
    _pushingOver = false;
}

bool RootNavigator::plainPagesStayIn(const QList<Entry>& entries) const {
    if (_plainPages.isEmpty())
        return false;
    const QWidget* over = _plainPages.constFirst().over;
    qsizetype at = entries.size() - 1;
    while (at >= 0 && entries.at(at).widget != over) {
        if (!_overPages.contains(entries.at(at).widget))
            return false;
        --at;
    }
    return at >= 0;
}

bool RootNavigator::plainPagesCovered() const {
    return !_plainPages.isEmpty() && routerTop() != _plainPages.constFirst().over;
}

void RootNavigator::closePlainPages() {
    if (_plainPages.isEmpty())
        return;
    for (const PlainPage& plain : std::as_const(_plainPages)) {
        if (plain.widget) {
            plain.widget->hide();
            plain.widget->deleteLater();
        }
    }
    _plainPages.clear();
    syncPages();
}

QWidget* RootNavigator::routerTop() const {
    return _entries.isEmpty() ? nullptr : _entries.constLast().widget.data();
}

bool RootNavigator::canPop() const {
    return !_plainPages.isEmpty() || (_router && _router->canPop());
}

void RootNavigator::pop() {
    if (!_plainPages.isEmpty() && !plainPagesCovered()) {
        if (QWidget* page = _plainPages.takeLast().widget) {
            page->hide();
            page->deleteLater();
        }
        syncPages();
        return;
    }
    if (_router)
        _router->pop();
}

void RootNavigator::pushPage(QWidget* page) {
    // Plain pages lie over one router page at a time: those under a page that came over them
    // give way to the new one (an editor among them keeps what was typed as a draft).
    if (plainPagesCovered())
        closePlainPages();
    // Over a page of the shell the new page takes the shell's content area, so the title bar
    // (and the window's buttons and drag area) stays above it.
    bool overShell = false;
    if (_shellStack) {
        if (_plainPages.isEmpty())
            overShell = _stack->currentWidget() == _shell;
        else
            overShell = _plainPages.constLast().widget &&
                        _plainPages.constLast().widget->parentWidget() == _shellStack;
    }
    if (overShell)
        _shellStack->addWidget(page);
    else
        _stack->addWidget(page);
    _plainPages.append(PlainPage{page, routerTop()});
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

QCoro::Task<bool> RootNavigator::mayLeavePages() {
    QList<QPointer<QWidget>> shown;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->isVisible() && dynamic_cast<LeaveGuard*>(widget))
            shown << widget;
    }
    // Nothing of the navigator is read past the first question: it may be gone by the answer.
    for (const QPointer<QWidget>& widget : std::as_const(shown)) {
        if (!widget)
            co_return false;
        const bool agreed = co_await dynamic_cast<LeaveGuard*>(widget.data())->mayLeave();
        if (!agreed || !widget)
            co_return false;
    }
    co_return true;
}

void RootNavigator::leavePagesThen(QObject* context, std::function<void()> leave) {
    QCoro::connect(mayLeavePages(), context, [leave = std::move(leave)](bool agreed) {
        if (agreed)
            leave();
    });
}

void RootNavigator::leaveUnasked() {
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (auto* guard = dynamic_cast<LeaveGuard*>(widget))
            guard->leaveUnasked();
    }
}

QWidget* RootNavigator::currentPage() const {
    if (!_plainPages.isEmpty() && !plainPagesCovered() && _plainPages.constLast().widget)
        return _plainPages.constLast().widget;
    if (_entries.isEmpty())
        return nullptr;
    return _entries.constLast().widget;
}

void RootNavigator::attachRouter() {
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _router = _routers->state();
    // A new router starts from its initial location: pages pushed without a path go, and its
    // shell has a navigator of its own.
    for (const PlainPage& page : std::as_const(_plainPages)) {
        if (page.widget)
            page.widget->deleteLater();
    }
    _plainPages.clear();
    dropShell();
    connect(_router, &AppRouter::changed, this, &RootNavigator::syncPages);
    syncPages();
}

QWidget* RootNavigator::buildPage(const RouterPage& page) {
    QWidget* widget = _builders.page(page);
    if (page.navigator() == RouteNavigator::Shell) {
        if (!_shellStack) {
            _shellStack = new QStackedWidget;
            _shell = _builders.shell(_router, _shellStack);
            _stack->addWidget(_shell);
        }
        _shellStack->addWidget(widget);
    } else {
        _stack->addWidget(widget);
    }
    return widget;
}

void RootNavigator::dropShell() {
    if (_shell) {
        _stack->removeWidget(_shell);
        _shell->deleteLater();
    }
    _shell = nullptr;
    _shellStack = nullptr;
}

void RootNavigator::syncPages() {
    const QList<RouterPage>& pages = _router->pages();
    QList<Entry> entries;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const RouterPage& page = pages.at(i);
        const bool inShell = page.navigator() == RouteNavigator::Shell;
        if (i < _entries.size() && _entries.at(i).page == page && _entries.at(i).widget) {
            QWidget* kept = _entries.at(i).widget;
            const bool stillMounted =
                inShell ? kept->parentWidget() == _shellStack : kept->parentWidget() == this;
            if (stillMounted) {
                entries.append(_entries.at(i));
                continue;
            }
        }
        QWidget* widget = buildPage(page);
        entries.append(Entry{page, widget});
        if (_pushingOver && i == pages.size() - 1)
            _overPages.append(widget);
    }
    for (const Entry& old : std::as_const(_entries)) {
        const bool kept = std::any_of(entries.cbegin(), entries.cend(),
                                      [&old](const Entry& e) { return e.widget == old.widget; });
        if (!kept && old.widget)
            old.widget->deleteLater();
    }
    _entries = entries;
    _overPages.removeIf([this](const QPointer<QWidget>& page) {
        return !page || std::none_of(_entries.cbegin(), _entries.cend(),
                                     [&page](const Entry& e) { return e.widget == page; });
    });

    // Pages opened over a router page that is no longer on top belong to a place the user has
    // left: they close, so the router's new page shows. Under a page that came over them by
    // itself (pushOver) they stay.
    if (!_plainPages.isEmpty() && !plainPagesStayIn(_entries)) {
        for (const PlainPage& plain : std::as_const(_plainPages)) {
            if (plain.widget) {
                plain.widget->hide();
                plain.widget->deleteLater();
            }
        }
        _plainPages.clear();
    }

    if (!_plainPages.isEmpty() && !plainPagesCovered() && _plainPages.constLast().widget) {
        QWidget* top = _plainPages.constLast().widget;
        if (_shellStack && top->parentWidget() == _shellStack) {
            _shellStack->setCurrentWidget(top);
            _stack->setCurrentWidget(_shell);
        } else {
            _stack->setCurrentWidget(top);
        }
    } else if (QWidget* top = _entries.constLast().widget) {
        if (_entries.constLast().page.navigator() == RouteNavigator::Shell) {
            _shellStack->setCurrentWidget(top);
            _stack->setCurrentWidget(_shell);
        } else {
            _stack->setCurrentWidget(top);
        }
    }
    _focus->focusCurrentPage();
    Q_EMIT pagesChanged();
}
