#include "core/router/router_provider.h"

#include "core/session/auth_provider.h"

const Provider<RouterNotifier> routerProvider(QStringLiteral("routerProvider"), [](Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    const auto signedIn = [auth] { return auth->state().status == AuthStatus::authenticated; };
    // Navigation starts again when someone signs in or out and when the user is banned or let
    // back in; nothing else the user's state holds resets it.
    const auto identity = [auth, signedIn] {
        if (!signedIn())
            return QStringLiteral("signed out");
        return auth->state().isBanned ? QStringLiteral("signed in, banned") : QStringLiteral("signed in");
    };
    return new RouterNotifier(auth, signedIn, identity);
});
