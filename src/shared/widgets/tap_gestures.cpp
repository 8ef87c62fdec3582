#include "shared/widgets/tap_gestures.h"

#include "core/utils/delay_scale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

TapGestures::TapGestures(QWidget* target, bool longPress)
    : QObject(target)
    , m_target(target)
    , m_tapTimer(new QTimer(this))
    , m_holdTimer(new QTimer(this))
    , m_longPress(longPress) {
    m_tapTimer->setSingleShot(true);
    m_holdTimer->setSingleShot(true);
    connect(m_tapTimer, &QTimer::timeout, this, &TapGestures::tapped);
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        m_swallowRelease = true;
        Q_EMIT longPressed(m_pressGlobal);
    });
    target->installEventFilter(this);
}

void TapGestures::cancel() {
    m_holdTimer->stop();
    m_swallowRelease = true;
}

bool TapGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_swallowRelease = false;
        m_pressGlobal = mouse->globalPosition().toPoint();
        if (m_longPress)
            m_holdTimer->start(DelayScale::millis(500));
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressed && (mouse->globalPosition().toPoint() - m_pressGlobal).manhattanLength() >
                             QApplication::startDragDistance())
            m_holdTimer->stop();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        m_holdTimer->stop();
        if (m_swallowRelease)
            break;
        if (!m_target->rect().contains(mouse->position().toPoint()))
            break;
        if (!m_tapTimer->isActive())
            m_tapTimer->start(DelayScale::millis(QApplication::doubleClickInterval()));
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_tapTimer->stop();
        m_holdTimer->stop();
        m_pressed = true;
        m_swallowRelease = true;
        Q_EMIT doubleTapped();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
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
