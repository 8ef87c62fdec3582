/*
 * Reads a location back into pages. The path is cut into raw segments, which are compared with the
 * table's patterns until one fits; the parameters found and the query go into the last RouteMatch.
 * Cutting comes before decoding, since "a%2Fb" decoded first would turn into two segments.
 */
#include "core/router/route_match.h"

#include <QUrl>
#include <QUrlQuery>

std::optional<QString> RouteMatch::queryValue(const QString& name) const {
    const QUrlQuery q(query);
    // A parameter present without text gives an empty string, not nothing.
    if (!q.hasQueryItem(name))
        return std::nullopt;
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

LocationParts splitLocation(const QString& location) {
    // The fragment goes first, so a "?" inside it starts no query: "/a#b?c" gives "/a" and an
    // empty query.
    QString rest = location.section(QLatin1Char('#'), 0, 0);
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {rest, QString()};
    return {rest.left(mark), rest.mid(mark + 1)};
}

namespace {
// Raw segments of an absolute path: "/a/b" gives ["a", "b"]; "/a/" gives ["a", ""].
std::optional<QStringList> rawSegments(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path.mid(1).split(QLatin1Char('/'));
}

QString decodeSegment(const QString& segment) {
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

std::optional<QHash<QString, QString>> matchPattern(const QString& pattern, const QStringList& segments) {
    const QStringList parts = pattern.mid(1).split(QLatin1Char('/'));
    // Equal counts also keep segments.at(i) in range below.
    if (parts.size() != segments.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString value = decodeSegment(segments.at(i));
        if (parts.at(i).startsWith(QLatin1Char(':'))) {
            // A parameter always holds something: an empty segment names no record.
            if (value.isEmpty())
                return std::nullopt;
            params.insert(parts.at(i).mid(1), value);
        } else if (value != parts.at(i)) {
            return std::nullopt;
        }
    }
    return params;
}
} // namespace

QList<RouteMatch> matchLocation(const QString& location) {
    const LocationParts parts = splitLocation(location);
    const auto segments = rawSegments(parts.path);
    if (!segments)
        return {};
    for (const RouteDef& route : routeTable()) {
        auto params = matchPattern(route.pattern, *segments);
        if (!params)
            continue;
        QList<RouteMatch> pages;
        // The pattern serves as the parent's location as it stands, so a parent route must have no
        // parameters, as "/settings" has none.
        if (route.parent)
            pages.append(RouteMatch{*route.parent, routeDef(*route.parent).pattern, {}, {}});
        pages.append(RouteMatch{route.id, location.section(QLatin1Char('#'), 0, 0), *params, parts.query});
        return pages;
    }
    return {};
}
