#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The looks the note toolbar's glyph buttons share.
namespace ToolbarButtonLook {
// The glyphs' size, in pixels.
constexpr int glyphPixels = 15;
// A glyph button: the fill (transparent when invalid), the text colour, bold or not.
QString glyphButtonStyle(const QColor& fill, const QColor& text, bool bold = false);
// A style button's look on the toolbar, on or off.
QString styleButtonLook(const QWidget* button, bool active);
} // namespace ToolbarButtonLook
