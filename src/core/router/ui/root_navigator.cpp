#include "core/router/ui/root_navigator.h"

#include "core/router/router_notifier.h"
#include "core/router/ui/leave_guard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>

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
    connect(_routers, &RouterNotifier::preparedChanged, this, &RootNavigator::buildPreparedPages);
    _focusWatch = connect(qApp, &QApplication::focusChanged, this, &RootNavigator::noteFocus);
    attachRouter();
}

RootNavigator::~RootNavigator() {
    // The widget it becomes while it is taken down still closes its window, which moves the
    // focus: what is noted then would be noted by a navigator that is gone.
    disconnect(_focusWatch);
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
    if (leave == Leave::Ask && !mayLeavePages())
        return;
    closePlainPages();
    if (_router)
        _router->go(location);
}

void RootNavigator::push(const QString& location) {
    closePlainPages();
    if (_router)
        _router->push(location);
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
    if (!_plainPages.isEmpty()) {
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

void RootNavigator::focusCurrentPage() {
    QWidget* page = currentPage();
    if (!page)
        return;
    QWidget* focused = focusIn(page);
    const bool inside = focused && (focused == page || page->isAncestorOf(focused));
    if (inside && !holdsFocusForPage(page, focused))
        return;
    // The page holds the focus itself for now, so Escape reaches the navigator.
    if (!inside)
        page->setFocus(Qt::OtherFocusReason);
    // Once the page has settled (an editor picks its first field, a list shows its rows, a page
    // slides in), a page still holding the focus itself hands it to a control a screen reader can
    // name and the ring can show: the one the user was on when they left the page, else the page's
    // first control. A page still building its controls is asked again for a short while.
    handFocusOn(page, 0);
}

void RootNavigator::handFocusOn(QWidget* shown, int attempt) {
    QTimer::singleShot(attempt == 0 ? 0 : 50, this, [this, page = QPointer<QWidget>(shown), attempt] {
        if (!page || currentPage() != page || !holdsFocusForPage(page, focusIn(page)))
            return;
        QWidget* target = rememberedControl(page);
        if (!target)
            target = firstControlOf(page);
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        else if (attempt < 40)
            handFocusOn(page, attempt + 1);
    });
}

QWidget* RootNavigator::focusIn(const QWidget* page) {
    // While a dialog is open (or the window is not active) the window keeps the control that
    // gets the focus back.
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == page->window() ? focused : page->window()->focusWidget();
}

bool RootNavigator::holdsFocusForPage(const QWidget* page, const QWidget* focused) {
    // The page itself, or its scrolling area (where the toolkit puts the focus of a page it shows
    // instead of one it hides): frames around the controls, not controls.
    return focused && (focused == page || (page->isAncestorOf(focused) && isFrame(focused)));
}

bool RootNavigator::isFrame(const QWidget* widget) {
    // A list of entries scrolls too, but its entries are what the keys move among: it is a control.
    return qobject_cast<const QAbstractScrollArea*>(widget) &&
           !qobject_cast<const QAbstractItemView*>(widget);
}

QWidget* RootNavigator::firstControlOf(QWidget* page) {
    // The control Tab would reach first from the page; a scrolling area that Tab stops on is a
    // frame around controls, not one of them.
    int steps = 0;
    for (QWidget* w = page->nextInFocusChain(); w && w != page && steps < 2000;
         w = w->nextInFocusChain(), ++steps) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && !isFrame(w))
            return w;
    }
    return nullptr;
}

QWidget* RootNavigator::rememberedControl(QWidget* page) const {
    const auto usable = [page](QWidget* w) {
        return w && page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
               (w->focusPolicy() & Qt::TabFocus) && !holdsFocusForPage(page, w);
    };
    const Remembered remembered = _lastFocusWithin.value(page);
    if (usable(remembered.widget))
        return remembered.widget;
    // A page that built its rows again (a settings list after a change of theme) has the control
    // under the same name.
    if (remembered.name.isEmpty())
        return nullptr;
    for (QWidget* w : page->findChildren<QWidget*>(remembered.name)) {
        if (usable(w))
            return w;
    }
    return nullptr;
}

