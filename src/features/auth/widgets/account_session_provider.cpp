#include "core/managers/app_managers.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/providers/auth_account_session.h"
#include "features/auth/widgets/sign_in_changes_question.h"

// Defined among the views: the question it gives the sign-in is a dialog.
const Provider<AccountSession>
accountSessionProvider(QStringLiteral("accountSessionProvider"), [](Registry& registry) -> AccountSession* {
    AuthNotifier* auth = registry.read(authProvider);
    // A sign-in that finds another account's unsent changes asks over the application's window.
    auth->setChangesQuestion([](AuthNotifier::ForeignChanges whose) {
        return askAboutForeignChanges(navigatorKey().currentNavigator(), whose);
    });
    return new AuthAccountSession(auth, registry.read(appManagersProvider)->validatorManager());
});
