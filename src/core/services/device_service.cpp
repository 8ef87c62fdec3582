/*
 * Registers this installation with the server by posting its stored ids, the device details and
 * the application version. registerCurrentDevice needs an access token, builds the payload, waits
 * for the client to be ready and posts. When the answer says the device id is taken, a new id goes
 * into the key-value store, and the next round picks it up there through _buildPayload.
 */
#include "core/services/device_service.h"

#include "core/managers/api_manager.h"
#include "core/services/device_info.h"
#include "core/services/key_value_store.h"
#include "core/utils/app_version.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>

namespace {
const QString kDeviceId = QStringLiteral("device_id");
const QString kPushToken = QStringLiteral("push_token");

// A 400 answer whose "device_id" says that id is taken.
bool deviceIdTaken(const ApiResponse& response) {
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    if (!doc.isObject())
        return false;
    // The field may be a text or a list of texts; a list is joined, so one matching entry is
    // enough. Another type leaves the text empty and counts as not taken.
    const QJsonValue v = doc.object().value(kDeviceId);
    QString text;
    if (v.isString()) {
        text = v.toString();
    } else if (v.isArray()) {
        QStringList parts;
        for (const QJsonValue& item : v.toArray())
            parts << item.toString();
        text = parts.join(QStringLiteral(", "));
    }
    return text.contains(QLatin1String("already exists"));
}
} // namespace

// A null store or an empty version selects the default. `info` and `api` may be null: both are
// checked before use.
DeviceService::DeviceService(std::shared_ptr<DeviceInfoSource> info, ApiManager* api,
                             std::shared_ptr<KeyValueStore> store, QString appVersion)
    : _info(std::move(info))
    , _api(api)
    , _store(store ? std::move(store) : std::make_shared<SettingsKeyValueStore>())
    , _appVersion(appVersion.isEmpty() ? ::appVersion() : std::move(appVersion)) {
}

QString DeviceService::_generateUuidV4() {
    quint8 bytes[16];
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes), 4);
    // Version and variant bits: the high half of byte 6 becomes 4 (0xAB turns into 0x4B), the top
    // two bits of byte 8 become 10 (0xFF turns into 0xBF).
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex());
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString DeviceService::_storedOrNew(const QString& key) {
    // An empty stored value counts as missing and is replaced.
    if (const std::optional<QString> stored = _store->value(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = _generateUuidV4();
    _store->setValue(key, made);
    return made;
}

OrderedJsonObject DeviceService::_buildPayload() {
    const QString deviceId = _storedOrNew(kDeviceId);
    const QString pushToken = _storedOrNew(kPushToken);
    std::optional<DeviceInfo> info;
    try {
        // Failing to read the details never stops the registration; placeholders are sent instead.
        info = _info ? _info->read() : std::nullopt;
    } catch (...) {
        info.reset();
    }
    const DeviceInfo d = info.value_or(DeviceInfo{QStringLiteral("Unknown Device"), QStringLiteral("unknown"),
                                                  QString(), QString(), QString()});
    return OrderedJsonObject{
        {kDeviceId, deviceId},
        {QStringLiteral("device_name"), d.deviceName},
        {QStringLiteral("platform"), d.platform},
        {QStringLiteral("os_version"), d.osVersion},
        {QStringLiteral("model"), d.model},
        {QStringLiteral("manufacturer"), d.manufacturer},
        {QStringLiteral("app_version"), _appVersion},
        {kPushToken, pushToken},
    };
}

QCoro::Task<void> DeviceService::registerCurrentDevice() {
    for (int renewals = 0; renewals <= kMaxIdRenewals; ++renewals) {
        if (!_api || !_api->hasAccessToken())
            co_return;
        std::optional<ApiResponse> response;
        // Built outside the try block, so an error from keeping the ids reaches the caller instead
        // of being logged as an unsent request.
        const OrderedJsonObject payload = _buildPayload();
        try {
            co_await _api->ready();
            response = co_await _api->post(_api->configPath(QStringLiteral("devices_path")), payload);
        } catch (const ApiAborted&) {
            // The client is closing; the registration is tried again at the next sign-in.
            co_return;
        } catch (const std::exception& e) {
            // The registration is tried again at the next sign-in.
            qWarning().noquote() << "Device registration was not sent:" << QString::fromUtf8(e.what());
            response.reset();
        }
        // Success, other errors and a failed send (no response) end here; a 400 about a taken id
        // goes on.
        if (!response || response->statusCode != 400 || !deviceIdTaken(*response))
            co_return;
        _store->setValue(kDeviceId, _generateUuidV4());
    }
}
