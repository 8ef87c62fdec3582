#include "features/timings/widgets/timing/unslotted_area.h"

#include "features/timings/models/timing_rules.h"
#include "features/timings/widgets/timing/unslotted_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/tap_gestures.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

TimingUnslottedArea::TimingUnslottedArea(QColor colorPrimary600, QColor colorTextPrimary,
                                         Operations operations, TimingDragController* drags, QWidget* parent)
    : QWidget(parent)
    , m_background(colorPrimary600)
    , m_text(colorTextPrimary)
    , m_ops(std::move(operations))
    , m_drags(drags)
    , m_title(new QLabel(this))
    , m_empty(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_listHost(new QWidget)
    , m_list(new QVBoxLayout(m_listHost)) {
    setFixedHeight(areaHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    m_list->addStretch(1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_listHost);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(m_title);
    column->addWidget(m_empty, 1);
    column->addWidget(m_scroll, 1);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TimingUnslottedArea::buildMoreIfNearTheEnd);
    connect(bar, &QScrollBar::rangeChanged, this, &TimingUnslottedArea::buildMoreIfNearTheEnd);
    if (m_drags)
        m_drags->addTarget(this);
    bindRetranslate(this, [this] { retranslate(); });
    setColors(colorPrimary600, colorTextPrimary);
    rebuild();
}

TimingUnslottedArea::~TimingUnslottedArea() {
    if (m_drags) {
        if (m_carrying)
            m_drags->cancel();
        m_drags->removeTarget(this);
    }
}

void TimingUnslottedArea::retranslate() {
    m_title->setText(t().unslottedTimings());
    m_empty->setText(t().noTimings());
}

void TimingUnslottedArea::setColors(const QColor& colorPrimary600, const QColor& colorTextPrimary) {
    m_background = colorPrimary600;
    m_text = colorTextPrimary;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_text);
    m_title->setPalette(pal);
    m_empty->setPalette(pal);
    update();
}

QList<UnslottedTile*> TimingUnslottedArea::tiles() const {
    return m_tiles;
}

UnslottedTile* TimingUnslottedArea::tileFor(const QString& id) const {
    for (UnslottedTile* tile : m_tiles) {
        if (tile->timing().id == id)
            return tile;
    }
    return nullptr;
}

void TimingUnslottedArea::setTimings(const QList<TimingModel>& timings,
                                     const std::optional<QString>& selectedId) {
    if (timings == m_timings && selectedId == m_selectedId)
        return;
    m_timings = timings;
    m_selectedId = selectedId;
    rebuild();
}

void TimingUnslottedArea::rebuild() {
    // Taken out first: hiding a focused row moves the focus, which must not build rows meanwhile.
    const QList<UnslottedTile*> old = std::exchange(m_tiles, {});
    for (UnslottedTile* tile : old) {
        if (tile->hasFocus()) {
            m_focusId = tile->timing().id;
            setFocus();
        }
        if (tile == m_pressed && m_carrying && m_drags) {
            m_carrying = false;
            m_drags->cancel();
        }
        tile->hide();
        tile->deleteLater();
    }
    // As many rows as were reached before: the list keeps its place through reloads.
    buildRows(m_wanted);
    m_empty->setVisible(m_timings.isEmpty());
    m_scroll->setVisible(!m_timings.isEmpty());
}

