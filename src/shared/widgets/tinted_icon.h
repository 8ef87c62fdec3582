#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// A monochrome SVG asset ("icons/glyph/icon-globe.svg") drawn in one colour at a square size,
// for icons painted inside cards; cached by path, colour, size and pixel ratio.
QPixmap tintedIcon(const QString& assetPath, const QColor& color, int size, qreal devicePixelRatio = 1.0);
