#include "core/services/key_value_store.h"

#include <QSettings>

std::optional<QString> SettingsKeyValueStore::value(const QString& key) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                QStringLiteral("device"));
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void SettingsKeyValueStore::setValue(const QString& key, const QString& value) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                QStringLiteral("device"));
    s.setValue(key, value);
    s.sync();
}
