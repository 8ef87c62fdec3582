#pragma once

#include "core/providers/registry.h"
#include "core/providers/work_in_flight.h"

#include <QObject>
#include <memory>

class ApiManager;
class AssetLoader;
class DeviceInfoSource;
class DeviceService;
class FontManager;
class KeyValueStore;
class SpaceManager;
class ValidatorManager;

// The long-lived managers of the application, created once and kept for the life of the
// registry. It has no operations; readers take the manager they need. The registry has the
// server client end its requests before any holder goes (WorkInFlight).
class AppManagers final : public QObject, public WorkInFlight {
    Q_OBJECT

public:
    // Builds the five in their order: space and font managers (loading in the background), the
    // server client, the validator and the device service over the system's information.
    // The style managers and the server client read their files from `assets`, which outlives them.
    explicit AppManagers(const AssetLoader& assets, QObject* parent = nullptr);
    // Over a server client made elsewhere (tests), taking ownership of it.
    AppManagers(const AssetLoader& assets, ApiManager* api, std::shared_ptr<DeviceInfoSource> deviceInfo,
                std::shared_ptr<KeyValueStore> keyValueStore, QObject* parent = nullptr);
    ~AppManagers() override;

    ValidatorManager* validatorManager() const { return _validatorManager.get(); }
    ApiManager* apiManager() const { return _apiManager; }
    SpaceManager* spaceManager() const { return _spaceManager; }
    FontManager* fontManager() const { return _fontManager; }
    DeviceService* deviceService() const { return _deviceService.get(); }

    void finishWorkInFlight() override;

private:
    std::unique_ptr<ValidatorManager> _validatorManager;
    ApiManager* _apiManager = nullptr;
    SpaceManager* _spaceManager = nullptr;
    FontManager* _fontManager = nullptr;
    std::unique_ptr<DeviceService> _deviceService;
};

extern const Provider<AppManagers> appManagersProvider;
