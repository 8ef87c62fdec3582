/*
 * Lays timings out as cards on a grid of slot columns and stacked lanes, under a heading that
 * scrolls sideways with the body. setTimings matches cards to timings by id, and relayout computes
 * the lanes and places the cards. Dragging a card's edge collects a delta per id that changes only
 * the picture until release. Changes to a timing leave through the callbacks in _ops, and the new
 * values show once setTimings brings them back. Carrying a whole card goes through the drag
 * controller, with the grid as one of its targets.
 */
#include "features/timings/widgets/timing/slot_grid.h"

#include "core/utils/color_utils.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/widgets/timing/timing_card.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/entry_animation.h"
#include "shared/widgets/tap_gestures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace TimingRules;

// Reads colours, labels and slot positions from the grid at paint time, so after a change of those
// an update() is enough.
class TimingSlotGridHeading final : public QWidget {
public:
    explicit TimingSlotGridHeading(TimingSlotGrid* grid)
        : _grid(grid) {
        setFixedHeight(headingHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = this->font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        // A dark palette pairs a light heading with light text: the labels stay readable on it.
        const QColor label = readableOn(_grid->_light, _grid->_text);
        for (int s = 0; s < _grid->_slotCount; ++s) {
            const QRect box(_grid->slotLeft(s), 0, slotWidth, headingHeight);
            p.fillRect(box, _grid->_light);
            p.setPen(label);
            p.drawText(box, Qt::AlignCenter, _grid->_labels.value(s));
        }
    }

private:
    TimingSlotGrid* _grid;
};

class TimingSlotGridBody final : public QWidget {
public:
    explicit TimingSlotGridBody(TimingSlotGrid* grid)
        : _grid(grid) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QColor right(158, 158, 158, 31);
        const QColor bottom(158, 158, 158, 20);
        const int rows = _grid->rows();
        const QRect dirty = event->rect();
        for (int r = 0; r < rows; ++r) {
            for (int s = 0; s < _grid->_slotCount; ++s) {
                // The slot index is logical, and slotLeft() turns it into a position for the
                // reading direction. The cell fills cellHeight of its lane; the rest of lanePitch
                // gets no lines or hover mark, and cellAt() refuses that strip.
                const QRect cell(_grid->slotLeft(s), r * lanePitch, slotWidth, cellHeight);
                if (!dirty.intersects(cell))
                    continue;
                if (_grid->_hoverCell && *_grid->_hoverCell == qMakePair(s, r))
                    p.fillRect(cell, withOpacity(_grid->_light, 0.45));
                // The line that closes a slot on the side of the next one.
                const int closing = isRightToLeft() ? cell.left() : cell.right();
                p.fillRect(QRect(closing, cell.top(), 1, cell.height()), right);
                p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), bottom);
            }
        }
    }

private:
    TimingSlotGrid* _grid;
};

TimingSlotGrid::TimingSlotGrid(int slotCount, QStringList labels, QColor colorPrimary100,
                               QColor colorTextPrimary, Operations operations, TimingDragController* drags,
                               QWidget* parent)
    : QWidget(parent)
    , _slotCount(slotCount)
    , _labels(std::move(labels))
    , _light(colorPrimary100)
    , _text(colorTextPrimary)
    , _ops(std::move(operations))
    , _drags(drags)
    , _heading(new TimingSlotGridHeading(this))
    , _body(new TimingSlotGridBody(this))
    , _headingScroll(new QScrollArea(this))
    , _bodyScroll(new QScrollArea(this)) {
    // Slots run in the reading direction: from the right in right-to-left languages. The
    // geometry is placed by hand, so every position goes through slotLeft() and slotAt().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QScrollArea* area : {_headingScroll, _bodyScroll}) {
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(false);
        area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        area->viewport()->setAutoFillBackground(false);
    }
    // A hidden bar still holds the scroll offset, which the connection below sets.
    _headingScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _headingScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hours follow the body sideways: no Tab stop of their own. The body is one, named for a
    // screen reader.
    _headingScroll->setFocusPolicy(Qt::NoFocus);
    _bodyScroll->setAccessibleName(t().timingsMetricLabel());
    _headingScroll->setFixedHeight(headingHeight);
    _headingScroll->setWidget(_heading);
    _bodyScroll->setWidget(_body);
    column->addWidget(_headingScroll);
    column->addWidget(_bodyScroll, 1);
    // The heading follows the body sideways.
    connect(_bodyScroll->horizontalScrollBar(), &QScrollBar::valueChanged,
            _headingScroll->horizontalScrollBar(), &QScrollBar::setValue);
    if (_drags)
        _drags->addTarget(this);
    relayout();
}

