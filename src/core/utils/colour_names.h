#pragma once

#include <QColor>

// The everyday name nearest to a colour, for people who cannot see it (a screen reader reads a
// swatch by this name, not by its hex code).
enum class ColourName {
    Black,
    Grey,
    White,
    Brown,
    Red,
    Orange,
    Yellow,
    Green,
    Teal,
    Blue,
    Indigo,
    Purple,
    Pink
};

ColourName nearestColourName(const QColor& colour);
