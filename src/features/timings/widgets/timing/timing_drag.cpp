/*
 * Runs one drag at a time between a source widget and the registered targets. It does not listen
 * to the mouse: the source calls start, then move for each pointer step, then finish or cancel.
 * Both ways out go through end, which clears the hover marks, the timing and the carried card
 * before it signals that the drag is over.
 */
#include "features/timings/widgets/timing/timing_drag.h"

#include "features/timings/widgets/timing/timing_card.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

TimingDragController::TimingDragController(QObject* parent)
    : QObject(parent) {
}

// Targets are held as plain pointers and not owned, so one must be removed before it is destroyed.
// Their order matters: the first that accepts a point wins.
void TimingDragController::addTarget(TimingDropTarget* target) {
    if (!_targets.contains(target))
        _targets << target;
}

void TimingDragController::removeTarget(TimingDropTarget* target) {
    _targets.removeAll(target);
    if (_hovered == target)
        _hovered = nullptr;
}

void TimingDragController::start(const TimingModel& timing, QWidget* source, const QPoint& globalPos,
                                 const QPoint& hotspot, const QSize& feedbackSize) {
    // A drag still under way is ended first, so listeners hear false before the next true.
    end();
    _timing = timing;
    _hotspot = hotspot;
    _feedbackSize = feedbackSize;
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
    _feedback = card;
    card->show();
    card->raise();
    Q_EMIT dragStateChanged(true);
    move(globalPos);
}

TimingDropTarget* TimingDragController::targetAt(const QPoint& globalPos) {
    if (!_timing)
        return nullptr;
    for (TimingDropTarget* target : std::as_const(_targets)) {
        if (target->dragHover(*_timing, globalPos))
            return target;
    }
    return nullptr;
}

void TimingDragController::move(const QPoint& globalPos) {
    if (!_timing)
        return;
    // With the pointer at (200, 150) in the window and a hotspot of (30, 10), the card goes to
    // (170, 140).
    if (_feedback)
        _feedback->move(_feedback->parentWidget()->mapFromGlobal(globalPos) - _hotspot);
    TimingDropTarget* hovered = nullptr;
    for (TimingDropTarget* target : std::as_const(_targets)) {
        // No early exit: targets that refuse, or come after the winner, must be told to drop their
        // hover mark.
        const bool takes = target->dragHover(*_timing, globalPos);
        if (takes && !hovered)
            hovered = target;
        else
            target->dragLeave();
    }
    _hovered = hovered;
}

bool TimingDragController::finish(const QPoint& globalPos) {
    if (!_timing)
        return false;
    // Copied because end resets _timing, and the target is called only afterwards, when a new drag
    // could already start.
    const TimingModel timing = *_timing;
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
    // Ending while idle, as start usually does, must not signal a change.
    const bool was = _timing.has_value();
    for (TimingDropTarget* target : std::as_const(_targets))
        target->dragLeave();
    _hovered = nullptr;
    _timing.reset();
    if (_feedback)
        _feedback->deleteLater();
    _feedback = nullptr;
    if (was)
        Q_EMIT dragStateChanged(false);
}
