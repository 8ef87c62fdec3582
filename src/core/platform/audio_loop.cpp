#include "core/platform/audio_loop.h"

#include "core/utils/asset_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace RingtoneRules {

bool isAudioFile(const QString& path) {
    static const QStringList suffixes{QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("ogg"),
                                      QStringLiteral("oga"),  QStringLiteral("m4a"),  QStringLiteral("aac"),
                                      QStringLiteral("flac"), QStringLiteral("opus"), QStringLiteral("wma")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

std::optional<QString> usableRingtone(const std::optional<QString>& ringtone) {
    if (!ringtone || ringtone->trimmed().isEmpty())
        return std::nullopt;
    const QString path = *ringtone;
    // Network paths ("\\server\share", "//server/share") and URLs are never opened.
    if (path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//")) ||
        path.contains(QStringLiteral("://")))
        return std::nullopt;
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !isAudioFile(path))
        return std::nullopt;
    return info.absoluteFilePath();
}

QString builtInSound(const AssetLoader& assets) {
    return assets.path(QStringLiteral("sounds/alarm.mp3"));
}

} // namespace RingtoneRules