void TimingUnslottedArea::buildRows(int count) {
    m_wanted = std::max(m_wanted, count);
    // Giving a new row the focus asks for more rows: the loop below already builds them.
    if (m_building)
        return;
    m_building = true;
    const auto done = qScopeGuard([this] { m_building = false; });
    while (m_tiles.size() < std::min(m_wanted, int(m_timings.size()))) {
        const int position = int(m_tiles.size());
        const TimingModel& timing = m_timings.at(position);
        auto* tile =
            new UnslottedTile(timing, m_selectedId && *m_selectedId == timing.id, m_text, m_listHost);
        const TimingModel copy = timing;
        connect(tile, &UnslottedTile::tapped, this, [this, copy] {
            if (m_ops.onToggle)
                m_ops.onToggle(copy);
        });
        connect(tile, &UnslottedTile::doubleTapped, this, [this, copy] {
            if (m_ops.onOpen)
                m_ops.onOpen(copy);
        });
        connect(tile, &UnslottedTile::placeRequested, this, [this, copy] {
            if (m_ops.onPlaceFirstFree)
                m_ops.onPlaceFirstFree(copy);
        });
        tile->installEventFilter(this);
        m_list->insertWidget(m_list->count() - 1, tile);
        // Rows built later still follow the row before them in the Tab order.
        if (!m_tiles.isEmpty())
            QWidget::setTabOrder(m_tiles.constLast(), tile);
        // Shown now, not on the layout's next turn: a Tab pressed on the row before it must find it.
        tile->show();
        m_tiles << tile;
        if (m_entries)
            m_entries->enter(tile, timing.id, position);
        if (!m_focusId.isEmpty() && m_focusId == timing.id && hasFocus()) {
            tile->setFocus();
            m_focusId.clear();
        }
    }
}

void TimingUnslottedArea::buildMoreIfNearTheEnd() {
    if (m_tiles.size() >= m_timings.size())
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Within a view of the end (or no scrolling yet because the rows fill no view).
    if (bar->maximum() - bar->value() <= bar->pageStep())
        buildRows(int(m_tiles.size()) + rowsPerPage);
}

int TimingUnslottedArea::heightFor(int available) {
    constexpr int titleRow = 56;
    return qBound(titleRow, available / 4, int(areaHeight));
}

void TimingUnslottedArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setFixedHeight(heightFor(parentWidget()->height()));
    }
}

bool TimingUnslottedArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setFixedHeight(heightFor(parentWidget()->height()));
    auto* tile = qobject_cast<UnslottedTile*>(watched);
    // Focus on the last row built, or Tab pressed there, brings the next page first.
    const bool onwards =
        event->type() == QEvent::FocusIn ||
        (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab);
    if (tile && onwards && !m_tiles.isEmpty() && tile == m_tiles.constLast())
        buildRows(int(m_tiles.size()) + rowsPerPage);
    if (!tile || !m_drags)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = tile;
            m_pressGlobal = mouse->globalPosition().toPoint();
            m_carrying = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (tile != m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!m_carrying && (global - m_pressGlobal).manhattanLength() > QApplication::startDragDistance()) {
            // Rows are carried at once, without a long press.
            m_carrying = true;
            tile->gestures()->cancel();
            tile->setGhosted(true);
            const QPoint grabbed = tile->mapFromGlobal(m_pressGlobal);
            m_drags->start(tile->timing(), tile, global,
                           QPoint(qMin(grabbed.x(), TimingRules::slotWidth - 1), qMin(grabbed.y(), 39)),
                           QSize(80, 40));
        }
        if (m_carrying) {
            m_drags->move(global);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (tile != m_pressed || mouse->button() != Qt::LeftButton)
            break;
        m_pressed = nullptr;
        if (m_carrying) {
            m_carrying = false;
            tile->setGhosted(false);
            m_drags->finish(mouse->globalPosition().toPoint());
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TimingUnslottedArea::dragHover(const TimingModel& timing, const QPoint& globalPos) {
    Q_UNUSED(timing)
    const bool over = isVisible() && rect().contains(mapFromGlobal(globalPos));
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
    return over;
}

void TimingUnslottedArea::dragLeave() {
    if (!m_hovered)
        return;
    m_hovered = false;
    update();
}

void TimingUnslottedArea::drop(const TimingModel& timing, const QPoint& globalPos) {
    Q_UNUSED(globalPos)
    dragLeave();
    // Only a timing that is on the grid can leave it.
    if (timing.slotted && m_ops.onUnslot)
        m_ops.onUnslot(timing);
}

void TimingUnslottedArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_background);
    if (m_hovered) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
