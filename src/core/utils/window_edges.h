#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// The edges of a frameless window that a press at `pos` (in window coordinates) resizes: the
// band of `margin` pixels along each side, corners where two bands meet. Edges are the window's
// own sides on screen, the same in either reading direction. None outside the bands or outside
// the window.
Qt::Edges resizeEdgesAt(const QSize& window, const QPoint& pos, int margin);

// The cursor shape that shows which edges a press would resize.
Qt::CursorShape cursorForEdges(Qt::Edges edges);

// Where a drop-down of `popup` size opens for a button at `anchor` (both in screen coordinates)
// so that it stays inside `window`: below the button, its end edge on the button's end edge
// (the start edge in right-to-left layouts), moved in from any side it would cross, and above
// the button when there is no room below.
QPoint popupPositionInside(const QRect& anchor, const QSize& popup, const QRect& window, bool rightToLeft);
