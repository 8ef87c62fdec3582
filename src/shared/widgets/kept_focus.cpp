#include "shared/widgets/kept_focus.h"

#include <QApplication>
#include <QWidget>

KeptFocus::KeptFocus(const QWidget* area) {
    QWidget* focused = QApplication::focusWidget();
    if (!area || !focused || !area->isAncestorOf(focused))
        return;
    // The nearest named control holding the focus: a row is known by its name, a field inside
    // it by the row's.
    for (QWidget* w = focused; w && w != area; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            _name = w->objectName();
            break;
        }
    }
}

bool KeptFocus::restore(QWidget* area) const {
    if (_name.isEmpty() || !area)
        return false;
    for (QWidget* candidate : area->findChildren<QWidget*>(_name)) {
        if (!candidate->isVisibleTo(area) || !candidate->isEnabled())
            continue;
        QWidget* target = candidate->focusProxy() ? candidate->focusProxy() : candidate;
        if (target->focusPolicy() == Qt::NoFocus)
            continue;
        target->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}
