#pragma once

#include "core/services/device_info.h"
#include "core/services/key_value_store.h"

#include <QHash>

// An in-memory key-value store that counts its reads; with `failWrites` every write throws, as
// a full disk would.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    std::optional<QString> value(const QString& key) const override {
        ++reads;
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(it.value());
    }
    void setValue(const QString& key, const QString& value) override {
        if (failWrites)
            throw ValueNotKept("No space left on device", QStringLiteral("The disk is full."));
        values.insert(key, value);
    }

    QHash<QString, QString> values;
    mutable int reads = 0;
    bool failWrites = false;
};

// Device information fixed by the test; nothing when unavailable.
class FixedDeviceInfo final : public DeviceInfoSource {
public:
    std::optional<DeviceInfo> read() const override { return info; }

    std::optional<DeviceInfo> info =
        DeviceInfo{QStringLiteral("test-pc"), QStringLiteral("linux"), QStringLiteral("12"),
                   QStringLiteral("Debian GNU/Linux 12"), QString()};
};
