#include "features/auth/widgets/account_session.h"

#include <stdexcept>

const Provider<AccountSession>
accountSessionProvider(QStringLiteral("accountSessionProvider"), [](Registry&) -> AccountSession* {
    throw std::logic_error("no account session in place");
});
