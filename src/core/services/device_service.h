#pragma once

#include "core/managers/json_body.h"

#include <QString>
#include <memory>
#include <qcorotask.h>

class ApiManager;
class DeviceInfoSource;
class KeyValueStore;

// Tells the server which installation the signed-in user is on. Every failure is silent.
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
