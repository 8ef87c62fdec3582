/*
 * Filters the Show events of the whole application, picks out the menus a control opened, and
 * moves each one that sticks out of its bounds by the offset keptInside works out.
 */
#include "shared/widgets/menu_placement.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScreen>

void MenuPlacement::install() {
    if (!qApp || qApp->findChild<MenuPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new MenuPlacement(qApp);
}

MenuPlacement::MenuPlacement(QObject* parent)
    : QObject(parent) {
    qApp->installEventFilter(this);
}

QRect MenuPlacement::keptInside(const QRect& menu, const QRect& bounds) {
    QRect placed = menu;
    // Right and bottom go first so that left and top win for a menu larger than the bounds: 300
    // wide in bounds from 0 to 199, it moves to left -100, then back to 0.
    if (placed.right() > bounds.right())
        placed.moveRight(bounds.right());
    if (placed.bottom() > bounds.bottom())
        placed.moveBottom(bounds.bottom());
    if (placed.left() < bounds.left())
        placed.moveLeft(bounds.left());
    if (placed.top() < bounds.top())
        placed.moveTop(bounds.top());
    return placed;
}

bool MenuPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show)
        return QObject::eventFilter(watched, event);
    auto* menu = qobject_cast<QMenu*>(watched);
    QWidget* opener = menu ? menu->parentWidget() : nullptr;
    // A menu that is not a window sits inside another widget's layout, and without a parent there
    // is no window to keep to.
    if (!menu || !menu->isWindow() || !opener || qobject_cast<QMenu*>(opener))
        return QObject::eventFilter(watched, event);
    QWidget* window = opener->window();
    QRect bounds = window->frameGeometry();
    if (QScreen* screen = window->screen())
        bounds &= screen->availableGeometry();
    // A window too small for the menu: the screen holds it.
    if (bounds.width() < menu->width() || bounds.height() < menu->height())
        bounds = window->screen() ? window->screen()->availableGeometry() : bounds;
    const QRect placed = keptInside(menu->geometry(), bounds);
    if (placed != menu->geometry())
        menu->move(placed.topLeft());
    return QObject::eventFilter(watched, event);
}
