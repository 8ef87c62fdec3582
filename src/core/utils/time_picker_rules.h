#pragma once

#include <QString>

// The arithmetic of the HH:MM:SS picker: reading the start text, stepping a unit with
// wrap-around, and writing values back.
namespace TimePickerRules {
struct Hms {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    friend bool operator==(const Hms&, const Hms&) = default;
};

enum class Unit { Hours, Minutes, Seconds };

// Parts split at ":", each trimmed and read as an integer; a missing or unreadable part is 0.
// Values are not brought into range.
Hms parse(const QString& text);
// One step (+1 or -1) of one unit, wrapping within 24 hours or 60 minutes/seconds without
// carrying into the next unit.
Hms step(Hms value, Unit unit, int delta);
// A number with at least two digits.
QString twoDigits(int value);
QString format(const Hms& value);
// Non-negative remainder, for the neighbours shown above and below a column's value.
int wrap(int value, int modulo);

// What the end of a vertical drag does: +1 for faster than 50 px/s upwards (negative
// velocity), -1 for faster than 50 px/s downwards, 0 otherwise.
int dragStep(double velocityY);
// What a wheel turn does: +1 for a negative (upward) delta, -1 for a positive one, 0 for none.
int wheelStep(double deltaY);
} // namespace TimePickerRules
