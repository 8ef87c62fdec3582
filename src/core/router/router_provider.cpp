#include "core/router/router_provider.h"

#include "core/session/auth_provider.h"

namespace {
const QString kSignedOut = QStringLiteral("signed out");
const QString kSignedIn = QStringLiteral("signed in");
const QString kSignedInBanned = QStringLiteral("signed in, banned");
} // namespace

const Provider<RouterNotifier> routerProvider(QStringLiteral("routerProvider"), [](Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    const auto signedIn = [auth] { return auth->state().status == AuthStatus::authenticated; };
    // Navigation starts again when someone signs in or out and when the user is banned or let
    // back in; nothing else the user's state holds resets it.
    const auto identity = [auth, signedIn] {
        if (!signedIn())
            return kSignedOut;
        return auth->state().isBanned ? kSignedInBanned : kSignedIn;
    };
    return new RouterNotifier(auth, signedIn, identity);
});

void prepareSignedInRouter(RouterNotifier& routers) {
    routers.prepare(kSignedIn, true);
}
