#include "shared/widgets/tab_chain.h"

#include <QWidget>

void chainTabOrder(QWidget* anchor, const QList<QWidget*>& widgets) {
    QWidget* previous = anchor;
    const auto follow = [&previous](QWidget* widget) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            return;
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        follow(widget);
        // The toolkit moves the widget alone: the controls inside it follow it, in the order
        // they were made.
        for (QWidget* control : widget->findChildren<QWidget*>())
            follow(control);
    }
}
