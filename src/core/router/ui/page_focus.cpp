#include "core/router/ui/page_focus.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTimer>
#include <QWidget>

PageFocus::PageFocus(std::function<QWidget*()> currentPage)
    : _currentPage(std::move(currentPage)) {
    _focusWatch = connect(qApp, &QApplication::focusChanged, this, &PageFocus::noteFocus);
}

PageFocus::~PageFocus() {
    disconnect(_focusWatch);
}

void PageFocus::focusCurrentPage() {
    QWidget* page = _currentPage();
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

void PageFocus::handFocusOn(QWidget* shown, int attempt) {
    QTimer::singleShot(attempt == 0 ? 0 : 50, this, [this, page = QPointer<QWidget>(shown), attempt] {
        if (!page || _currentPage() != page || !holdsFocusForPage(page, focusIn(page)))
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

QWidget* PageFocus::focusIn(const QWidget* page) {
    // While a dialog is open (or the window is not active) the window keeps the control that
    // gets the focus back.
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == page->window() ? focused : page->window()->focusWidget();
}

bool PageFocus::holdsFocusForPage(const QWidget* page, const QWidget* focused) {
    // The page itself, or its scrolling area (where the toolkit puts the focus of a page it shows
    // instead of one it hides): frames around the controls, not controls.
    return focused && (focused == page || (page->isAncestorOf(focused) && isFrame(focused)));
}

bool PageFocus::isFrame(const QWidget* widget) {
    // A list of entries scrolls too, but its entries are what the keys move among: it is a control.
    return qobject_cast<const QAbstractScrollArea*>(widget) &&
           !qobject_cast<const QAbstractItemView*>(widget);
}

QWidget* PageFocus::firstControlOf(QWidget* page) {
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

QWidget* PageFocus::rememberedControl(QWidget* page) const {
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

void PageFocus::noteFocus(QWidget* before, QWidget* now) {
    QWidget* page = _currentPage();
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
