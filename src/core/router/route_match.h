#pragma once

#include "core/router/route_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One page a location shows: the route, its decoded path parameters and the location it
// stands for (a parent page stands for its own path, e.g. "/settings" under "/settings/theme").
struct RouteMatch {
    RouteId id = RouteId::Workspaces;
    QString location;
    QHash<QString, QString> params;
    QString query;

    QString param(const QString& name) const { return params.value(name); }
    // A decoded query parameter, or nothing when the location does not carry it.
    std::optional<QString> queryValue(const QString& name) const;

    bool operator==(const RouteMatch&) const = default;
};

struct LocationParts {
    QString path;
    QString query;
};

// Splits "path?query#fragment" into its path and query (the fragment is dropped).
LocationParts splitLocation(const QString& location);

// The pages a location shows, a parent route's page first; empty when no route matches.
// Routes are tried in table order and the first whose whole pattern matches wins. Segments are
// percent-decoded one by one, so an encoded "/" stays inside its parameter.
QList<RouteMatch> matchLocation(const QString& location);
