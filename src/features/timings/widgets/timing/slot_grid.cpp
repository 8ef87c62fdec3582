#include "features/timings/widgets/timing/slot_grid.h"

#include "core/utils/color_utils.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/widgets/timing/timing_card.h"
#include "shared/widgets/entry_animation.h"
#include "shared/widgets/tap_gestures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace TimingRules;

class TimingSlotGridHeading final : public QWidget {
public:
    explicit TimingSlotGridHeading(TimingSlotGrid* grid)
        : m_grid(grid) {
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
        const QColor label = readableOn(m_grid->m_light, m_grid->m_text);
        for (int s = 0; s < m_grid->m_slotCount; ++s) {
            const QRect box(m_grid->slotLeft(s), 0, slotWidth, headingHeight);
            p.fillRect(box, m_grid->m_light);
            p.setPen(label);
            p.drawText(box, Qt::AlignCenter, m_grid->m_labels.value(s));
        }
    }

private:
    TimingSlotGrid* m_grid;
};

class TimingSlotGridBody final : public QWidget {
public:
    explicit TimingSlotGridBody(TimingSlotGrid* grid)
        : m_grid(grid) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QColor right(158, 158, 158, 31);
        const QColor bottom(158, 158, 158, 20);
        const int rows = m_grid->rows();
        const QRect dirty = event->rect();
        for (int r = 0; r < rows; ++r) {
            for (int s = 0; s < m_grid->m_slotCount; ++s) {
                const QRect cell(m_grid->slotLeft(s), r * lanePitch, slotWidth, cellHeight);
                if (!dirty.intersects(cell))
                    continue;
                if (m_grid->m_hoverCell && *m_grid->m_hoverCell == qMakePair(s, r))
                    p.fillRect(cell, withOpacity(m_grid->m_light, 0.45));
                // The line that closes a slot on the side of the next one.
                const int closing = isRightToLeft() ? cell.left() : cell.right();
                p.fillRect(QRect(closing, cell.top(), 1, cell.height()), right);
                p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), bottom);
            }
        }
    }

private:
    TimingSlotGrid* m_grid;
};

TimingSlotGrid::TimingSlotGrid(int slotCount, QStringList labels, QColor colorPrimary100,
                               QColor colorTextPrimary, Operations operations, TimingDragController* drags,
                               QWidget* parent)
    : QWidget(parent)
    , m_slotCount(slotCount)
    , m_labels(std::move(labels))
    , m_light(colorPrimary100)
    , m_text(colorTextPrimary)
    , m_ops(std::move(operations))
    , m_drags(drags)
    , m_heading(new TimingSlotGridHeading(this))
    , m_body(new TimingSlotGridBody(this))
    , m_headingScroll(new QScrollArea(this))
    , m_bodyScroll(new QScrollArea(this)) {
    // Slots run in the reading direction: from the right in right-to-left languages. The
    // geometry is placed by hand, so every position goes through slotLeft() and slotAt().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QScrollArea* area : {m_headingScroll, m_bodyScroll}) {
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(false);
        area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        area->viewport()->setAutoFillBackground(false);
    }
    m_headingScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headingScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headingScroll->setFixedHeight(headingHeight);
    m_headingScroll->setWidget(m_heading);
    m_bodyScroll->setWidget(m_body);
    column->addWidget(m_headingScroll);
    column->addWidget(m_bodyScroll, 1);
    // The heading follows the body sideways.
    connect(m_bodyScroll->horizontalScrollBar(), &QScrollBar::valueChanged,
            m_headingScroll->horizontalScrollBar(), &QScrollBar::setValue);
    if (m_drags)
        m_drags->addTarget(this);
    relayout();
}

TimingSlotGrid::~TimingSlotGrid() {
    if (m_drags) {
        if (m_carried)
            m_drags->cancel();
        m_drags->removeTarget(this);
    }
}

int TimingSlotGrid::slotLeft(int slot) const {
    return (isRightToLeft() ? m_slotCount - 1 - slot : slot) * slotWidth;
}

int TimingSlotGrid::rows() const {
    return rowCount(m_lanes);
}

QList<TimingCard*> TimingSlotGrid::cards() const {
    QList<TimingCard*> out;
    for (const TimingModel& t : m_timings)
        out << m_cards.value(t.id);
    return out;
}

QWidget* TimingSlotGrid::body() const {
    return m_body;
}

QSet<QString> TimingSlotGrid::occupiedCells() const {
    QSet<QString> cells;
    for (int i = 0; i < m_timings.size(); ++i) {
        const TimingModel& t = m_timings.at(i);
        const SlotSpan span = effectiveSlots(t.startSlot, t.endSlot, m_startDelta.value(t.id),
                                             m_endDelta.value(t.id), m_slotCount);
        for (int s = span.start; s <= span.end; ++s)
            cells.insert(cellKey(s, m_lanes.value(i)));
    }
    return cells;
}

