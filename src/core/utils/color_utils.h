#pragma once

#include <QColor>
#include <QString>

// Colour text as the application stores and shows it.

// "#RRGGBB" / "#AARRGGBB" (the "#" optional, white space around ignored). Anything else is read
// as an integer literal; text that is no number at all gives Material blue. Never fails.
QColor parseHexColor(const QString& text);

// Six upper-case hex digits of red, green and blue; no "#", alpha dropped.
QString colorToHex(const QColor& color);

// The "#rrggbb" form (lower case, alpha dropped) used wherever colours are handed on as text,
// e.g. the colour overrides of themed icons.
struct ColorToHex {
    static QString toHex(const QColor& color);
};

// top laid over bottom at `amount` (0..1), opaque.
QColor blendColors(const QColor& top, const QColor& bottom, double amount);
// The colour with its alpha multiplied by opacity.
QColor withOpacity(QColor color, double opacity);
// The colour as style sheet text: "#rrggbb" when opaque, else "rgba(r, g, b, a)".
QString cssColor(const QColor& color);

// Colour channels as 8-bit values: channel × 255, rounded, limited to 0..255.
QRgb colorToArgb(const QColor& color);
