/*
 * Answers a screen reader's questions about a scroll area's children. The count, the child at an
 * index and the index of a child are each worked out from a list built afresh by shownParts(), so
 * they share its order and keep nothing between calls.
 */
#include "shared/widgets/scroll_area_control.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

ScrollAreaControl::ScrollAreaControl(QAbstractScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client) {
}

bool ScrollAreaControl::isValid() const {
    const auto* area = static_cast<const QAbstractScrollArea*>(widget());
    return QAccessibleWidget::isValid() && area && area->viewport();
}

int ScrollAreaControl::childCount() const {
    return int(shownParts().size());
}

QAccessibleInterface* ScrollAreaControl::child(int index) const {
    const QWidgetList parts = shownParts();
    // With the viewport and one bar shown, indexes 0 and 1 are valid and 2 gives null.
    return index >= 0 && index < parts.size() ? QAccessible::queryAccessibleInterface(parts.at(index))
                                              : nullptr;
}

int ScrollAreaControl::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    // A widget that is not among the shown parts, such as a hidden corner, gives -1 too.
    return int(shownParts().indexOf(static_cast<QWidget*>(child->object())));
}

QWidgetList ScrollAreaControl::shownParts() const {
    const auto* area = static_cast<const QAbstractScrollArea*>(widget());
    QWidgetList parts;
    if (!area)
        return parts;
    if (QWidget* viewport = area->viewport())
        parts << viewport;
    // A scroll bar is told as the frame the area keeps it in, where the area's extra widgets
    // beside it sit too.
    for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        if (bar && bar->isVisible() && bar->parentWidget())
            parts << bar->parentWidget();
    }
    if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
        parts << corner;
    return parts;
}
