#pragma once

#include "core/platform/window_control.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

// Lets a frameless top-level window be resized from its edges and corners: over the band along
// each side the cursor shows the resize shape, and a press there hands the resize to the window
// manager. Watches the window's native handle, so it sees the mouse before any widget does,
// whatever lies under the edge. Does nothing while the window is maximised or in full screen.
class WindowResizeFrame final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMargin = 6;

    // The window must have been shown (or have its native handle) already.
    WindowResizeFrame(QWidget* window, std::shared_ptr<WindowControl> control, QObject* parent = nullptr);
    ~WindowResizeFrame() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursorFor(Qt::Edges edges);

    QPointer<QWidget> _window;
    std::shared_ptr<WindowControl> _control;
    Qt::Edges _hover;
    bool _overrideCursor = false;
};
