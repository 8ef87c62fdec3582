/*
 * Describes the running computer through QSysInfo, with the platform name and maker chosen at
 * compile time.
 */
#include "core/services/device_info.h"

#include <QSysInfo>

std::optional<DeviceInfo> SystemDeviceInfo::read() const {
    DeviceInfo info;
    info.deviceName = QSysInfo::machineHostName();
    // Without a host name the whole answer is empty, and DeviceService then sends its own
    // placeholder values.
    if (info.deviceName.isEmpty())
        return std::nullopt;
#ifdef Q_OS_WIN
    info.platform = QStringLiteral("windows");
    info.manufacturer = QStringLiteral("Microsoft");
#elif defined(Q_OS_MACOS)
    info.platform = QStringLiteral("macos");
    info.manufacturer = QStringLiteral("Apple");
#else
    info.platform = QStringLiteral("linux");
#endif
    info.osVersion = QSysInfo::productVersion();
    info.model = QSysInfo::prettyProductName();
    return info;
}
