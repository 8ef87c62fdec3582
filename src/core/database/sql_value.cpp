/*
 * Converts stored values between SQLite's kinds, looks up row values by column name and hashes
 * values. Each conversion tests the kinds a value can hold in turn and falls through to a neutral
 * result for NULL. The hashes choose their input by kind, in step with the equality of values.
 */
#include "core/database/sql_value.h"

#include <QHash>
#include <cmath>

qint64 SqlValue::toInteger(bool* ok) const {
    if (ok)
        *ok = true;
    if (const auto* i = std::get_if<qint64>(&_v))
        return *i;
    if (const auto* d = std::get_if<double>(&_v))
        return qint64(std::trunc(*d));
    // Spaces around the number are accepted: " 42 " gives 42, while "12.5" or an empty text gives
    // 0 with ok false.
    if (const auto* s = std::get_if<QString>(&_v)) {
        bool parsed = false;
        const qint64 v = s->trimmed().toLongLong(&parsed);
        if (ok)
            *ok = parsed;
        return parsed ? v : 0;
    }
    if (ok)
        *ok = false;
    return 0;
}

double SqlValue::toReal() const {
    if (const auto* i = std::get_if<qint64>(&_v))
        return double(*i);
    if (const auto* d = std::get_if<double>(&_v))
        return *d;
    if (const auto* s = std::get_if<QString>(&_v))
        return s->toDouble();
    return 0.0;
}

QString SqlValue::toText() const {
    if (const auto* i = std::get_if<qint64>(&_v))
        return QString::number(*i);
    // Seventeen significant digits are enough to read back the same double, so 0.1 becomes
    // "0.10000000000000001".
    if (const auto* d = std::get_if<double>(&_v))
        return QString::number(*d, 'g', 17);
    if (const auto* s = std::get_if<QString>(&_v))
        return *s;
    return QString();
}

QString SqlValue::debugText() const {
    if (isNull())
        return QStringLiteral("NULL");
    if (isText())
        return QLatin1Char('\'') + toText() + QLatin1Char('\'');
    return toText();
}

SqlValue SqlRow::value(const QString& name) const {
    if (!_names)
        return {};
    // With duplicate column names the first one wins.
    const qsizetype i = _names->indexOf(name);
    return i < 0 ? SqlValue() : _values.at(i);
}

bool SqlRow::contains(const QString& name) const {
    return _names && _names->contains(name);
}

// Integer 5 and real 5.0 compare unequal, so they need not hash alike.
size_t qHash(const SqlValue& value, size_t seed) {
    if (value.isNull())
        return seed;
    if (value.isText())
        return qHash(value.toText(), seed);
    if (value.isReal())
        return qHash(value.toReal(), seed);
    return qHash(value.toInteger(), seed);
}

size_t qHash(const DbDateTime& value, size_t seed) {
    return qHash(value.toMSecsSinceEpoch(), seed);
}
