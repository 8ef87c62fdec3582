/*
 * Works out where a requested location leads. resolveLocation applies Redirects::redirect until it
 * has nothing more to change, then passes the final location to matchLocation, so the result
 * carries either pages or an error text. Only the path takes part in a redirect, and a replaced
 * location loses its query.
 */
#include "core/router/redirects.h"

#include "core/router/route_location.h"
#include "i18n/locale_settings.h"

std::optional<QString> Redirects::redirect(const QString& path, bool signedIn) {
    if (path == QLatin1String("/home"))
        return RoutePaths::workspaces;
    // Drops one slash per pass, since the empty last segment would match no route: signed out,
    // "/workspace/w1/" becomes "/workspace/w1" and then "/login".
    if (path.startsWith(QLatin1String("/workspace/")) && path.endsWith(QLatin1Char('/')))
        return path.chopped(1);
    if (!signedIn && path != RoutePaths::login)
        return RoutePaths::login;
    if (signedIn && path == RoutePaths::login)
        return RoutePaths::workspaces;
    return std::nullopt;
}

QString Redirects::initialLocation(const QString& platformDefault) {
    const QString path = splitLocation(platformDefault).path;
    if (path.isEmpty() || path == QLatin1String("/"))
        return RoutePaths::workspaces;
    return platformDefault;
}

Resolution resolveLocation(const QString& location, bool signedIn) {
    Resolution result;
    result.location = location;
    while (auto next = Redirects::redirect(splitLocation(result.location).path, signedIn)) {
        // Checked only once a further redirect is due, so five are followed and a sixth ends in
        // the error, with the pages left empty.
        if (result.redirectedFrom.size() == Redirects::limit) {
            const QStringList chain = QStringList(result.redirectedFrom) << result.location << *next;
            result.error = t().routeTooManyRedirects(chain.join(QStringLiteral(" → ")));
            return result;
        }
        result.redirectedFrom << result.location;
        result.location = *next;
    }
    result.pages = matchLocation(result.location);
    if (result.pages.isEmpty())
        result.error = t().routeNoPage(result.location);
    return result;
}

QString ringingLocation(const QString& payload, const std::optional<QString>& ringtonePath) {
    QueryItems query{{QStringLiteral("payload"), payload}};
    if (ringtonePath)
        query.append({QStringLiteral("ringtone"), *ringtonePath});
    return routeLocation(RouteId::Ringing, {}, query);
}
