/*
 * Pure arithmetic on a time of day, with no state kept between calls. Text is parsed into hours,
 * minutes and seconds, one unit at a time is stepped, set or typed, and the result is formatted
 * back. The digit waiting for its pair is the caller's to keep: it passes the last result's
 * `pending` into the next typeDigit call.
 */
#include "core/utils/time_picker_rules.h"

#include <QStringList>
#include <QtGlobal>

namespace TimePickerRules {

Hms parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    // "12:5" has no third part, so it reads as 12 hours, 5 minutes and 0 seconds.
    const auto part = [&parts](int i) {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        const int v = parts.at(i).trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    return {part(0), part(1), part(2)};
}

int wrap(int value, int modulo) {
    // In C++ the remainder takes the sign of the dividend: -1 % 24 is -1, and adding 24 before the
    // second remainder gives 23.
    return ((value % modulo) + modulo) % modulo;
}

Hms step(Hms value, Unit unit, int delta) {
    switch (unit) {
    case Unit::Hours:
        value.hours = wrap(value.hours + delta + 24, 24);
        break;
    case Unit::Minutes:
        value.minutes = wrap(value.minutes + delta + 60, 60);
        break;
    case Unit::Seconds:
        value.seconds = wrap(value.seconds + delta + 60, 60);
        break;
    }
    return value;
}

int maximum(Unit unit) {
    return unit == Unit::Hours ? 23 : 59;
}

int valueOf(const Hms& value, Unit unit) {
    switch (unit) {
    case Unit::Hours:
        return value.hours;
    case Unit::Minutes:
        return value.minutes;
    case Unit::Seconds:
        return value.seconds;
    }
    return 0;
}

Hms withValue(Hms value, Unit unit, int set) {
    // Clamped, not wrapped as in step(): 75 minutes become 59, and -1 becomes 0.
    const int inRange = qBound(0, set, maximum(unit));
    switch (unit) {
    case Unit::Hours:
        value.hours = inRange;
        break;
    case Unit::Minutes:
        value.minutes = inRange;
        break;
    case Unit::Seconds:
        value.seconds = inRange;
        break;
    }
    return value;
}

Typed typeDigit(Unit unit, int pending, int digit) {
    const int largest = maximum(unit);
    // For hours, 2 pending and 3 typed make 23. With 7 typed the pair would be 27, so 7 starts
    // over, and completes the column at once because 70 is past 23.
    if (pending >= 0 && pending * 10 + digit <= largest)
        return {pending * 10 + digit, -1};
    // A first digit: it waits for a second one where a pair can still start with it.
    return {digit, digit * 10 <= largest ? digit : -1};
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString format(const Hms& value) {
    return twoDigits(value.hours) + QLatin1Char(':') + twoDigits(value.minutes) + QLatin1Char(':') +
           twoDigits(value.seconds);
}

int dragStep(double velocityY) {
    // Both limits are strict: a drag at exactly 50 px/s either way changes nothing.
    if (velocityY < -50.0)
        return 1;
    if (velocityY > 50.0)
        return -1;
    return 0;
}

int wheelStep(double deltaY) {
    if (deltaY < 0)
        return 1;
    if (deltaY > 0)
        return -1;
    return 0;
}

} // namespace TimePickerRules
