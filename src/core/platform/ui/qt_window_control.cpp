/*
 * Forwards commands and queries to the top-level window, looked up afresh through window() on each
 * call, so a widget moved into another window drives the new one. Once the widget is gone,
 * commands do nothing and queries answer false.
 */
#include "core/platform/ui/qt_window_control.h"

#include <QWindow>

QtWindowControl::QtWindowControl(QWidget* anyWidgetOfTheWindow)
    : _widget(anyWidgetOfTheWindow) {
}

QWidget* QtWindowControl::window() const {
    return _widget ? _widget->window() : nullptr;
}

void QtWindowControl::minimize() {
    if (QWidget* w = window())
        w->showMinimized();
}

void QtWindowControl::maximize() {
    if (QWidget* w = window())
        w->showMaximized();
}

void QtWindowControl::restore() {
    if (QWidget* w = window())
        w->showNormal();
}

bool QtWindowControl::isMaximized() const {
    const QWidget* w = window();
    return w && w->isMaximized();
}

bool QtWindowControl::isFullScreen() const {
    const QWidget* w = window();
    return w && w->isFullScreen();
}

void QtWindowControl::close() {
    if (QWidget* w = window())
        w->close();
}

void QtWindowControl::startDragging() {
    // A window has no native handle until it is created; a drag before that is ignored.
    if (QWidget* w = window(); w && w->windowHandle())
        w->windowHandle()->startSystemMove();
}

void QtWindowControl::startResizing(Qt::Edges edges) {
    if (QWidget* w = window(); w && w->windowHandle())
        w->windowHandle()->startSystemResize(edges);
}
