#include "core/platform/audio_loop.h"

#include "core/utils/asset_loader.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QTimer>
#include <dlfcn.h>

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

namespace {
// Plays nothing: every play() is reported as failed, as a file that cannot be decoded is.
class SilentAudioLoop final : public AudioLoop {
public:
    using AudioLoop::AudioLoop;
    void play(const QString&) override {
        QTimer::singleShot(0, this, [this] { Q_EMIT failed(); });
    }
    void stop() override {}
};

using CreateLoop = AudioLoop* (*)(QObject*);

// The player module lies beside this library, in the build tree as where it is installed.
QString moduleBesideThisLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SystemAudio::createLoop), &info) == 0 || !info.dli_fname)
        return QStringLiteral("libtolvane_audio.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
        .absoluteDir()
        .filePath(QStringLiteral("libtolvane_audio.so"));
}

CreateLoop loadCreateLoop() {
    static const CreateLoop create = [] {
        QLibrary module(moduleBesideThisLibrary());
        const auto found = reinterpret_cast<CreateLoop>(module.resolve("tolvane_create_audio_loop"));
        if (!found)
            qWarning().noquote() << "Alarm sounds cannot be played:" << module.errorString();
        return found;
    }();
    return create;
}
} // namespace

namespace SystemAudio {

void selectFfmpegBackend() {
    // The GStreamer back end of Debian's packages plays only what the installed GStreamer plugins
    // decode; FFmpeg decodes every format the picker offers.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

AudioLoop* createLoop(QObject* parent) {
    if (const CreateLoop create = loadCreateLoop())
        return create(parent);
    return new SilentAudioLoop(parent);
}

} // namespace SystemAudio
