#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line glyphs of the wide layout's rails, drawn to fit a square.
namespace RailGlyphs {
enum class Glyph { Dashboard, Chart, People, Gear, Back, Person, SignOut };
void draw(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& color);
// The glyph as a 20-pixel icon for buttons and menu entries.
QIcon icon(Glyph glyph, const QColor& color);
} // namespace RailGlyphs
