#include "core/router/router_provider.h"

#include "features/auth/providers/auth_provider.h"

const Provider<RouterNotifier> routerProvider(QStringLiteral("routerProvider"), [](Registry& registry) {
    AuthNotifier* auth = registry.read(authProvider);
    return new RouterNotifier(auth, [auth] { return auth->state().status == AuthStatus::authenticated; });
});
