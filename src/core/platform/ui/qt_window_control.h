/*
 * Implements WindowControl over whichever window holds the given widget, which is not owned and
 * may be destroyed first.
 */
#pragma once

#include "core/platform/window_control.h"

#include <QPointer>
#include <QWidget>

// The top-level window of a widget.
class QtWindowControl final : public WindowControl {
public:
    explicit QtWindowControl(QWidget* anyWidgetOfTheWindow);

    void minimize() override;
    void maximize() override;
    void restore() override;
    bool isMaximized() const override;
    bool isFullScreen() const override;
    void close() override;
    void startDragging() override;
    void startResizing(Qt::Edges edges) override;

private:
    QWidget* window() const;
    // Becomes null by itself when the widget is destroyed.
    QPointer<QWidget> _widget;
};
