/*
 * Places items in wrapping rows, with one routine for both measuring and placing. heightForWidth()
 * runs arrange() without applying it to learn the height, and setGeometry() runs it again to move
 * the items, so the two cannot disagree. Row breaks are worked out anew on each run from the
 * items' size hints; nothing is cached.
 */
#include "shared/widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing, bool centred)
    : QLayout(parent)
    , _gap(spacing)
    , _centred(centred) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items; takeAt(0) answers null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int y = area.y();
    int i = 0;
    const int n = static_cast<int>(_items.size());
    while (i < n) {
        // Gather one row.
        int rowWidth = 0, rowHeight = 0, j = i;
        while (j < n) {
            const QSize s = _items.at(j)->sizeHint();
            // With width 200, gap 8 and items 90, 90 and 60 wide, the row grows to 90, then 188;
            // 256 would not fit, so the third item wraps. Centred, the first row starts at x = 6.
            const int next = rowWidth == 0 ? s.width() : rowWidth + _gap + s.width();
            // An item wider than the area still gets a row of its own, so each pass takes at least
            // one item.
            if (rowWidth > 0 && next > area.width())
                break;
            rowWidth = next;
            rowHeight = qMax(rowHeight, s.height());
            ++j;
        }
        int x = area.x() + (_centred ? qMax(0, (area.width() - rowWidth) / 2) : 0);
        for (int k = i; k < j; ++k) {
            const QSize s = _items.at(k)->sizeHint();
            // Right to left, the rows run from the right edge, as a box layout's do.
            if (apply)
                _items.at(k)->setGeometry(QStyle::visualRect(
                    direction, area, QRect(QPoint(x, y + (rowHeight - s.height()) / 2), s)));
            x += s.width() + _gap;
        }
        y += rowHeight + (j < n ? _gap : 0);
        i = j;
    }
    // y already includes the top margin, so only the bottom one is added.
    return y - rect.y() + m.bottom();
}
