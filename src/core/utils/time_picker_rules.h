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
// The largest value of a unit: 23 hours, 59 minutes or seconds (the smallest is 0).
int maximum(Unit unit);
// The value of one unit.
int valueOf(const Hms& value, Unit unit);
// The time with one unit set to `set`, brought into its range.
Hms withValue(Hms value, Unit unit, int set);

// A digit typed into a column. The first digit of a pair is the value at once; the second makes
// the pair, or, where the pair is past the unit's largest value, starts a new one. A pair, or a
// first digit that no second one could follow (3 and up for hours, 6 and up for the others),
// completes the column.
struct Typed {
    int value = 0;
    // The digit waiting for a second one, or -1 once the column is complete.
    int pending = -1;
    bool complete() const { return pending < 0; }
};
Typed typeDigit(Unit unit, int pending, int digit);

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
