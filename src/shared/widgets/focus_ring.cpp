/*
 * Draws a ring around the control that has the keyboard focus, on a widget laid over the host. An
 * event filter on the application tracks whether the keyboard or the mouse was used last, in
 * _keyboard, and notices whatever may move the focused control. It only queues an update; follow()
 * later finds the control, stores its visible part in _targetRect and places the widget, and
 * paintEvent() draws from that. The filter passes events on, so controls behave as they would
 * without the ring.
 */
#include "shared/widgets/focus_ring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kOutset = FocusRing::kWidth + FocusRing::kHalo;

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}
} // namespace

FocusRing::FocusRing(QWidget* host, Shown shown)
    : QWidget(host)
    , _host(host)
    , _keyboard(shown == Shown::FromStart) {
    setObjectName(QStringLiteral("focusRing"));
    // The ring lies above the controls, so clicks must pass through it to reach them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, so that showing the host does not show the ring; only follow() does.
    hide();
    qApp->installEventFilter(this);
    if (_keyboard)
        scheduleUpdate();
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
}

QRect FocusRing::ringRect() const {
    return isVisible() ? _targetRect : QRect();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isNavigationKey(static_cast<QKeyEvent*>(event)->key()) && !_keyboard) {
            _keyboard = true;
            scheduleUpdate();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (_keyboard) {
            _keyboard = false;
            scheduleUpdate();
        }
        break;
    case QEvent::FocusIn: {
        // Other reasons, such as a window becoming active, leave _keyboard as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            _keyboard = true;
        else if (reason == Qt::MouseFocusReason)
            _keyboard = false;
        scheduleUpdate();
        break;
    }
    // The ring's own events are left out below: follow() moves and shows the ring, which would
    // queue another update without end.
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutDirectionChange:
        // Anything that may move the focused control (scrolling moves the scrolled content).
        if (_keyboard && watched != this && watched->isWidgetType())
            scheduleUpdate();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::scheduleUpdate() {
    if (_updateQueued)
        return;
    _updateQueued = true;
    // Waits for the event loop, so that a burst of moves and resizes costs one update, made after
    // they have been delivered.
    QTimer::singleShot(0, this, [this] {
        _updateQueued = false;
        follow();
    });
}

void FocusRing::follow() {
    QWidget* focused = QApplication::focusWidget();
    const bool eligible = _keyboard && focused && focused != _host && _host->isAncestorOf(focused) &&
                          (focused->focusPolicy() & Qt::TabFocus) && focused->isVisible();
    // A control that hands its focus to an inner editor (a themed field's box) is ringed whole.
    while (eligible && focused->parentWidget() && focused->parentWidget() != _host &&
           focused->parentWidget()->focusProxy() == focused)
        focused = focused->parentWidget();
    QRect visible;
    // Only the part not clipped by parents counts; a control scrolled out of view gives an empty
    // rectangle, and the ring hides.
    if (eligible)
        visible = focused->visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        _target = nullptr;
        _targetRect = QRect();
        hide();
        return;
    }
    _target = focused;
    _targetRect = QRect(focused->mapTo(_host, visible.topLeft()), visible.size());
    // Makes room for the ring and halo, 3 pixels on each side, but stays inside the host.
    setGeometry(_targetRect.adjusted(-kOutset, -kOutset, kOutset, kOutset).intersected(_host->rect()));
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!_target)
        return;
    const QPalette& colours = _host->palette();
    QColor ring = colours.color(QPalette::WindowText);
    ring.setAlpha(255);
    QColor halo = colours.color(QPalette::Window);
    halo.setAlpha(255);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // From the host's coordinates to the ring's own. Subtracting the real position, not a fixed 3,
    // stays right where the host's edge has cut the geometry.
    const QRectF around = QRectF(_targetRect.translated(-geometry().topLeft()));
    // Outside the control: the halo, then the ring just around the control's edge.
    p.setPen(QPen(halo, kHalo + kWidth));
    // A 3-pixel pen centred 1.5 pixels out covers 0 to 3 pixels outside the control. The 2-pixel
    // ring then covers 0 to 2, which leaves 1 pixel of halo showing.
    p.drawRoundedRect(around.adjusted(-kOutset / 2.0, -kOutset / 2.0, kOutset / 2.0, kOutset / 2.0), 6, 6);
    p.setPen(QPen(ring, kWidth));
    p.drawRoundedRect(around.adjusted(-kWidth / 2.0, -kWidth / 2.0, kWidth / 2.0, kWidth / 2.0), 5, 5);
}
