/*
 * Builds the long-lived managers and ties their lifetimes together. The short constructor
 * delegates to the full one with the system's device information and a settings-backed store.
 * Space manager, font manager and server client become QObject children, while the validator and
 * the device service are held by unique_ptr.
 */
#include "core/managers/app_managers.h"

#include "core/managers/api_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/space_manager.h"
#include "core/managers/validator_manager.h"
#include "core/services/device_info.h"
#include "core/services/device_service.h"
#include "core/services/key_value_store.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"

AppManagers::AppManagers(const AssetLoader& assets, QObject* parent)
    : AppManagers(assets, nullptr, std::make_shared<SystemDeviceInfo>(),
                  std::make_shared<SettingsKeyValueStore>(), parent) {
}

AppManagers::AppManagers(const AssetLoader& assets, ApiManager* api,
                         std::shared_ptr<DeviceInfoSource> deviceInfo,
                         std::shared_ptr<KeyValueStore> keyValueStore, QObject* parent)
    : QObject(parent) {
    _spaceManager = new SpaceManager(assets, this);
    spawn(_spaceManager->load(), QStringLiteral("SpaceManager.load"));
    _fontManager = new FontManager(assets, this);
    spawn(_fontManager->load(), QStringLiteral("FontManager.load"));
    _apiManager = api ? api : new ApiManager(assets, this);
    // Takes ownership of a client passed in; for one made here the parent is already set.
    _apiManager->setParent(this);
    _validatorManager = std::make_unique<ValidatorManager>();
    // Comes after the server client, which it takes. Members are destroyed before QObject deletes
    // its children, so this service goes while the client still exists.
    _deviceService =
        std::make_unique<DeviceService>(std::move(deviceInfo), _apiManager, std::move(keyValueStore));
}

AppManagers::~AppManagers() = default;

void AppManagers::finishWorkInFlight() {
    _apiManager->finishWorkInFlight();
}

const Provider<AppManagers>
    appManagersProvider(QStringLiteral("appManagersProvider"), [](Registry& registry) {
        return new AppManagers(*registry.read(assetLoaderProvider));
    });
