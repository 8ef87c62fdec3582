#pragma once

#include <QColor>
#include <QString>

// The colour as "rgba(r, g, b, a.aa)": the alpha as a fraction with two decimals, also when
// opaque, for style sheets and HTML that keep one form (cssColor in color_utils.h writes
// "#rrggbb" for an opaque colour).
QString cssRgba(const QColor& color);
