#pragma once

#include <QColor>
#include <QString>

// The colour as style sheet text "rgba(r, g, b, a.aa)", its alpha always written out (0.00 to
// 1.00).
QString cssRgba(const QColor& color);