// The cards die with this grid, so a running carry is cancelled before the controller loses the
// target.
TimingSlotGrid::~TimingSlotGrid() {
    if (_drags) {
        if (_carried)
            _drags->cancel();
        _drags->removeTarget(this);
    }
}

QSize TimingSlotGrid::minimumSizeHint() const {
    const int bar = _bodyScroll->horizontalScrollBar()->sizeHint().height();
    return {QWidget::minimumSizeHint().width(), headingHeight + leastRows * lanePitch + bar};
}

// cellAt() does the inverse of this and must stay in step. With 4 slots, slot 0 lies at 0 from
// left to right, and at 3 * slotWidth from right to left.
int TimingSlotGrid::slotLeft(int slot) const {
    return (isRightToLeft() ? _slotCount - 1 - slot : slot) * slotWidth;
}

int TimingSlotGrid::rows() const {
    return rowCount(_lanes);
}

QList<TimingCard*> TimingSlotGrid::cards() const {
    QList<TimingCard*> out;
    for (const TimingModel& t : _timings)
        out << _cards.value(t.id);
    return out;
}

QWidget* TimingSlotGrid::body() const {
    return _body;
}

// Counts the span shown on screen, pending drag included: a card over slots 1 to 3 in lane 0 gives
// three keys, and four once its end is pulled one slot further.
QSet<QString> TimingSlotGrid::occupiedCells() const {
    QSet<QString> cells;
    for (int i = 0; i < _timings.size(); ++i) {
        const TimingModel& t = _timings.at(i);
        const SlotSpan span = effectiveSlots(t.startSlot, t.endSlot, _startDelta.value(t.id),
                                             _endDelta.value(t.id), _slotCount);
        for (int s = span.start; s <= span.end; ++s)
            cells.insert(cellKey(s, _lanes.value(i)));
    }
    return cells;
}

std::optional<TimingModel> TimingSlotGrid::timingOf(const QString& id) const {
    for (const TimingModel& t : _timings) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

void TimingSlotGrid::setColors(const QColor& colorPrimary100, const QColor& colorTextPrimary) {
    _light = colorPrimary100;
    _text = colorTextPrimary;
    _heading->update();
    _body->update();
}

// Reuses the cards of ids that stay, so that focus and a running drag survive a reload. The order
// matters: stale cards go first, then new ones are made, relayout() places them, and only then do
// the entry animation and the focus follow.
void TimingSlotGrid::setTimings(const QList<TimingModel>& timings, const std::optional<QString>& selectedId) {
    _timings = timings;
    _selectedId = selectedId;
    QSet<QString> keep;
    for (const TimingModel& t : timings)
        keep.insert(t.id);
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        TimingCard* card = it.value();
        // A card that goes away while a reload runs gets its focus back when it returns.
        if (card->hasFocus()) {
            // The grid takes the focus as a placeholder before the card is hidden, because Qt
            // would otherwise move it on to another widget.
            _focusId = it.key();
            setFocus();
        }
        if (card == _carried && _drags)
            _drags->cancel();
        // Deleted later, since this may run inside a signal of that very card; hidden now so that
        // it does not linger until then.
        card->deleteLater();
        card->hide();
        it = _cards.erase(it);
    }
    QList<QPair<TimingCard*, int>> entering;
    for (int i = 0; i < timings.size(); ++i) {
        const TimingModel& t = timings.at(i);
        if (TimingCard* card = _cards.value(t.id)) {
            card->setTiming(t);
        } else {
            TimingCard* made = makeCard(t);
            _cards.insert(t.id, made);
            entering << qMakePair(made, i);
        }
    }
    relayout();
    if (_entries) {
        for (const auto& [card, position] : std::as_const(entering))
            _entries->enter(card, card->timing().id, position);
    }
    // Only when the focus still rests on the grid: if the user has moved on, the returning card
    // must not take it.
    if (!_focusId.isEmpty() && hasFocus()) {
        if (TimingCard* card = _cards.value(_focusId)) {
            card->setFocus();
            _focusId.clear();
        }
    }
}

