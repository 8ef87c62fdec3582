#pragma once

#include "core/router/route_match.h"

#include <QList>
#include <QString>
#include <optional>

namespace Redirects {
// How many redirects in a row the router follows before it shows its error page.
inline constexpr int limit = 5;

// The location to show instead of `path` (a path without its query), or nothing to keep it.
std::optional<QString> redirect(const QString& path, bool signedIn);

// The first location of a new router, from the one the platform reports.
QString initialLocation(const QString& platformDefault = QStringLiteral("/"));
} // namespace Redirects

// A location after its redirects: either the pages to show, or the error the router's error
// page explains (no route matched, or too many redirects).
struct Resolution {
    QString location;
    QList<RouteMatch> pages;
    QStringList redirectedFrom;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

Resolution resolveLocation(const QString& location, bool signedIn);

// "/ringing" with the payload and, only when given, the ringtone path as query parameters.
QString ringingLocation(const QString& payload, const std::optional<QString>& ringtonePath);
