#include "app/draft_offer.h"

#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/router/router_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/editor_drafts.h"
#include "core/session/auth_provider.h"
#include "core/utils/spawn.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace {
QCoro::Task<> offerLatest(AppDatabase* store, AuthNotifier* auth, QPointer<QWidget> window,
                          QPointer<AppRouter> router) {
    QStringList places;
    try {
        QCoro::Task<QStringList> reading = EditorDrafts::places(store);
        places = co_await std::move(reading);
    } catch (const std::exception& e) {
        qWarning("The kept drafts could not be read: %s", e.what());
        co_return;
    }
    // Offered to the pages it was read for only.
    if (!window || !router || !router->signedIn() || auth->state().isBanned)
        co_return;
    for (const QString& place : std::as_const(places)) {
        if (!place.startsWith(QLatin1Char('/')))
            continue;
        SnackBar::showWithAction(window, t().draftsKept(), t().openAction(), [router, place] {
            RootNavigator* navigator = navigatorKey().currentNavigator();
            if (navigator && navigator->router() == router)
                navigator->push(place);
        });
        co_return;
    }
}
} // namespace

void offerKeptDrafts(Registry& registry, QWidget* window) {
    RouterNotifier* routers = registry.read(routerProvider);
    AppDatabase* store = registry.read(databaseProvider);
    AuthNotifier* auth = registry.read(authProvider);
    const auto offer = [routers, store, auth, target = QPointer<QWidget>(window)] {
        AppRouter* router = routers->state();
        if (router && router->signedIn())
            spawn(offerLatest(store, auth, target, router), QStringLiteral("draft offer"));
    };
    QObject::connect(routers, &HolderBase::changed, window, offer);
    offer();
}
