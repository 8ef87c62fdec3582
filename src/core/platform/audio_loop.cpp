#include "core/platform/audio_loop.h"

#include "core/utils/asset_loader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QLibrary>
#include <QMutex>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <qcorofuture.h>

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

// The player module lies beside this library, in the build tree as where it is installed.
QString moduleBesideThisLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SystemAudio::createLoop), &info) == 0 || !info.dli_fname)
        return QStringLiteral("libtolvane_audio.so");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname))
        .absoluteDir()
        .filePath(QStringLiteral("libtolvane_audio.so"));
}

// What the player module offers; all null where it cannot be loaded.
struct PlayerModule {
    AudioLoop* (*create)(QObject*) = nullptr;
    void (*prepare)() = nullptr;
    void (*end)() = nullptr;
};

// Loaded once, by whichever thread first asks (the pool's, when an alarm is prepared for).
const PlayerModule& playerModule() {
    static const PlayerModule module = [] {
        QLibrary library(moduleBesideThisLibrary());
        PlayerModule found{
            reinterpret_cast<AudioLoop* (*)(QObject*)>(library.resolve("tolvane_create_audio_loop")),
            reinterpret_cast<void (*)()>(library.resolve("tolvane_prepare_audio")),
            reinterpret_cast<void (*)()>(library.resolve("tolvane_end_audio"))};
        if (!found.create || !found.prepare || !found.end) {
            qWarning().noquote() << "Alarm sounds cannot be played:" << library.errorString();
            found = {};
        }
        return found;
    }();
    return module;
}

// The player thread ends with the application, and nothing starts it after that.
struct PlayerLifetime {
    QMutex lock;
    bool ended = false;
    bool moduleLoaded = false;
};

PlayerLifetime& playerLifetime() {
    static PlayerLifetime lifetime;
    return lifetime;
}

void endPlayers() {
    PlayerLifetime& lifetime = playerLifetime();
    const QMutexLocker locked(&lifetime.lock);
    lifetime.ended = true;
    if (lifetime.moduleLoaded && playerModule().end)
        playerModule().end();
}

// Once per process, from the UI thread: the players end with the application object.
void endPlayersWithTheApplication() {
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(endPlayers); });
}

// The preparation once started; touched on the UI thread only.
QFuture<void>& preparation() {
    static QFuture<void> started;
    return started;
}

// Runs `use` on the module, loaded if need be, unless the application has ended its players.
template <typename Use> void withPlayerModule(Use use) {
    const PlayerModule& module = playerModule();
    PlayerLifetime& lifetime = playerLifetime();
    const QMutexLocker locked(&lifetime.lock);
    lifetime.moduleLoaded = true;
    if (!lifetime.ended)
        use(module);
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
    endPlayersWithTheApplication();
    AudioLoop* loop = nullptr;
    withPlayerModule([&](const PlayerModule& module) {
        if (module.create)
            loop = module.create(parent);
    });
    return loop ? loop : new SilentAudioLoop(parent);
}

void prepareInBackground() {
    static std::once_flag started;
    std::call_once(started, [] {
        endPlayersWithTheApplication();
        auto done = std::make_shared<QPromise<void>>();
        preparation() = done->future();
        done->start();
        QThreadPool::globalInstance()->start([done] {
            withPlayerModule([](const PlayerModule& module) {
                if (module.prepare)
                    module.prepare();
            });
            done->finish();
        });
    });
}

QCoro::Task<> prepare() {
    prepareInBackground();
    QFuture<void> ready = preparation();
    co_await ready;
}

} // namespace SystemAudio
