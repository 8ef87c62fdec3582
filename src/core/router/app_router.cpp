/*
 * Keeps the stack of pages and emits changed() when go, push or pop alters it. Locations are
 * resolved through resolveLocation with the sign-in state given at construction, and one that
 * fails becomes a single error page.
 */
#include "core/router/app_router.h"

AppRouter::AppRouter(bool signedIn, const QString& initialLocation, QObject* parent)
    : QObject(parent)
    , _signedIn(signedIn) {
    _pages = pagesFor(initialLocation);
}

QList<RouterPage> AppRouter::pagesFor(const QString& location) const {
    const Resolution resolution = resolveLocation(location, _signedIn);
    if (!resolution.ok()) {
        // The Workspaces id only fills the field; the error text is what makes isError() true.
        RouterPage page{{RouteId::Workspaces, resolution.location, {}, {}}, resolution.error};
        return {page};
    }
    QList<RouterPage> pages;
    for (const RouteMatch& match : resolution.pages)
        pages.append(RouterPage{match, {}});
    return pages;
}

void AppRouter::go(const QString& location) {
    _pages = pagesFor(location);
    Q_EMIT changed();
}

void AppRouter::push(const QString& location) {
    // Only the location's own page is stacked; a child route's parent page is not repeated.
    _pages.append(pagesFor(location).constLast());
    Q_EMIT changed();
}

void AppRouter::pop() {
    if (!canPop())
        return;
    _pages.removeLast();
    Q_EMIT changed();
}

void AppRouter::refresh() {
    const QString current = location();
    const Resolution resolution = resolveLocation(current, _signedIn);
    // When the redirect gives the same location, pushed pages survive; otherwise go() replaces the
    // whole stack.
    if (resolution.location != current)
        go(resolution.location);
}
