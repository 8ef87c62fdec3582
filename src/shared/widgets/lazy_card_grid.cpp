#include "shared/widgets/lazy_card_grid.h"

#include "core/utils/card_grid_rules.h"
#include "shared/widgets/tab_chain.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>

LazyCardGrid::LazyCardGrid(const Shape& shape, MakeCard make, UpdateCard update, QWidget* parent)
    : QScrollArea(parent)
    , _shape(shape)
    , _make(std::move(make))
    , _update(std::move(update))
    , _canvas(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(_canvas);
    setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    _canvas->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardGrid::layoutCards);
}

void LazyCardGrid::setIds(const QStringList& ids) {
    _ids = ids;
    _tabOrderStale = true;
    layoutCards();
}

QList<QWidget*> LazyCardGrid::cards() const {
    QList<QWidget*> out;
    for (const QString& id : _ids) {
        if (QWidget* card = _cards.value(id))
            out << card;
    }
    return out;
}

void LazyCardGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutCards();
}

void LazyCardGrid::layoutCards() {
    // Hiding a focused card moves the focus on, and the scroll area scrolls the newly focused card
    // into view, which asks for a layout from inside this one: that one runs once this one is done.
    if (_laying) {
        _again = true;
        return;
    }
    const QScopedValueRollback<bool> laying(_laying, true);
    // A few passes at most, should each one move the focus again.
    for (int pass = 0; pass < 4; ++pass) {
        _again = false;
        placeCards();
        if (!_again)
            break;
    }
}

void LazyCardGrid::placeCards() {
    const int width = qMax(1, viewport()->width() > 0 ? viewport()->width() : this->width());
    // The column count follows the width the grid has, the cells the room beside the scroll bar.
    _columns =
        _shape.responsive ? cardGridColumns(this->width(), _shape.twoColumnsFrom, _shape.fourColumnsFrom) : 1;
    const int across = width - 2 * _shape.sideMargin - _shape.spacing * (_columns - 1);
    const int cellWidth = qMax(1, across / _columns);
    const int cellHeight = _shape.responsive ? cardCellHeight(cellWidth) : _shape.rowHeight;
    const int cardHeight = _shape.squareCards ? cellWidth : cellHeight;
    const int pitch = qMax(1, cellHeight + _shape.spacing);
    const int rows = int((_ids.size() + _columns - 1) / _columns);
    _canvas->setFixedSize(width, _shape.topMargin + rows * pitch + _shape.bottomRoom);

    const int top = verticalScrollBar()->value() - _shape.topMargin;
    const int bottom = top + viewport()->height();
    const int firstRow = qMax(0, top / pitch - 1);
    const int lastRow = qMin(rows - 1, bottom / pitch + 1);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    QSet<QString> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < _columns; ++col) {
            const int index = row * _columns + col;
            if (index >= _ids.size())
                break;
            const QString& id = _ids.at(index);
            wanted.insert(id);
            QWidget* card = _cards.value(id);
            if (!card) {
                card = _make(index, _canvas);
                _cards.insert(id, card);
                card->show();
                _tabOrderStale = true;
            }
            _update(card, index);
            const int x = _shape.sideMargin + col * (cellWidth + _shape.spacing);
            card->setGeometry(mirrored ? width - x - cellWidth : x, _shape.topMargin + row * pitch, cellWidth,
                              cardHeight);
        }
    }
    QList<QWidget*> dropped;
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (wanted.contains(it.key()) || (it.value()->hasFocus() && _ids.contains(it.key()))) {
            ++it;
            continue;
        }
        dropped << it.value();
        it = _cards.erase(it);
    }
    for (QWidget* card : std::as_const(dropped)) {
        card->hide();
        card->deleteLater();
    }
    // Tab goes from the grid through its cards in the items' order; Tab scrolls the card it
    // reaches into view, which builds the next ones. Set again only when it lags: most passes
    // (each step of a scroll) build no card.
    if (_tabOrderStale) {
        chainTabOrder(this, cards());
        _tabOrderStale = false;
    }
}