// The handlers that report a change capture the id and look the timing up at each signal, so a
// card that lives through several setTimings() calls acts on current data. When the id is gone, or
// the callback is not set, nothing is reported.
TimingCard* TimingSlotGrid::makeCard(const TimingModel& timing) {
    auto* card = new TimingCard(timing, false, _body);
    const QString id = timing.id;
    connect(card, &TimingCard::tapped, this, [this, id] {
        if (const auto t = timingOf(id); t && _ops.onToggle)
            _ops.onToggle(*t);
    });
    connect(card, &TimingCard::doubleTapped, this, [this, id] {
        if (const auto t = timingOf(id); t && _ops.onOpen)
            _ops.onOpen(*t);
    });
    connect(card, &TimingCard::longPressed, this,
            [this, card](QPoint globalPos) { beginCarry(card, globalPos); });
    connect(card, &TimingCard::leftDragged, this, [this, id](double dx) { onLeftDrag(id, dx); });
    connect(card, &TimingCard::rightDragged, this, [this, id](double dx) { onRightDrag(id, dx); });
    connect(card, &TimingCard::leftDragEnded, this, [this, id] { onLeftDragEnd(id); });
    connect(card, &TimingCard::rightDragEnded, this, [this, id] { onRightDragEnd(id); });
    connect(card, &TimingCard::moveRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (!t || !_ops.onPlace)
            return;
        // Moves both ends together. With 6 slots a timing on 3 to 5 cannot step by +1, as 5 + 1 is
        // not below 6.
        const int start = t->startSlot + step;
        if (start >= 0 && t->endSlot + step < _slotCount)
            _ops.onPlace(*t, start);
    });
    connect(card, &TimingCard::startStepRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (t && _ops.onResize && startDeltaFits(t->startSlot, t->endSlot, step))
            _ops.onResize(*t, t->startSlot + step, std::nullopt);
    });
    connect(card, &TimingCard::endStepRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (t && _ops.onResize && endDeltaFits(t->startSlot, t->endSlot, step, _slotCount))
            _ops.onResize(*t, std::nullopt, t->endSlot + step);
    });
    connect(card, &TimingCard::unslotRequested, this, [this, id] {
        if (const auto t = timingOf(id); t && _ops.onUnslot)
            _ops.onUnslot(*t);
    });
    // Qt sends moves and the release to the widget that was pressed, so during a carry the grid
    // sees them through this filter.
    card->installEventFilter(this);
    card->show();
    return card;
}

