/*
 * Turns one widget's mouse and key events into tap, double tap and long press signals. A press
 * starts the hold timer if long presses are wanted, and a release inside the widget starts the tap
 * timer, which reports the tap unless a double click stops it first. _swallowRelease marks a press
 * whose release must not become a tap, and the next ordinary press clears it. Mouse presses, moves
 * and releases still reach the widget, while a handled double click or key does not.
 */
#include "shared/widgets/tap_gestures.h"

#include "core/utils/delay_scale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

TapGestures::TapGestures(QWidget* target, bool longPress)
    : QObject(target)
    , _target(target)
    , _tapTimer(new QTimer(this))
    , _holdTimer(new QTimer(this))
    , _longPress(longPress) {
    _tapTimer->setSingleShot(true);
    _holdTimer->setSingleShot(true);
    connect(_tapTimer, &QTimer::timeout, this, &TapGestures::tapped);
    connect(_holdTimer, &QTimer::timeout, this, [this] {
        // The button is still down when this fires, so its coming release is marked as used up.
        _swallowRelease = true;
        Q_EMIT longPressed(_pressGlobal);
    });
    target->installEventFilter(this);
}

// Call this while the button is down, when a drag begins. It affects the current press only: a tap
// already waiting on the tap timer is still reported.
void TapGestures::cancel() {
    _holdTimer->stop();
    _swallowRelease = true;
}

bool TapGestures::doubleTapHeard() const {
    return isSignalConnected(QMetaMethod::fromSignal(&TapGestures::doubleTapped));
}

bool TapGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        _pressed = true;
        _swallowRelease = false;
        _pressGlobal = mouse->globalPosition().toPoint();
        if (_longPress)
            _holdTimer->start(DelayScale::millis(500));
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is horizontal plus vertical movement: with a limit of 10, moving 6 across
        // and 5 down ends the hold. The tap remains possible unless cancel is called.
        if (_pressed && (mouse->globalPosition().toPoint() - _pressGlobal).manhattanLength() >
                            QApplication::startDragDistance())
            _holdTimer->stop();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !_pressed)
            break;
        _pressed = false;
        _holdTimer->stop();
        if (_swallowRelease)
            break;
        if (!_target->rect().contains(mouse->position().toPoint()))
            break;
        if (!_tapTimer->isActive())
            _tapTimer->start(DelayScale::millis(QApplication::doubleClickInterval()));
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        _tapTimer->stop();
        _holdTimer->stop();
        _pressed = true;
        // A double click arrives as press, release, double click, release. Without this flag the
        // last release would start the tap timer and add a tap.
        _swallowRelease = true;
        Q_EMIT doubleTapped();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries the keypad modifier, so that one is ignored; with Ctrl, Shift
        // or another modifier the key passes on to the widget.
        if (key->modifiers() & ~Qt::KeypadModifier)
            break;
        if (key->key() == Qt::Key_Space) {
            Q_EMIT tapped();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT doubleTapped();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
