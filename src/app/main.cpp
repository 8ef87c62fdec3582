#include "app/app_startup.h"
#include "app/quit_signals.h"
#include "app/tolvane_application.h"
#include "core/database/database_connection.h"
#include "core/managers/aes_gcm.h"
#include "core/managers/notification_manager.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/platform/audio_loop.h"
#include "core/platform/local_notifications_dbus.h"
#include "core/services/single_instance.h"
#include "core/utils/asset_loader.h"
#include "core/utils/command_line.h"
#include "core/utils/malloc_policy.h"
#include "core/utils/spawn.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <fontconfig/fontconfig.h>
#include <future>
#include <thread>

int main(int argc, char* argv[]) {
    setUpMallocPolicy();
    // --help, --version and mistyped options are answered without a window, so they work
    // where no display is (a terminal over ssh, a packaging check).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = CommandLine::read(arguments);
    if (request.kind != CommandLineRequest::Kind::Run) {
        QCoreApplication console(argc, argv);
        const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
        QTimer::singleShot(0, &console, [request, program] {
            spawn(CommandLine::answer(request, program), QStringLiteral("command line"));
        });
        return console.exec();
    }

    SystemAudio::selectFfmpegBackend();
    // One instance per store. Taking the lock writes its file through to the disk, which can
    // take tens of milliseconds: it is taken on a thread while the toolkit starts, and the
    // socket a later start asks over is made there too.
    // The same thread has the beginning of the store read ahead, for the start's first queries.
    const QString storePath = openConnection().resolvePath();
    SingleInstance instance(QFileInfo(storePath).absolutePath());
    std::future<bool> locked = std::async(std::launch::async, [&instance, storePath] {
        readStoreBeginningAhead(storePath);
        const bool taken = instance.takeLock();
        if (taken)
            instance.prepareToListen();
        return taken;
    });
    // The toolkit comes first: every later step uses it.
    TolvaneApplication app(argc, argv);
    // Start-up reads some system files that the first screens need and that take milliseconds
    // each: the font configuration (the first text laid out waits for it), the cipher library's
    // configuration (a saved sign-in is opened with it) and the system time zone (local times).
    // One thread reads them, while start-up builds the window. Not sooner: reading them while
    // the toolkit starts slowed the toolkit's own start.
    std::jthread readers([] {
        FcInit();
        AesGcm::prepare();
        NotificationManager::readSystemTimeZone();
    });
    // A saved sign-in is read with the secret store's key: when there is one, the key's lookup
    // starts now, on the keychain's own thread, and is done by the time start-up asks for it.
    if (QFile::exists(TokenStorage::defaultFilePath())) {
        spawn([]() -> QCoro::Task<> { co_await SecretProtector::platformDefault()->hasKey(); }(),
              QStringLiteral("secret store key"));
    }
    // Desktop notifications speak over the session bus: its connection is made meanwhile.
    FreedesktopNotifications::connectSessionBusMeanwhile();
    // The shipped files: one loader, with its cache, for the whole process.
    auto assets = std::make_unique<AssetLoader>(AssetLoader::defaultRoot());
    setApplicationIdentity(*assets);

    // A second start brings the first one's window forward and ends. Only when the running one
    // does not answer does this start say so itself.
    if (!locked.get()) {
        if (instance.askRunningInstanceToShow())
            return 0;
        spawn(tellAlreadyRunningWithoutAnswer(), QStringLiteral("second start"));
        return app.exec();
    }
    instance.listen();

    // Outlives the event loop: the window goes first, then the registry, whose store finishes
    // its queued work and closes its file.
    AppStartup startup(std::move(assets));
    QObject::connect(&instance, &SingleInstance::showRequested, &app,
                     [&startup] { startup.bringWindowForward(); });
    // A desktop session ending (or Ctrl+C) closes the window as its close button does, so the
    // store closes cleanly and the next start need not read it through.
    QuitSignals quitSignals([&startup](int count) { startup.closeForSignal(count); });
    spawn(runStartup(startup), QStringLiteral("start-up"));
    const int code = app.exec();
    // The quit's own work (aboutToQuit has run by now) reaches the store before anything closes.
    startup.finishPendingWork();
    return code;
}
