#pragma once

#include "core/router/route_table.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using QueryItems = QList<QPair<QString, QString>>;

// The one way to build a location the router shows: the route's own pattern with its ":name"
// segments filled in order from `values`, each value percent-encoded as exactly one segment (so
// an id holding "/", "?", "#" or spaces stays inside its parameter), then the query items, keys
// and values percent-encoded alike. matchLocation decodes segment by segment, so the location
// always leads back to the same route with the same values.
//
//     routeLocation(RouteId::AlarmEdit, {workspaceId, alarmId})  // "/workspace/w1/alarm/a%2F1/edit"
//
// A value missing for a parameter leaves its segment empty, which matches no route: the router
// shows its error page rather than another record's screen.
QString routeLocation(RouteId id, const QStringList& values = {}, const QueryItems& query = {});
