#include "features/settings/services/devices_api.h"

namespace {
// Braced lists stay out of coroutine bodies: GCC 12 mishandles their backing arrays there.
QList<QPair<QString, QString>> device(const QString& id) {
    return QList<QPair<QString, QString>>{{QStringLiteral("device_id"), id}};
}
} // namespace

QCoro::Task<ApiResponse> DevicesApi::list() {
    co_await _api.ready();
    co_return co_await _api.get(_api.configPath(QStringLiteral("devices_path")));
}

QCoro::Task<ApiResponse> DevicesApi::revoke(QString deviceId) {
    co_await _api.ready();
    const QString path = _api.fillPath(QStringLiteral("revoke_device_path"), device(deviceId));
    co_return co_await _api.del(path);
}
