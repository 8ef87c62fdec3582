#pragma once

#include "core/platform/window_control.h"
#include "core/providers/registry.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>

class ElidedLabel;

// One window button of the title bar: a small box with a drawn glyph; the close style is a red
// box with a white glyph.
class TitleBarWindowButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Icon { Minimize, Maximize, Close };
    TitleBarWindowButton(Icon icon, std::function<void()> onTap, bool isClose, const QString& tooltip,
                         QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 32); }
    // The glyph colour of the plain (not close) buttons.
    void setGlyphColor(const QColor& color);
    QColor glyphColor() const { return _glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon _icon;
    bool _isClose;
    QColor _glyph = QColor::fromRgba(0xFFE0E0E0);
};

// The application's own 56-pixel title bar: the text of titleBarProvider, and on desktops the
// window drag and the minimise, maximise/restore and close buttons.
class GlobalTitleBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    // Without a window control the bar drives its own top-level window.
    GlobalTitleBar(Registry& registry, bool isDesktop, const QColor& backgroundColor, const QColor& textColor,
                   std::shared_ptr<WindowControl> window = nullptr, QWidget* parent = nullptr);

    void setColors(const QColor& backgroundColor, const QColor& textColor);
    QString title() const;
    QList<TitleBarWindowButton*> windowButtons() const { return _buttons; }
    // The part of the bar that shows the title and starts a drag (a double click there
    // maximises or restores): everything but the window buttons, in either reading direction.
    QRect titleArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refreshTitle();
    void toggleMaximized();

    Registry& _registry;
    bool _isDesktop;
    QColor _background;
    QColor _text;
    std::shared_ptr<WindowControl> _window;
    ElidedLabel* _title;
    QList<TitleBarWindowButton*> _buttons;
    bool _pressedInTitle = false;
};
