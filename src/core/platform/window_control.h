#pragma once

#include <Qt>

// The desktop window of the application, as the title bar drives it.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void close() = 0;
    // Hands the ongoing mouse press to the window manager, which moves the window.
    virtual void startDragging() = 0;
    // Hands the ongoing mouse press to the window manager, which resizes the window from those
    // edges.
    virtual void startResizing(Qt::Edges edges) = 0;
};
