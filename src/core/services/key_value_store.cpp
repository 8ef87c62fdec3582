#include "core/services/key_value_store.h"

#include "core/utils/whole_file.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <stdexcept>

namespace {
QSettings deviceSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tolvane"),
                     QStringLiteral("device"));
}

// A key or value the INI format writes as it is.
bool plain(const QString& text) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    return word.match(text).hasMatch();
}
} // namespace

std::optional<QString> SettingsKeyValueStore::value(const QString& key) const {
    const QSettings s = deviceSettings();
    const QVariant v = s.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void SettingsKeyValueStore::setValue(const QString& key, const QString& value) {
    QSettings s = deviceSettings();
    const QString path = s.fileName();
    // The file holds the installation's ids, words the INI format writes as they are: it is
    // written whole here, so that a write refused for want of room is told as such.
    QByteArray text = "[General]\n";
    bool asWritten = plain(key) && plain(value);
    for (const QString& other : s.allKeys()) {
        if (other == key)
            continue;
        const QString kept = s.value(other).toString();
        asWritten = asWritten && plain(other) && plain(kept);
        text += other.toUtf8() + '=' + kept.toUtf8() + '\n';
    }
    text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    WholeFile::Result saved;
    if (asWritten) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        saved = WholeFile::write(path, text);
    } else {
        s.setValue(key, value);
        s.sync();
        saved.ok = s.status() == QSettings::NoError;
        saved.error = QStringLiteral("the file cannot be written.");
    }
    if (saved)
        return;
    throw ValueNotKept(
        QStringLiteral("%1 could not be saved: %2")
            .arg(QDir::toNativeSeparators(path), saved.diskFull ? t().syncReasonStoreFull() : saved.error)
            .toStdString(),
        saved.diskFull ? t().syncReasonStoreFull() : t().syncReasonStore());
}
