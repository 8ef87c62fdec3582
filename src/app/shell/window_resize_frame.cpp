/*
 * Turns mouse events on the window's native handle into resize cursors and resize requests. A move
 * with no button held works out which edges lie under the pointer and sets the cursor; a left
 * press over an edge starts the resize and goes no further. The application-wide cursor is a
 * stack, so the code keeps at most one entry of its own on it and takes that entry off on leaving
 * the window or at destruction.
 */
#include "app/shell/window_resize_frame.h"

#include "core/utils/window_edges.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowResizeFrame::WindowResizeFrame(QWidget* window, std::shared_ptr<WindowControl> control, QObject* parent)
    : QObject(parent)
    , _window(window)
    , _control(std::move(control)) {
    if (_window && _window->windowHandle())
        _window->windowHandle()->installEventFilter(this);
}

WindowResizeFrame::~WindowResizeFrame() {
    showCursorFor({});
}

void WindowResizeFrame::showCursorFor(Qt::Edges edges) {
    if (edges == _hover && (edges != Qt::Edges()) == _overrideCursor)
        return;
    _hover = edges;
    // The old entry comes off before a new one goes on: moving from a side to a corner leaves one
    // entry, not two.
    if (_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        _overrideCursor = false;
    }
    if (edges) {
        QGuiApplication::setOverrideCursor(QCursor(cursorForEdges(edges)));
        _overrideCursor = true;
    }
}

bool WindowResizeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!_window || watched != _window->windowHandle())
        return QObject::eventFilter(watched, event);
    const bool resizable = !_control->isMaximized() && !_control->isFullScreen();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            showCursorFor(resizable ? resizeEdgesAt(_window->size(), mouse->position().toPoint(), kMargin)
                                    : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !resizable)
            break;
        const Qt::Edges edges = resizeEdgesAt(_window->size(), mouse->position().toPoint(), kMargin);
        if (!edges)
            break;
        _control->startResizing(edges);
        // Swallowed, so that the widget under the edge does not take the press as a click.
        return true;
    }
    case QEvent::Leave:
        showCursorFor({});
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
