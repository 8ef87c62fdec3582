#pragma once

#include "core/managers/json_body.h"

#include <QString>
#include <memory>
#include <qcorotask.h>

class ApiManager;
class DeviceInfoSource;
class KeyValueStore;

// Tells the server which installation the signed-in user is on. A failure of the server is silent
// (the registration goes again at the next sign-in); ids that cannot be kept on this installation
// end the registration with that error, before anything is sent: a registration under an id the
// next start would not know again would only add a device the user never has.
class DeviceService {
public:
    // A server that keeps answering "already exists" gets at most this many new ids per run.
    static constexpr int kMaxIdRenewals = 3;

    DeviceService(std::shared_ptr<DeviceInfoSource> info, ApiManager* api,
                  std::shared_ptr<KeyValueStore> store = nullptr, QString appVersion = QString());

    QCoro::Task<void> registerCurrentDevice();

    // 36 characters, version 4, from the system's secure random source.
    static QString _generateUuidV4();
    // The payload of this installation; makes and stores the ids on first use.
    OrderedJsonObject _buildPayload();

private:
    QString _storedOrNew(const QString& key);

    std::shared_ptr<DeviceInfoSource> _info;
    ApiManager* _api;
    std::shared_ptr<KeyValueStore> _store;
    QString _appVersion;
};
