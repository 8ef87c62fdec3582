#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The line glyphs of the wide layout's rails, drawn to fit a square.
namespace RailGlyphs {
enum class Glyph { Dashboard, Chart, People, Gear, Back, Person, SignOut };
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);
} // namespace RailGlyphs
