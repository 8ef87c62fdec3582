#include "shared/widgets/lazy_card_grid.h"

#include "core/utils/card_grid_rules.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>

LazyCardGrid::LazyCardGrid(const Shape& shape, MakeCard make, UpdateCard update, QWidget* parent)
    : QScrollArea(parent)
    , m_shape(shape)
    , m_make(std::move(make))
    , m_update(std::move(update))
    , m_canvas(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_canvas);
    setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardGrid::layoutCards);
}

void LazyCardGrid::setIds(const QStringList& ids) {
    m_ids = ids;
    layoutCards();
}

QList<QWidget*> LazyCardGrid::cards() const {
    QList<QWidget*> out;
    for (const QString& id : m_ids) {
        if (QWidget* card = m_cards.value(id))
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
    if (m_laying) {
        m_again = true;
        return;
    }
    const QScopedValueRollback<bool> laying(m_laying, true);
    // A few passes at most, should each one move the focus again.
    for (int pass = 0; pass < 4; ++pass) {
        m_again = false;
        placeCards();
        if (!m_again)
            break;
    }
}

void LazyCardGrid::placeCards() {
    const int width = qMax(1, viewport()->width() > 0 ? viewport()->width() : this->width());
    // The column count follows the width the grid has, the cells the room beside the scroll bar.
    m_columns = m_shape.responsive ? cardGridColumns(this->width()) : 1;
    const int across = width - 2 * m_shape.sideMargin - m_shape.spacing * (m_columns - 1);
    const int cellWidth = qMax(1, across / m_columns);
    const int cellHeight = m_shape.responsive ? cardCellHeight(cellWidth) : m_shape.rowHeight;
    const int cardHeight = m_shape.squareCards ? cellWidth : cellHeight;
    const int pitch = qMax(1, cellHeight + m_shape.spacing);
    const int rows = int((m_ids.size() + m_columns - 1) / m_columns);
    m_canvas->setFixedSize(width, m_shape.topMargin + rows * pitch + m_shape.bottomRoom);

    const int top = verticalScrollBar()->value() - m_shape.topMargin;
    const int bottom = top + viewport()->height();
    const int firstRow = qMax(0, top / pitch - 1);
    const int lastRow = qMin(rows - 1, bottom / pitch + 1);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    QSet<QString> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < m_columns; ++col) {
            const int index = row * m_columns + col;
            if (index >= m_ids.size())
                break;
            const QString& id = m_ids.at(index);
            wanted.insert(id);
            QWidget* card = m_cards.value(id);
            if (!card) {
                card = m_make(index, m_canvas);
                m_cards.insert(id, card);
                card->show();
            }
            m_update(card, index);
            const int x = m_shape.sideMargin + col * (cellWidth + m_shape.spacing);
            card->setGeometry(mirrored ? width - x - cellWidth : x, m_shape.topMargin + row * pitch,
                              cellWidth, cardHeight);
        }
    }
    QList<QWidget*> dropped;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it.key()) || (it.value()->hasFocus() && m_ids.contains(it.key()))) {
            ++it;
            continue;
        }
        dropped << it.value();
        it = m_cards.erase(it);
    }
    for (QWidget* card : std::as_const(dropped)) {
        card->hide();
        card->deleteLater();
    }
}
