/*
 * Builds the shareable address of a note or page from the API manager's base URL and the web
 * origin found through the asset loader; copying goes through the same builder, so the clipboard
 * holds exactly that address.
 */
#include "features/pages/widgets/public_link.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "features/pages/models/page_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"

QString publicLinkOf(Registry& registry, const QString& kind, const QString& token) {
    // A null API manager counts as an empty base URL, which leaves the choice of origin to the
    // page rules.
    ApiManager* api = registry.read(appManagersProvider)->apiManager();
    return PageRules::publicLink(api ? api->baseUrl() : QString(), kind, token,
                                 PageRules::publicWebOrigin(*registry.read(assetLoaderProvider)));
}

void copyPublicLink(Registry& registry, QWidget* anchor, const QString& kind, const QString& token) {
    registry.read(clipboardProvider)->setText(publicLinkOf(registry, kind, token));
    SnackBar::show(anchor, t().linkCopied());
}
