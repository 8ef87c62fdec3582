#pragma once

#include <QColor>

// The everyday name nearest to a colour, for people who cannot see it (a screen reader reads a
// swatch by this name, not by its hex code). Neighbouring shades that a seeing person tells apart
// (the timing colours: orange and deep orange, blue and light blue) have names of their own.
enum class ColourName {
    Black,
    Grey,
    BlueGrey,
    White,
    Brown,
    Red,
    DeepOrange,
    Orange,
    Amber,
    Yellow,
    Lime,
    LightGreen,
    Green,
    Teal,
    Cyan,
    LightBlue,
    Blue,
    Indigo,
    DeepPurple,
    Purple,
    Pink
};

ColourName nearestColourName(const QColor& colour);
