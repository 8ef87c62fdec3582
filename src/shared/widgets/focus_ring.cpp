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
    , m_host(host)
    , m_keyboard(shown == Shown::FromStart) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
    if (m_keyboard)
        scheduleUpdate();
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
}

QRect FocusRing::ringRect() const {
    return isVisible() ? m_targetRect : QRect();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isNavigationKey(static_cast<QKeyEvent*>(event)->key()) && !m_keyboard) {
            m_keyboard = true;
            scheduleUpdate();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_keyboard) {
            m_keyboard = false;
            scheduleUpdate();
        }
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            m_keyboard = true;
        else if (reason == Qt::MouseFocusReason)
            m_keyboard = false;
        scheduleUpdate();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutDirectionChange:
        // Anything that may move the focused control (scrolling moves the scrolled content).
        if (m_keyboard && watched != this && watched->isWidgetType())
            scheduleUpdate();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::scheduleUpdate() {
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_updateQueued = false;
        follow();
    });
}

void FocusRing::follow() {
    QWidget* focused = QApplication::focusWidget();
    const bool eligible = m_keyboard && focused && focused != m_host && m_host->isAncestorOf(focused) &&
                          (focused->focusPolicy() & Qt::TabFocus) && focused->isVisible();
    // A control that hands its focus to an inner editor (a themed field's box) is ringed whole.
    while (eligible && focused->parentWidget() && focused->parentWidget() != m_host &&
           focused->parentWidget()->focusProxy() == focused)
        focused = focused->parentWidget();
    QRect visible;
    if (eligible)
        visible = focused->visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        m_target = nullptr;
        m_targetRect = QRect();
        hide();
        return;
    }
    m_target = focused;
    m_targetRect = QRect(focused->mapTo(m_host, visible.topLeft()), visible.size());
    setGeometry(m_targetRect.adjusted(-kOutset, -kOutset, kOutset, kOutset).intersected(m_host->rect()));
    show();
    raise();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!m_target)
        return;
    const QPalette& colours = m_host->palette();
    QColor ring = colours.color(QPalette::WindowText);
    ring.setAlpha(255);
    QColor halo = colours.color(QPalette::Window);
    halo.setAlpha(255);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF around = QRectF(m_targetRect.translated(-geometry().topLeft()));
    // Outside the control: the halo, then the ring just around the control's edge.
    p.setPen(QPen(halo, kHalo + kWidth));
    p.drawRoundedRect(around.adjusted(-kOutset / 2.0, -kOutset / 2.0, kOutset / 2.0, kOutset / 2.0), 6, 6);
    p.setPen(QPen(ring, kWidth));
    p.drawRoundedRect(around.adjusted(-kWidth / 2.0, -kWidth / 2.0, kWidth / 2.0, kWidth / 2.0), 5, 5);
}