std::optional<TimingModel> TimingSlotGrid::timingOf(const QString& id) const {
    for (const TimingModel& t : m_timings) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

void TimingSlotGrid::setColors(const QColor& colorPrimary100, const QColor& colorTextPrimary) {
    m_light = colorPrimary100;
    m_text = colorTextPrimary;
    m_heading->update();
    m_body->update();
}

void TimingSlotGrid::setTimings(const QList<TimingModel>& timings, const std::optional<QString>& selectedId) {
    m_timings = timings;
    m_selectedId = selectedId;
    QSet<QString> keep;
    for (const TimingModel& t : timings)
        keep.insert(t.id);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        TimingCard* card = it.value();
        // A card that goes away while a reload runs gets its focus back when it returns.
        if (card->hasFocus()) {
            m_focusId = it.key();
            setFocus();
        }
        if (card == m_carried && m_drags)
            m_drags->cancel();
        card->deleteLater();
        card->hide();
        it = m_cards.erase(it);
    }
    QList<QPair<TimingCard*, int>> entering;
    for (int i = 0; i < timings.size(); ++i) {
        const TimingModel& t = timings.at(i);
        if (TimingCard* card = m_cards.value(t.id)) {
            card->setTiming(t);
        } else {
            TimingCard* made = makeCard(t);
            m_cards.insert(t.id, made);
            entering << qMakePair(made, i);
        }
    }
    relayout();
    if (m_entries) {
        for (const auto& [card, position] : std::as_const(entering))
            m_entries->enter(card, card->timing().id, position);
    }
    if (!m_focusId.isEmpty() && hasFocus()) {
        if (TimingCard* card = m_cards.value(m_focusId)) {
            card->setFocus();
            m_focusId.clear();
        }
    }
}

TimingCard* TimingSlotGrid::makeCard(const TimingModel& timing) {
    auto* card = new TimingCard(timing, false, m_body);
    const QString id = timing.id;
    connect(card, &TimingCard::tapped, this, [this, id] {
        if (const auto t = timingOf(id); t && m_ops.onToggle)
            m_ops.onToggle(*t);
    });
    connect(card, &TimingCard::doubleTapped, this, [this, id] {
        if (const auto t = timingOf(id); t && m_ops.onOpen)
            m_ops.onOpen(*t);
    });
    connect(card, &TimingCard::longPressed, this,
            [this, card](QPoint globalPos) { beginCarry(card, globalPos); });
    connect(card, &TimingCard::leftDragged, this, [this, id](double dx) { onLeftDrag(id, dx); });
    connect(card, &TimingCard::rightDragged, this, [this, id](double dx) { onRightDrag(id, dx); });
    connect(card, &TimingCard::leftDragEnded, this, [this, id] { onLeftDragEnd(id); });
    connect(card, &TimingCard::rightDragEnded, this, [this, id] { onRightDragEnd(id); });
    connect(card, &TimingCard::moveRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (!t || !m_ops.onPlace)
            return;
        const int start = t->startSlot + step;
        if (start >= 0 && t->endSlot + step < m_slotCount)
            m_ops.onPlace(*t, start);
    });
    connect(card, &TimingCard::startStepRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (t && m_ops.onResize && startDeltaFits(t->startSlot, t->endSlot, step))
            m_ops.onResize(*t, t->startSlot + step, std::nullopt);
    });
    connect(card, &TimingCard::endStepRequested, this, [this, id](int step) {
        const auto t = timingOf(id);
        if (t && m_ops.onResize && endDeltaFits(t->startSlot, t->endSlot, step, m_slotCount))
            m_ops.onResize(*t, std::nullopt, t->endSlot + step);
    });
    connect(card, &TimingCard::unslotRequested, this, [this, id] {
        if (const auto t = timingOf(id); t && m_ops.onUnslot)
            m_ops.onUnslot(*t);
    });
    card->installEventFilter(this);
    card->show();
    return card;
}

void TimingSlotGrid::relayout() {
    m_lanes = assignLanes(m_timings);
    const int width = slotWidth * m_slotCount;
    m_heading->setFixedSize(width, headingHeight);
    m_body->setFixedSize(width, lanePitch * rows());
    QWidget* previous = nullptr;
    for (int i = 0; i < m_timings.size(); ++i) {
        const TimingModel& t = m_timings.at(i);
        TimingCard* card = m_cards.value(t.id);
        if (!card)
            continue;
        const SlotSpan span = effectiveSlots(t.startSlot, t.endSlot, m_startDelta.value(t.id),
                                             m_endDelta.value(t.id), m_slotCount);
        const int left = isRightToLeft() ? slotLeft(span.end) : slotLeft(span.start);
        card->setGeometry(left + 2, lanePitch * m_lanes.at(i) + 2,
                          slotWidth * (span.end - span.start + 1) - 4, cellHeight);
        card->setSelected(m_selectedId && *m_selectedId == t.id);
        card->setShowHandles(true);
        // Tab walks the cards in list order.
        if (previous)
            QWidget::setTabOrder(previous, card);
        previous = card;
    }
    m_heading->update();
    m_body->update();
}

