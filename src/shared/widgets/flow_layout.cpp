#include "shared/widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing, bool centred)
    : QLayout(parent)
    , m_gap(spacing)
    , m_centred(centred) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int y = area.y();
    int i = 0;
    const int n = static_cast<int>(m_items.size());
    while (i < n) {
        // Gather one row.
        int rowWidth = 0, rowHeight = 0, j = i;
        while (j < n) {
            const QSize s = m_items.at(j)->sizeHint();
            const int next = rowWidth == 0 ? s.width() : rowWidth + m_gap + s.width();
            if (rowWidth > 0 && next > area.width())
                break;
            rowWidth = next;
            rowHeight = qMax(rowHeight, s.height());
            ++j;
        }
        int x = area.x() + (m_centred ? qMax(0, (area.width() - rowWidth) / 2) : 0);
        for (int k = i; k < j; ++k) {
            const QSize s = m_items.at(k)->sizeHint();
            if (apply)
                m_items.at(k)->setGeometry(QRect(QPoint(x, y + (rowHeight - s.height()) / 2), s));
            x += s.width() + m_gap;
        }
        y += rowHeight + (j < n ? m_gap : 0);
        i = j;
    }
    return y - rect.y() + m.bottom();
}
