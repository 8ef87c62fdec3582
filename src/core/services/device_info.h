#pragma once

#include <QString>
#include <optional>

// What the operating system tells about this computer, as sent with the device registration.
struct DeviceInfo {
    QString deviceName;
    QString platform;
    QString osVersion;
    QString model;
    QString manufacturer;
};

class DeviceInfoSource {
public:
    virtual ~DeviceInfoSource() = default;
    // Nothing when the information cannot be read.
    virtual std::optional<DeviceInfo> read() const = 0;
};

// The running system: the platform name the server knows it by and, for Windows and macOS,
// their maker; the version and product name as the system reports them.
class SystemDeviceInfo final : public DeviceInfoSource {
public:
    std::optional<DeviceInfo> read() const override;
};
