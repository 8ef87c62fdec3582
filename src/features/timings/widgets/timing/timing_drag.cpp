#include "features/timings/widgets/timing/timing_drag.h"

#include "features/timings/widgets/timing/timing_card.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

TimingDragController::TimingDragController(QObject* parent)
    : QObject(parent) {}

void TimingDragController::addTarget(TimingDropTarget* target) {
    if (!m_targets.contains(target))
        m_targets << target;
}

void TimingDragController::removeTarget(TimingDropTarget* target) {
    m_targets.removeAll(target);
    if (m_hovered == target)
        m_hovered = nullptr;
}

void TimingDragController::start(const TimingModel& timing, QWidget* source, const QPoint& globalPos,
                                 const QPoint& hotspot, const QSize& feedbackSize) {
    end();
    m_timing = timing;
    m_hotspot = hotspot;
    m_feedbackSize = feedbackSize;
    QWidget* window = source->window();
    auto* card = new TimingCard(timing, false, window);
    card->setShowHandles(false);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    card->setGraphicsEffect(shadow);
    card->resize(feedbackSize);
    m_feedback = card;
    card->show();
    card->raise();
    Q_EMIT dragStateChanged(true);
    move(globalPos);
}

TimingDropTarget* TimingDragController::targetAt(const QPoint& globalPos) {
    if (!m_timing)
        return nullptr;
    for (TimingDropTarget* target : std::as_const(m_targets)) {
        if (target->dragHover(*m_timing, globalPos))
            return target;
    }
    return nullptr;
}

void TimingDragController::move(const QPoint& globalPos) {
    if (!m_timing)
        return;
    if (m_feedback)
        m_feedback->move(m_feedback->parentWidget()->mapFromGlobal(globalPos) - m_hotspot);
    TimingDropTarget* hovered = nullptr;
    for (TimingDropTarget* target : std::as_const(m_targets)) {
        const bool takes = target->dragHover(*m_timing, globalPos);
        if (takes && !hovered)
            hovered = target;
        else
            target->dragLeave();
    }
    m_hovered = hovered;
}

bool TimingDragController::finish(const QPoint& globalPos) {
    if (!m_timing)
        return false;
    const TimingModel timing = *m_timing;
    TimingDropTarget* target = targetAt(globalPos);
    end();
    if (!target)
        return false;
    target->drop(timing, globalPos);
    return true;
}

void TimingDragController::cancel() {
    end();
}

void TimingDragController::end() {
    const bool was = m_timing.has_value();
    for (TimingDropTarget* target : std::as_const(m_targets))
        target->dragLeave();
    m_hovered = nullptr;
    m_timing.reset();
    if (m_feedback)
        m_feedback->deleteLater();
    m_feedback = nullptr;
    if (was)
        Q_EMIT dragStateChanged(false);
}
