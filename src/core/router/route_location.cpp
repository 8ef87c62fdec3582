/*
 * Builds location texts from the route table's patterns: literal segments are copied, parameters
 * take the next value, and values and query items pass through the same encoding, so separators
 * inside them cannot be read as the location's own.
 */
#include "core/router/route_location.h"

#include <QUrl>

namespace {
QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QString routeLocation(RouteId id, const QStringList& values, const QueryItems& query) {
    const QStringList parts = routeDef(id).pattern.mid(1).split(QLatin1Char('/'));
    QString location;
    qsizetype next = 0;
    for (const QString& part : parts) {
        location += QLatin1Char('/');
        if (part.startsWith(QLatin1Char(':')))
            location += encoded(values.value(next++));
        else
            location += part;
    }
    // Too many values fail here as well as too few, in builds with assertions.
    Q_ASSERT(next == values.size());
    for (qsizetype i = 0; i < query.size(); ++i) {
        location += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        location += encoded(query.at(i).first) + QLatin1Char('=') + encoded(query.at(i).second);
    }
    return location;
}
