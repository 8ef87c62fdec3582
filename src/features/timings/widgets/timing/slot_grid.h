#pragma once

#include "features/timings/models/timing_model.h"
#include "features/timings/widgets/timing/timing_drag.h"
#include "shared/widgets/entry_animation.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class TimingCard;
class TimingSlotGridBody;
class TimingSlotGridHeading;

// The slotted timings of one day on a grid of equal columns (slots) and stacked rows (lanes).
// A long press picks a card up to move it to a free cell; its edges widen or narrow it in
// whole-slot steps. The grid holds no timings of its own: it draws what it is given and reports
// every gesture through its operations.
class TimingSlotGrid final : public QWidget, public TimingDropTarget {
    Q_OBJECT

public:
    struct Operations {
        std::function<void(const TimingModel&, int slot)> onPlace;
        std::function<void(const TimingModel&)> onToggle;
        std::function<void(const TimingModel&)> onOpen;
        std::function<void(const TimingModel&, std::optional<int> newStart, std::optional<int> newEnd)>
            onResize;
        // The keyboard's way off the grid (the mouse drops on the unslotted area instead).
        std::function<void(const TimingModel&)> onUnslot;
    };

    TimingSlotGrid(int slotCount, QStringList labels, QColor colorPrimary100, QColor colorTextPrimary,
                   Operations operations, TimingDragController* drags, QWidget* parent = nullptr);
    ~TimingSlotGrid() override;

    // The hours and four slot rows at least, with the sideways scroll bar: fewer rows leave too
    // little to place a timing in, so a short window scrolls the page around the grid instead.
    QSize minimumSizeHint() const override;
    static constexpr int leastRows = 4;

    void setTimings(const QList<TimingModel>& timings, const std::optional<QString>& selectedId);
    void setColors(const QColor& colorPrimary100, const QColor& colorTextPrimary);
    // Lets each new card enter with the list's entry animation, once per timing.
    void setEntryAnimator(EntryAnimator* animator) { _entries = animator; }

    int slotCount() const { return _slotCount; }
    // The left edge of a slot's column in the body: slots run in the reading direction.
    int slotLeft(int slot) const;
    const QStringList& labels() const { return _labels; }
    int rows() const;
    QList<int> lanes() const { return _lanes; }
    QSet<QString> occupiedCells() const;
    TimingCard* cardFor(const QString& timingId) const { return _cards.value(timingId); }
    QList<TimingCard*> cards() const;
    QWidget* body() const;
    QScrollArea* scrollArea() const { return _bodyScroll; }
    // The cell a global point lies in, when it lies in one.
    std::optional<QPair<int, int>> cellAt(const QPoint& globalPos) const;
    std::optional<QPair<int, int>> hoveredCell() const { return _hoverCell; }
    // The cell a carried timing would be dropped on with the pointer at that point, when free.
    std::optional<QPair<int, int>> dropCell(const TimingModel& timing, const QPoint& globalPos) const;
    int pendingStartDelta(const QString& id) const { return _startDelta.value(id); }
    int pendingEndDelta(const QString& id) const { return _endDelta.value(id); }

    bool dragHover(const TimingModel& timing, const QPoint& globalPos) override;
    void dragLeave() override;
    void drop(const TimingModel& timing, const QPoint& globalPos) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TimingSlotGridBody;
    friend class TimingSlotGridHeading;

    void relayout();
    TimingCard* makeCard(const TimingModel& timing);
    void onLeftDrag(const QString& id, double dx);
    void onRightDrag(const QString& id, double dx);
    void onLeftDragEnd(const QString& id);
    void onRightDragEnd(const QString& id);
    void beginCarry(TimingCard* card, const QPoint& globalPos);
    std::optional<TimingModel> timingOf(const QString& id) const;

    int _slotCount;
    QStringList _labels;
    QColor _light;
    QColor _text;
    Operations _ops;
    QPointer<TimingDragController> _drags;
    QPointer<EntryAnimator> _entries;
    QList<TimingModel> _timings;
    std::optional<QString> _selectedId;
    QList<int> _lanes;
    QHash<QString, TimingCard*> _cards;
    QHash<QString, int> _startDelta;
    QHash<QString, int> _endDelta;
    QHash<QString, double> _startRemainder;
    QHash<QString, double> _endRemainder;
    std::optional<QPair<int, int>> _hoverCell;
    QPointer<TimingCard> _carried;
    QString _focusId;

    TimingSlotGridHeading* _heading;
    TimingSlotGridBody* _body;
    QScrollArea* _headingScroll;
    QScrollArea* _bodyScroll;
};
