#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

// The edges of a frameless window that a press at `pos` (in window coordinates) resizes: the
// band of `margin` pixels along each side, corners where two bands meet. Edges are the window's
// own sides on screen, the same in either reading direction. None outside the bands or outside
// the window.
Qt::Edges resizeEdgesAt(const QSize& window, const QPoint& pos, int margin);

// The cursor shape that shows which edges a press would resize.
Qt::CursorShape cursorForEdges(Qt::Edges edges);
