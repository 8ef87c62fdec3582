#include "shared/widgets/tab_chain.h"

#include <QSet>
#include <QWidget>

void chainTabOrder(QWidget* anchor, const QList<QWidget*>& widgets) {
    QWidget* previous = anchor;
    QSet<QWidget*> proxies;
    const auto follow = [&previous, &proxies](QWidget* widget) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || proxies.contains(widget))
            return;
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        // A frame that hands its focus to a control inside it stays where it was made, and Tab
        // reaching it there goes to that control: the control stays beside it.
        const QList<QWidget*> controls = widget->findChildren<QWidget*>();
        for (QWidget* control : QList<QWidget*>{widget} + controls) {
            if (QWidget* proxy = control->focusProxy(); proxy && control->isAncestorOf(proxy))
                proxies.insert(proxy);
        }
        for (QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
            if (outer->focusProxy() == widget)
                proxies.insert(widget);
        }
        follow(widget);
        // The toolkit moves the widget alone: the controls inside it follow it, in the order
        // they were made.
        for (QWidget* control : controls)
            follow(control);
    }
}
