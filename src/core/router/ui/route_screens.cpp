/*
 * Makes the widget for a routed page: settings gets its own screen, an error page shows its text,
 * and every other route gets a placeholder listing its location and parameters.
 */
#include "core/router/ui/route_screens.h"

#include "features/settings/screens/setting_screen.h"
#include "shared/widgets/placeholder_screen.h"

#include <QStringList>

namespace {
QString describe(const RouteMatch& match) {
    QStringList lines{match.location};
    QStringList names = match.params.keys();
    // Sorting makes the text the same whatever order the parameters are held in.
    names.sort();
    for (const QString& name : std::as_const(names))
        lines << name + QStringLiteral(": ") + match.params.value(name);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QWidget* buildRouteScreen(const RouterPage& page, Registry& registry) {
    if (page.isError())
        return new PlaceholderScreen(QStringLiteral("Page not found"), page.error);
    const RouteMatch& match = page.match;
    switch (match.id) {
    case RouteId::Settings:
        return new SettingScreen(registry);
    default:
        break;
    }
    return new PlaceholderScreen(routeDef(match.id).screen, describe(match));
}
