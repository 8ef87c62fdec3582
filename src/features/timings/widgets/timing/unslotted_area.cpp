/*
 * Lists timings as rows in a scroll area and serves both as a source and as a target of drags.
 * setTimings replaces the data and rebuilds the rows, but only as many as have been asked for so
 * far; scrolling or moving the focus near the end builds further pages. The event filter on each
 * row starts, moves and finishes a carry through the controller, which in turn calls dragHover,
 * dragLeave and drop here. Gestures do not change the list: they are reported through _ops, and a
 * new list has to come in through setTimings.
 */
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
    , _background(colorPrimary600)
    , _text(colorTextPrimary)
    , _ops(std::move(operations))
    , _drags(drags)
    , _title(new QLabel(this))
    , _empty(new QLabel(this))
    , _scroll(new QScrollArea(this))
    , _listHost(new QWidget)
    , _list(new QVBoxLayout(_listHost)) {
    setFixedHeight(areaHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    QFont titleFont = _title->font();
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(2);
    // The stretch stays the last item and pushes the rows to the top when they don't fill the
    // view. New rows are inserted before it.
    _list->addStretch(1);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // From here the scroll area owns the host, which was created without a parent.
    _scroll->setWidget(_listHost);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(_title);
    column->addWidget(_empty, 1);
    column->addWidget(_scroll, 1);
    QScrollBar* bar = _scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TimingUnslottedArea::buildMoreIfNearTheEnd);
    // The range changes once new rows are laid out, so a page too short to fill the view brings
    // the next one without any scrolling.
    connect(bar, &QScrollBar::rangeChanged, this, &TimingUnslottedArea::buildMoreIfNearTheEnd);
    if (_drags)
        _drags->addTarget(this);
    bindRetranslate(this, [this] { retranslate(); });
    setColors(colorPrimary600, colorTextPrimary);
    rebuild();
}

// The controller keeps a plain pointer to this area, so it has to be taken off the list. A carry
// begun here is cancelled first, as its release would no longer be handled.
TimingUnslottedArea::~TimingUnslottedArea() {
    if (_drags) {
        if (_carrying)
            _drags->cancel();
        _drags->removeTarget(this);
    }
}

void TimingUnslottedArea::retranslate() {
    _title->setText(t().unslottedTimings());
    // The list scrolls with the keys: it is read by its title.
    _scroll->setAccessibleName(t().unslottedTimings());
    _empty->setText(t().noTimings());
}

void TimingUnslottedArea::setColors(const QColor& colorPrimary600, const QColor& colorTextPrimary) {
    _background = colorPrimary600;
    _text = colorTextPrimary;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, _text);
    _title->setPalette(pal);
    _empty->setPalette(pal);
    update();
}

QList<UnslottedTile*> TimingUnslottedArea::tiles() const {
    return _tiles;
}

UnslottedTile* TimingUnslottedArea::tileFor(const QString& id) const {
    for (UnslottedTile* tile : _tiles) {
        if (tile->timing().id == id)
            return tile;
    }
    return nullptr;
}

void TimingUnslottedArea::setTimings(const QList<TimingModel>& timings,
                                     const std::optional<QString>& selectedId) {
    // An unchanged list keeps its rows, and with them the focus and a carry in progress.
    if (timings == _timings && selectedId == _selectedId)
        return;
    _timings = timings;
    _selectedId = selectedId;
    rebuild();
}

void TimingUnslottedArea::rebuild() {
    // Taken out first: hiding a focused row moves the focus, which must not build rows meanwhile.
    const QList<UnslottedTile*> old = std::exchange(_tiles, {});
    for (UnslottedTile* tile : old) {
        if (tile->hasFocus()) {
            // The area holds the focus while the rows are replaced, and buildRows passes it on to
            // the new row of the same timing.
            _focusId = tile->timing().id;
            setFocus();
        }
        // The release that would finish this carry comes through the row being discarded, so the
        // drag is called off here.
        if (tile == _pressed && _carrying && _drags) {
            _carrying = false;
            _drags->cancel();
        }
        tile->hide();
        // Deferred, because a signal of this very row may have led here, and it must outlive that
        // call.
        tile->deleteLater();
    }
    // As many rows as were reached before: the list keeps its place through reloads.
    buildRows(_wanted);
    _empty->setVisible(_timings.isEmpty());
    _scroll->setVisible(!_timings.isEmpty());
    fitHeight();
}

void TimingUnslottedArea::fitHeight() {
    if (!parentWidget())
        return;
    const QMargins margins = layout()->contentsMargins();
    const int titled = margins.top() + _title->sizeHint().height() + layout()->spacing() + margins.bottom();
    // The floor leaves room for the title and one full row, however low the parent is.
    int wanted = heightFor(parentWidget()->height(), titled + UnslottedTile::rowHeight);
    if (_timings.isEmpty()) {
        // Only as high as its title and the empty text need (the grid gets the rest), and never
        // so low that the text is cut.
        const int textWidth = qMax(1, width() - margins.left() - margins.right());
        const int text =
            _empty->hasHeightForWidth() ? _empty->heightForWidth(textWidth) : _empty->sizeHint().height();
        wanted = titled + text;
    }
    // Skipping an unchanged height spares a needless layout pass, since fitHeight runs at each
    // resize of the parent.
    if (height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted);
}

void TimingUnslottedArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrower area wraps the empty text onto more lines.
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void TimingUnslottedArea::buildRows(int count) {
    // A total, not an addition, and it never shrinks: with 40 wanted and 12 timings, 12 rows are
    // built, and a later list of 60 gets 40.
    _wanted = std::max(_wanted, count);
    // Giving a new row the focus asks for more rows: the loop below already builds them.
    if (_building)
        return;
    _building = true;
    const auto done = qScopeGuard([this] { _building = false; });
    // The limit is read again on each pass, so a nested call that raised _wanted is served by this
    // same loop.
    while (_tiles.size() < std::min(_wanted, int(_timings.size()))) {
        const int position = int(_tiles.size());
        const TimingModel& timing = _timings.at(position);
        auto* tile = new UnslottedTile(timing, _selectedId && *_selectedId == timing.id, _text, _listHost);
        // The handlers need a copy of their own: the reference points into _timings, which the
        // next setTimings replaces while the row may still exist.
        const TimingModel copy = timing;
        connect(tile, &UnslottedTile::tapped, this, [this, copy] {
            if (_ops.onToggle)
                _ops.onToggle(copy);
        });
        connect(tile, &UnslottedTile::doubleTapped, this, [this, copy] {
            if (_ops.onOpen)
                _ops.onOpen(copy);
        });
        connect(tile, &UnslottedTile::placeRequested, this, [this, copy] {
            if (_ops.onPlaceFirstFree)
                _ops.onPlaceFirstFree(copy);
        });
        tile->installEventFilter(this);
        _list->insertWidget(_list->count() - 1, tile);
        // Rows built later still follow the row before them in the Tab order.
        if (!_tiles.isEmpty())
            QWidget::setTabOrder(_tiles.constLast(), tile);
        // Shown now, not on the layout's next turn: a Tab pressed on the row before it must find it.
        tile->show();
        _tiles << tile;
        if (_entries)
            _entries->enter(tile, timing.id, position);
        // Given back only while the area still has the focus, so that a user who has moved
        // elsewhere is not pulled back.
        if (!_focusId.isEmpty() && _focusId == timing.id && hasFocus()) {
            tile->setFocus();
            _focusId.clear();
        }
    }
}

void TimingUnslottedArea::buildMoreIfNearTheEnd() {
    if (_tiles.size() >= _timings.size())
        return;
    // With a maximum of 900 and a page of 300, a value of 600 leaves 300 and builds more, while
    // 500 leaves 400 and does not. Without scrolling both ends are equal, which also builds.
    const QScrollBar* bar = _scroll->verticalScrollBar();
    // Within a view of the end (or no scrolling yet because the rows fill no view).
    if (bar->maximum() - bar->value() <= bar->pageStep())
        buildRows(int(_tiles.size()) + rowsPerPage);
}

// A fifth of the space, at most areaHeight, but the floor wins over both: 600 available gives 120
// if areaHeight allows it and the floor is lower.
int TimingUnslottedArea::heightFor(int available, int floor) {
    return qMax(floor, qMin(available / 5, int(areaHeight)));
}

void TimingUnslottedArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        // The height is a share of the parent's, so the parent's resizes have to be watched too.
        parentWidget()->installEventFilter(this);
        fitHeight();
    }
}

bool TimingUnslottedArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitHeight();
    auto* tile = qobject_cast<UnslottedTile*>(watched);
    // Focus on the last row built, or Tab pressed there, brings the next page first.
    const bool onwards =
        event->type() == QEvent::FocusIn ||
        (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab);
    // The filter runs before the row handles the key, so the next row exists by the time Tab looks
    // for it.
    if (tile && onwards && !_tiles.isEmpty() && tile == _tiles.constLast())
        buildRows(int(_tiles.size()) + rowsPerPage);
    if (!tile || !_drags)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Only noted, and the press still reaches the row, so a tap or double tap works as
            // long as the pointer stays within the drag distance.
            _pressed = tile;
            _pressGlobal = mouse->globalPosition().toPoint();
            _carrying = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (tile != _pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!_carrying && (global - _pressGlobal).manhattanLength() > QApplication::startDragDistance()) {
            // Rows are carried at once, without a long press.
            _carrying = true;
            // Otherwise the release at the end of the carry could still count as a tap.
            tile->gestures()->cancel();
            tile->setGhosted(true);
            // Taken from where the press began, as the pointer has already travelled the drag
            // distance by now.
            const QPoint grabbed = tile->mapFromGlobal(_pressGlobal);
            // The carried card is smaller than a row can be, so the grip is kept inside it: a row
            // held at y 45 gives 39, the last line of a card 40 px high.
            _drags->start(tile->timing(), tile, global,
                          QPoint(qMin(grabbed.x(), TimingRules::slotWidth - 1), qMin(grabbed.y(), 39)),
                          QSize(80, 40));
        }
        if (_carrying) {
            _drags->move(global);
            // Swallowed, so the row does not act on moves that belong to the carry.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (tile != _pressed || mouse->button() != Qt::LeftButton)
            break;
        // Both the pressed row and the carry flag are reset before finish, because the drop it
        // triggers may rebuild the list, which would take a carry still marked as running for one
        // to cancel.
        _pressed = nullptr;
        if (_carrying) {
            _carrying = false;
            tile->setGhosted(false);
            _drags->finish(mouse->globalPosition().toPoint());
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
    // Asked at each pointer step, so it repaints only when the pointer enters or leaves.
    if (over != _hovered) {
        _hovered = over;
        update();
    }
    return over;
}

void TimingUnslottedArea::dragLeave() {
    if (!_hovered)
        return;
    _hovered = false;
    update();
}

// dragHover accepts any timing, so a row let go over its own list also ends up here and is left as
// it is.
void TimingUnslottedArea::drop(const TimingModel& timing, const QPoint& globalPos) {
    Q_UNUSED(globalPos)
    dragLeave();
    // Only a timing that is on the grid can leave it.
    if (timing.slotted && _ops.onUnslot)
        _ops.onUnslot(timing);
}

void TimingUnslottedArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), _background);
    if (_hovered) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 px so that the 2 px frame is not clipped at the edge.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
