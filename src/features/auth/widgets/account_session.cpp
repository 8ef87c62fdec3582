/*
 * Builds the account session that accountSessionProvider hands out, joining the sign-in notifier
 * with the application's validator manager, both read from the registry.
 */
#include "features/auth/widgets/account_session.h"

#include "core/managers/app_managers.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/widgets/auth_account_session.h"

const Provider<AccountSession>
accountSessionProvider(QStringLiteral("accountSessionProvider"), [](Registry& registry) -> AccountSession* {
    return new AuthAccountSession(registry.read(authProvider),
                                  registry.read(appManagersProvider)->validatorManager());
});