void TimingSlotGrid::relayout() {
    // Must come first, since rows() counts from _lanes. The lanes follow the stored slots, not the
    // pending deltas, so a card keeps its lane while its edge is dragged.
    _lanes = assignLanes(_timings);
    const int width = slotWidth * _slotCount;
    _heading->setFixedSize(width, headingHeight);
    _body->setFixedSize(width, lanePitch * rows());
    QWidget* previous = nullptr;
    for (int i = 0; i < _timings.size(); ++i) {
        const TimingModel& t = _timings.at(i);
        TimingCard* card = _cards.value(t.id);
        if (!card)
            continue;
        const SlotSpan span = effectiveSlots(t.startSlot, t.endSlot, _startDelta.value(t.id),
                                             _endDelta.value(t.id), _slotCount);
        // From right to left the last slot is the leftmost: with 6 slots, a span of 1 to 2 starts
        // at slotLeft(2) = 3 * slotWidth and covers visual columns 3 and 4.
        const int left = isRightToLeft() ? slotLeft(span.end) : slotLeft(span.start);
        card->setGeometry(left + 2, lanePitch * _lanes.at(i) + 2, slotWidth * (span.end - span.start + 1) - 4,
                          cellHeight);
        card->setSelected(_selectedId && *_selectedId == t.id);
        card->setShowHandles(true);
        // Tab walks the cards in list order.
        if (previous)
            QWidget::setTabOrder(previous, card);
        previous = card;
    }
    _heading->update();
    _body->update();
}

// Moves the start slot in either reading direction; the sign of dx is turned for right-to-left so
// that a positive step means a later slot. The remainder kept per id carries movement from one
// event to the next until it makes a whole step. A step that does not fit leaves the delta
// unchanged, and nothing is reported until the drag ends.
void TimingSlotGrid::onLeftDrag(const QString& id, double dx) {
    const auto t = timingOf(id);
    if (!t)
        return;
    const int steps = accumulate(_startRemainder[id], isRightToLeft() ? -dx : dx);
    if (steps == 0)
        return;
    const int candidate = _startDelta.value(id) + steps;
    if (!startDeltaFits(t->startSlot, t->endSlot, candidate))
        return;
    _startDelta[id] = candidate;
    relayout();
}

void TimingSlotGrid::onRightDrag(const QString& id, double dx) {
    const auto t = timingOf(id);
    if (!t)
        return;
    const int steps = accumulate(_endRemainder[id], isRightToLeft() ? -dx : dx);
    if (steps == 0)
        return;
    const int candidate = _endDelta.value(id) + steps;
    if (!endDeltaFits(t->startSlot, t->endSlot, candidate, _slotCount))
        return;
    _endDelta[id] = candidate;
    relayout();
}

// The delta is cleared before the callback runs, because that may lead straight to setTimings().
// With a start of 2 and a delta of 1 the new start is 3; a delta left behind would then draw it at
// 4.
void TimingSlotGrid::onLeftDragEnd(const QString& id) {
    const int delta = _startDelta.value(id);
    const auto t = timingOf(id);
    _startDelta.remove(id);
    _startRemainder.remove(id);
    relayout();
    if (t && delta != 0 && _ops.onResize)
        _ops.onResize(*t, resizedStart(t->startSlot, t->endSlot, delta), std::nullopt);
}

void TimingSlotGrid::onRightDragEnd(const QString& id) {
    const int delta = _endDelta.value(id);
    const auto t = timingOf(id);
    _endDelta.remove(id);
    _endRemainder.remove(id);
    relayout();
    if (t && delta != 0 && _ops.onResize)
        _ops.onResize(*t, std::nullopt, resizedEnd(t->startSlot, t->endSlot, delta, _slotCount));
}

void TimingSlotGrid::beginCarry(TimingCard* card, const QPoint& globalPos) {
    if (!_drags)
        return;
    _carried = card;
    card->setGhosted(true);
    const TimingModel& t = card->timing();
    // Both ends are inclusive: slots 2 to 4 span 3.
    const int span = t.endSlot - t.startSlot + 1;
    _drags->start(t, card, globalPos, card->mapFromGlobal(globalPos), QSize(feedbackWidth(span), cellHeight));
}

bool TimingSlotGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<TimingCard*>(watched);
    if (!card || card != _carried || !_drags)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        _drags->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // Swallowed, so that the card does not also read the carry as a drag of its own.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // Cleared before finish(), whose drop can lead to setTimings(): a card removed there while
        // still marked as carried would cancel the drag.
        _carried = nullptr;
        card->setGhosted(false);
        _drags->finish(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // The card still gets its release, to end its own press.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void TimingSlotGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A switch of language between the two reading directions.
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
}

