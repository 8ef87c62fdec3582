#pragma once

#include "features/timings/models/timing_model.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <optional>

// A place a dragged timing can be dropped on: a free cell of the slot grid or the unslotted
// area. Positions are global.
class TimingDropTarget {
public:
    virtual ~TimingDropTarget() = default;
    // Whether a drop at that point would be taken; a target also shows the hover here.
    virtual bool dragHover(const TimingModel& timing, const QPoint& globalPos) = 0;
    virtual void dragLeave() = 0;
    virtual void drop(const TimingModel& timing, const QPoint& globalPos) = 0;
};

// Carries one timing from where it was picked up to a drop target with the application's own
// mouse tracking (the source widget keeps the mouse while the button is held), so the same
// path works with any windowing platform. The pointer carries a card of the timing.
class TimingDragController final : public QObject {
    Q_OBJECT

public:
    explicit TimingDragController(QObject* parent = nullptr);

    void addTarget(TimingDropTarget* target);
    void removeTarget(TimingDropTarget* target);

    // hotspot: where the card was grabbed, relative to its top left corner.
    void start(const TimingModel& timing, QWidget* source, const QPoint& globalPos, const QPoint& hotspot,
               const QSize& feedbackSize);
    void move(const QPoint& globalPos);
    // Drops on the target under the point, if one takes it; true when one did.
    bool finish(const QPoint& globalPos);
    void cancel();

    bool isDragging() const { return _timing.has_value(); }
    std::optional<TimingModel> draggedTiming() const { return _timing; }
    QWidget* feedback() const { return _feedback; }
    // Where the carried card was grabbed (from its top left corner) and its size: a target
    // places the timing where the card is drawn, not where the pointer is.
    QPoint grabPoint() const { return _hotspot; }
    QSize feedbackSize() const { return _feedbackSize; }

Q_SIGNALS:
    void dragStateChanged(bool dragging);

private:
    TimingDropTarget* targetAt(const QPoint& globalPos);
    void end();

    QList<TimingDropTarget*> _targets;
    std::optional<TimingModel> _timing;
    QPointer<QWidget> _feedback;
    QPoint _hotspot;
    QSize _feedbackSize;
    TimingDropTarget* _hovered = nullptr;
};
