#include "app/shell/window_resize_frame.h"

#include "core/utils/window_edges.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowResizeFrame::WindowResizeFrame(QWidget* window, std::shared_ptr<WindowControl> control, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_control(std::move(control)) {
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->installEventFilter(this);
}

WindowResizeFrame::~WindowResizeFrame() {
    showCursorFor({});
}

void WindowResizeFrame::showCursorFor(Qt::Edges edges) {
    if (edges == m_hover && (edges != Qt::Edges()) == m_overrideCursor)
        return;
    m_hover = edges;
    if (m_overrideCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_overrideCursor = false;
    }
    if (edges) {
        QGuiApplication::setOverrideCursor(QCursor(cursorForEdges(edges)));
        m_overrideCursor = true;
    }
}

bool WindowResizeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!m_window || watched != m_window->windowHandle())
        return QObject::eventFilter(watched, event);
    const bool resizable = !m_control->isMaximized() && !m_control->isFullScreen();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            showCursorFor(resizable ? resizeEdgesAt(m_window->size(), mouse->position().toPoint(), kMargin)
                                    : Qt::Edges());
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !resizable)
            break;
        const Qt::Edges edges = resizeEdgesAt(m_window->size(), mouse->position().toPoint(), kMargin);
        if (!edges)
            break;
        m_control->startResizing(edges);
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
