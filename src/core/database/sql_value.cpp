#include "core/database/sql_value.h"

#include <QHash>
#include <cmath>

qint64 SqlValue::toInteger(bool* ok) const {
    if (ok)
        *ok = true;
    if (const auto* i = std::get_if<qint64>(&m_v))
        return *i;
    if (const auto* d = std::get_if<double>(&m_v))
        return qint64(std::trunc(*d));
    if (const auto* s = std::get_if<QString>(&m_v)) {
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
    if (const auto* i = std::get_if<qint64>(&m_v))
        return double(*i);
    if (const auto* d = std::get_if<double>(&m_v))
        return *d;
    if (const auto* s = std::get_if<QString>(&m_v))
        return s->toDouble();
    return 0.0;
}

QString SqlValue::toText() const {
    if (const auto* i = std::get_if<qint64>(&m_v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&m_v))
        return QString::number(*d, 'g', 17);
    if (const auto* s = std::get_if<QString>(&m_v))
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
    if (!m_names)
        return {};
    const qsizetype i = m_names->indexOf(name);
    return i < 0 ? SqlValue() : m_values.at(i);
}

bool SqlRow::contains(const QString& name) const {
    return m_names && m_names->contains(name);
}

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
