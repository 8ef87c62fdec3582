#include "core/router/ui/page_focus.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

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
    // Among controls of one name (the chips of a row), the one in the same place; when the row
    // is shorter now, the last.
    QList<QWidget*> namesakes = shownNamesakes(page, remembered.name);
    namesakes.removeIf([&usable](QWidget* w) { return !usable(w); });
    if (namesakes.isEmpty())
        return nullptr;
    return namesakes.at(std::min<qsizetype>(remembered.place, namesakes.size() - 1));
}

void PageFocus::noteFocus(QWidget* before, QWidget* now) {
    QWidget* page = _currentPage();
    if (!page)
        return;
    if (!now) {
        // The control of the page that had the focus went away with the window still active (it
        // was built again, or removed): nothing has the focus, and the next Tab would start from
        // the window's first control. Its successor takes the focus instead.
        if (before && page->isAncestorOf(before) && page->window()->isActiveWindow())
            handLostFocusOn(page, successorsOf(page, before));
        return;
    }
    if (!page->isAncestorOf(now))
        return;
    if (holdsFocusForPage(page, now)) {
        // The focus fell onto the page's scrolling frame from nowhere, or back from another
        // window (the control it was on was rebuilt or went away meanwhile): it goes on to a
        // control. The user's own move onto the frame, by Tab from a control of the page or of
        // the window around it (the rails, the title bar), leaves it there, so the next Tab goes
        // on through the page in its order.
        if (!before || before->window() != page->window())
            handFocusOn(page, 0);
        return;
    }
    for (auto it = _lastFocusWithin.begin(); it != _lastFocusWithin.end();) {
        if (it.value().widget.isNull() && it.value().name.isEmpty())
            it = _lastFocusWithin.erase(it);
        else
            ++it;
    }
    _lastFocusWithin.insert(page, {now, now->objectName(), shownNamesake(page, now)});
}

QList<QWidget*> PageFocus::shownNamesakes(const QWidget* page, const QString& name) {
    QList<QWidget*> shown;
    for (QWidget* w : page->findChildren<QWidget*>(name)) {
        if (w->isVisible())
            shown << w;
    }
    // In the order they show in, row by row: a control made again is made after the others.
    std::stable_sort(shown.begin(), shown.end(), [page](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapTo(page, QPoint());
        const QPoint pb = b->mapTo(page, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return shown;
}

int PageFocus::shownNamesake(const QWidget* page, QWidget* control) {
    if (control->objectName().isEmpty())
        return 0;
    return int(std::max<qsizetype>(0, shownNamesakes(page, control->objectName()).indexOf(control)));
}

QList<QPointer<QWidget>> PageFocus::successorsOf(const QWidget* page, QWidget* gone) {
    // The controls after it in the Tab order, as they stand while it goes (those that go with it
    // are dropped later).
    QList<QPointer<QWidget>> after;
    int steps = 0;
    for (QWidget* w = gone->nextInFocusChain(); w && w != gone && steps < 2000 && after.size() < 64;
         w = w->nextInFocusChain(), ++steps) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            after << w;
    }
    return after;
}

void PageFocus::handLostFocusOn(QWidget* shown, const QList<QPointer<QWidget>>& successors) {
    QTimer::singleShot(0, this, [this, page = QPointer<QWidget>(shown), successors] {
        // Unless something took the focus meanwhile (the screen gave it to the new control).
        if (!page || _currentPage() != page || QApplication::focusWidget() ||
            !page->window()->isActiveWindow())
            return;
        // The control made again in its place (the one of its name there), else the control
        // that came after it, else the page's first.
        QWidget* target = rememberedControl(page);
        for (qsizetype i = 0; !target && i < successors.size(); ++i) {
            QWidget* w = successors.at(i);
            if (w && w->isVisible() && w->isEnabled() && !holdsFocusForPage(page, w))
                target = w;
        }
        if (!target)
            target = firstControlOf(page);
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    });
}