std::optional<QPair<int, int>> TimingSlotGrid::cellAt(const QPoint& globalPos) const {
    // The body can reach beyond the viewport; without this test a point over the heading or beside
    // the grid could map to a cell out of sight.
    const QPoint inViewport = _bodyScroll->viewport()->mapFromGlobal(globalPos);
    if (!_bodyScroll->viewport()->rect().contains(inViewport))
        return std::nullopt;
    const QPoint p = _body->mapFromGlobal(globalPos);
    // Tested before dividing, as integer division takes -5 / slotWidth to 0, the first column.
    if (p.x() < 0 || p.y() < 0)
        return std::nullopt;
    const int visual = p.x() / slotWidth;
    const int s = isRightToLeft() ? _slotCount - 1 - visual : visual;
    const int r = p.y() / lanePitch;
    if (visual >= _slotCount || r >= rows() || p.y() % lanePitch >= cellHeight)
        return std::nullopt;
    return qMakePair(s, r);
}

// Decides for both the hover mark and the drop, so the two agree on which cells take the timing.
// The result is the first slot the card would cover and the lane under the pointer.
std::optional<QPair<int, int>> TimingSlotGrid::dropCell(const TimingModel& timing,
                                                        const QPoint& globalPos) const {
    const std::optional<QPair<int, int>> under = cellAt(globalPos);
    if (!under)
        return std::nullopt;
    // The carried card is drawn at the pointer less where it was grabbed: the timing lands in
    // the column the card covers, in the lane under the pointer.
    const QPoint grab = _drags ? _drags->grabPoint() : QPoint();
    const int width = _drags ? _drags->feedbackSize().width() : slotWidth;
    // An unslotted timing has no span to keep and lands on one slot.
    const int span = timing.slotted ? std::max(1, timing.endSlot - timing.startSlot + 1) : 1;
    const int slot = TimingRules::dropSlot(_body->mapFromGlobal(globalPos).x(), grab.x(), width, span,
                                           _slotCount, isRightToLeft());
    // The card must fit the row beside the other cards; its own old place does not count.
    const int row = under->second;
    for (int i = 0; i < _timings.size(); ++i) {
        const TimingModel& other = _timings.at(i);
        if (other.id == timing.id || _lanes.value(i) != row)
            continue;
        // Overlap of two inclusive ranges. Landing on 2 to 3, a card on 3 to 4 blocks (3 <= 3 and
        // 2 <= 4), while one on 4 to 5 does not, as 4 <= 3 fails.
        if (other.startSlot <= slot + span - 1 && slot <= other.endSlot)
            return std::nullopt;
    }
    return qMakePair(slot, row);
}

// Repaints only when the cell changes; the result tells the caller whether the timing fits here.
bool TimingSlotGrid::dragHover(const TimingModel& timing, const QPoint& globalPos) {
    const std::optional<QPair<int, int>> cell = dropCell(timing, globalPos);
    if (cell != _hoverCell) {
        _hoverCell = cell;
        _body->update();
    }
    return cell.has_value();
}

void TimingSlotGrid::dragLeave() {
    if (!_hoverCell)
        return;
    _hoverCell.reset();
    _body->update();
}

// Only the slot is handed on. The lane is left out, since relayout() assigns lanes itself, so
// dropping a card on its own start slot in another lane changes nothing.
void TimingSlotGrid::drop(const TimingModel& timing, const QPoint& globalPos) {
    const std::optional<QPair<int, int>> cell = dropCell(timing, globalPos);
    dragLeave();
    // For an unslotted timing startSlot is not consulted, so a drop on any cell that fits is
    // reported.
    const bool inPlace = cell && timing.slotted && cell->first == timing.startSlot;
    if (cell && !inPlace && _ops.onPlace)
        _ops.onPlace(timing, cell->first);
}