void TimingSlotGrid::onLeftDrag(const QString& id, double dx) {
    const auto t = timingOf(id);
    if (!t)
        return;
    const int steps = accumulate(m_startRemainder[id], isRightToLeft() ? -dx : dx);
    if (steps == 0)
        return;
    const int candidate = m_startDelta.value(id) + steps;
    if (!startDeltaFits(t->startSlot, t->endSlot, candidate))
        return;
    m_startDelta[id] = candidate;
    relayout();
}

void TimingSlotGrid::onRightDrag(const QString& id, double dx) {
    const auto t = timingOf(id);
    if (!t)
        return;
    const int steps = accumulate(m_endRemainder[id], isRightToLeft() ? -dx : dx);
    if (steps == 0)
        return;
    const int candidate = m_endDelta.value(id) + steps;
    if (!endDeltaFits(t->startSlot, t->endSlot, candidate, m_slotCount))
        return;
    m_endDelta[id] = candidate;
    relayout();
}

void TimingSlotGrid::onLeftDragEnd(const QString& id) {
    const int delta = m_startDelta.value(id);
    const auto t = timingOf(id);
    m_startDelta.remove(id);
    m_startRemainder.remove(id);
    relayout();
    if (t && delta != 0 && m_ops.onResize)
        m_ops.onResize(*t, resizedStart(t->startSlot, t->endSlot, delta), std::nullopt);
}

void TimingSlotGrid::onRightDragEnd(const QString& id) {
    const int delta = m_endDelta.value(id);
    const auto t = timingOf(id);
    m_endDelta.remove(id);
    m_endRemainder.remove(id);
    relayout();
    if (t && delta != 0 && m_ops.onResize)
        m_ops.onResize(*t, std::nullopt, resizedEnd(t->startSlot, t->endSlot, delta, m_slotCount));
}

void TimingSlotGrid::beginCarry(TimingCard* card, const QPoint& globalPos) {
    if (!m_drags)
        return;
    m_carried = card;
    card->setGhosted(true);
    const TimingModel& t = card->timing();
    const int span = t.endSlot - t.startSlot + 1;
    m_drags->start(t, card, globalPos, card->mapFromGlobal(globalPos),
                   QSize(feedbackWidth(span), cellHeight));
}

bool TimingSlotGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<TimingCard*>(watched);
    if (!card || card != m_carried || !m_drags)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        m_drags->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_carried = nullptr;
        card->setGhosted(false);
        m_drags->finish(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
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
    const QPoint inViewport = m_bodyScroll->viewport()->mapFromGlobal(globalPos);
    if (!m_bodyScroll->viewport()->rect().contains(inViewport))
        return std::nullopt;
    const QPoint p = m_body->mapFromGlobal(globalPos);
    if (p.x() < 0 || p.y() < 0)
        return std::nullopt;
    const int visual = p.x() / slotWidth;
    const int s = isRightToLeft() ? m_slotCount - 1 - visual : visual;
    const int r = p.y() / lanePitch;
    if (visual >= m_slotCount || r >= rows() || p.y() % lanePitch >= cellHeight)
        return std::nullopt;
    return qMakePair(s, r);
}

std::optional<QPair<int, int>> TimingSlotGrid::dropCell(const TimingModel& timing,
                                                        const QPoint& globalPos) const {
    const std::optional<QPair<int, int>> under = cellAt(globalPos);
    if (!under)
        return std::nullopt;
    // The carried card is drawn at the pointer less where it was grabbed: the timing lands in
    // the column the card covers, in the lane under the pointer.
    const QPoint grab = m_drags ? m_drags->grabPoint() : QPoint();
    const int width = m_drags ? m_drags->feedbackSize().width() : slotWidth;
    const int span = timing.slotted ? std::max(1, timing.endSlot - timing.startSlot + 1) : 1;
    const int slot = TimingRules::dropSlot(m_body->mapFromGlobal(globalPos).x(), grab.x(), width, span,
                                           m_slotCount, isRightToLeft());
    // The card must fit the row beside the other cards; its own old place does not count.
    const int row = under->second;
    for (int i = 0; i < m_timings.size(); ++i) {
        const TimingModel& other = m_timings.at(i);
        if (other.id == timing.id || m_lanes.value(i) != row)
            continue;
        if (other.startSlot <= slot + span - 1 && slot <= other.endSlot)
            return std::nullopt;
    }
    return qMakePair(slot, row);
}

bool TimingSlotGrid::dragHover(const TimingModel& timing, const QPoint& globalPos) {
    const std::optional<QPair<int, int>> cell = dropCell(timing, globalPos);
    if (cell != m_hoverCell) {
        m_hoverCell = cell;
        m_body->update();
    }
    return cell.has_value();
}

void TimingSlotGrid::dragLeave() {
    if (!m_hoverCell)
        return;
    m_hoverCell.reset();
    m_body->update();
}

void TimingSlotGrid::drop(const TimingModel& timing, const QPoint& globalPos) {
    const std::optional<QPair<int, int>> cell = dropCell(timing, globalPos);
    dragLeave();
    const bool inPlace = cell && timing.slotted && cell->first == timing.startSlot;
    if (cell && !inPlace && m_ops.onPlace)
        m_ops.onPlace(timing, cell->first);
}