void RootNavigator::noteFocus(QWidget* before, QWidget* now) {
    QWidget* page = currentPage();
    if (!now || !page || !page->isAncestorOf(now))
        return;
    if (holdsFocusForPage(page, now)) {
        // The focus fell onto the page's scrolling frame without coming from a control of the
        // page (the one it was on was rebuilt or went away): it goes on to a control. Tabbing onto
        // the frame from a control leaves it there.
        if (!before || !page->isAncestorOf(before))
            handFocusOn(page, 0);
        return;
    }
    for (auto it = _lastFocusWithin.begin(); it != _lastFocusWithin.end();) {
        if (it.value().widget.isNull() && it.value().name.isEmpty())
            it = _lastFocusWithin.erase(it);
        else
            ++it;
    }
    _lastFocusWithin.insert(page, {now, now->objectName()});
}

bool RootNavigator::mayLeavePages() {
    QList<QPointer<QWidget>> shown;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->isVisible() && dynamic_cast<LeaveGuard*>(widget))
            shown << widget;
    }
    // Each question is modal: a page may go away while another is asked.
    for (const QPointer<QWidget>& widget : shown) {
        if (widget && !dynamic_cast<LeaveGuard*>(widget.data())->mayLeave())
            return false;
    }
    return true;
}

QWidget* RootNavigator::currentPage() const {
    if (!_plainPages.isEmpty() && _plainPages.constLast().widget)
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
    if (_prepared.router && _prepared.router == _router) {
        // Its pages are built: they take the place of the old router's, which go.
        for (const Entry& old : std::as_const(_entries)) {
            if (old.widget)
                old.widget->deleteLater();
        }
        _entries = _prepared.entries;
        _shell = _prepared.shell;
        _shellStack = _prepared.shellStack;
        _prepared = Mount();
    }
    connect(_router, &AppRouter::changed, this, &RootNavigator::syncPages);
    syncPages();
}

void RootNavigator::buildPreparedPages() {
    dropPreparedPages();
    AppRouter* router = _routers->prepared();
    if (!router)
        return;
    _prepared.router = router;
    for (const RouterPage& page : router->pages()) {
        QWidget* widget = buildPage(page, router, _prepared.shell, _prepared.shellStack);
        _prepared.entries.append(Entry{page, widget});
    }
}

void RootNavigator::dropPreparedPages() {
    for (const Entry& entry : std::as_const(_prepared.entries)) {
        if (entry.widget)
            entry.widget->deleteLater();
    }
    if (_prepared.shell) {
        _stack->removeWidget(_prepared.shell);
        _prepared.shell->deleteLater();
    }
    _prepared = Mount();
}

QWidget* RootNavigator::buildPage(const RouterPage& page, AppRouter* router, QPointer<QWidget>& shell,
                                  QPointer<QStackedWidget>& shellStack) {
    QWidget* widget = _builders.page(page);
    if (page.navigator() == RouteNavigator::Shell) {
        if (!shellStack) {
            shellStack = new QStackedWidget;
            shell = _builders.shell(router, shellStack);
            _stack->addWidget(shell);
        }
        shellStack->addWidget(widget);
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
        QWidget* widget = buildPage(page, _router, _shell, _shellStack);
        entries.append(Entry{page, widget});
    }
    for (const Entry& old : std::as_const(_entries)) {
        const bool kept = std::any_of(entries.cbegin(), entries.cend(),
                                      [&old](const Entry& e) { return e.widget == old.widget; });
        if (!kept && old.widget)
            old.widget->deleteLater();
    }
    _entries = entries;

    // Pages opened over a router page that is no longer on top belong to a place the user has
    // left: they close, so the router's new page shows.
    QWidget* const routed = routerTop();
    if (!_plainPages.isEmpty() && _plainPages.constFirst().over != routed) {
        for (const PlainPage& plain : std::as_const(_plainPages)) {
            if (plain.widget) {
                plain.widget->hide();
                plain.widget->deleteLater();
            }
        }
        _plainPages.clear();
    }

    if (!_plainPages.isEmpty() && _plainPages.constLast().widget) {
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
    focusCurrentPage();
    Q_EMIT pagesChanged();
}
