/*
 * Stateless geometry for a window that draws its own frame: which edges a press grabs, the cursor
 * that matches them, and where a drop-down fits.
 */
#include "core/utils/window_edges.h"

#include <algorithm>

Qt::Edges resizeEdgesAt(const QSize& window, const QPoint& pos, int margin) {
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= window.width() || pos.y() >= window.height())
        return {};
    Qt::Edges edges;
    // Left is tested before right and top before bottom, so opposite edges are never set together,
    // even in a window narrower than two margins.
    if (pos.x() < margin)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= window.width() - margin)
        edges |= Qt::RightEdge;
    if (pos.y() < margin)
        edges |= Qt::TopEdge;
    else if (pos.y() >= window.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape cursorForEdges(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QPoint popupPositionInside(const QRect& anchor, const QSize& popup, const QRect& window, bool rightToLeft) {
    // Uses left() + width() because QRect::right() is one pixel less. An anchor at 100, 40 wide,
    // with a popup 120 wide gives x = 20.
    int x = rightToLeft ? anchor.left() : anchor.left() + anchor.width() - popup.width();
    int y = anchor.top() + anchor.height();
    // The popup goes above only if it fits there whole; otherwise it stays below and the clamp
    // pulls it up, if need be over the anchor.
    if (y + popup.height() > window.top() + window.height() && anchor.top() - popup.height() >= window.top())
        y = anchor.top() - popup.height();
    // std::clamp needs a lower bound no greater than the upper one. The inner max keeps that true
    // for a popup larger than the window, which then starts at the window's left or top side.
    x = std::clamp(x, window.left(), std::max(window.left(), window.left() + window.width() - popup.width()));
    y = std::clamp(y, window.top(), std::max(window.top(), window.top() + window.height() - popup.height()));
    return {x, y};
}
