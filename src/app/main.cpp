#include "app/app_startup.h"
#include "app/quit_signals.h"
#include "app/startup_activities.h"
#include "app/tolvane_application.h"
#include "core/database/database_connection.h"
#include "core/platform/audio_loop.h"
#include "core/utils/asset_loader.h"
#include "core/utils/command_line.h"
#include "core/utils/malloc_policy.h"
#include "core/utils/spawn.h"

#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>
#include <functional>

namespace {
// --help, --version and mistyped options are answered without a window and start nothing, so
// they work where no display is (a terminal over ssh, a packaging check).
int answerCommandLine(int argc, char* argv[], const CommandLineRequest& request) {
    QCoreApplication console(argc, argv);
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    QTimer::singleShot(0, &console, [request, program] {
        spawn(CommandLine::answer(request, program), QStringLiteral("command line"));
    });
    return console.exec();
}
} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = CommandLine::read(arguments);
    if (request.kind != CommandLineRequest::Kind::Run)
        return answerCommandLine(argc, argv, request);

    setUpMallocPolicy();
    SystemAudio::selectFfmpegBackend();
    // Everything a start runs beside its steps, with what each gains: app/startup_activities.h.
    StartupActivities activities(openConnection().resolvePath());
    TolvaneApplication app(argc, argv);
    // The shipped files: one loader, with its cache, for the whole process.
    auto assets = std::make_unique<AssetLoader>(AssetLoader::defaultRoot());
    activities.startBesideTheWindow(*assets);

    // A desktop session ending (or Ctrl+C) closes the window as its close button does, so the
    // store closes cleanly and the next start need not read it through. Watched before this start
    // listens for later ones: one that comes before the window ends the start as cleanly, its
    // socket file gone too.
    std::function<void(int)> onQuitSignal = [](int) { QCoreApplication::quit(); };
    QuitSignals quitSignals([&onQuitSignal](int count) { onQuitSignal(count); });

    // A second start on the same store brings the first one's window forward and ends; one whose
    // window is gone is waited for. Only when neither comes of it does this start say why itself.
    if (const SingleInstance::Start start = activities.becomeTheRunningInstance();
        start != SingleInstance::Start::Running) {
        if (start == SingleInstance::Start::Shown)
            return 0;
        spawn(tellWhyNotStarted(start, activities.instance()), QStringLiteral("second start"));
        return app.exec();
    }

    // Outlives the event loop: the window goes first, then the registry, whose store finishes
    // its queued work and closes its file.
    AppStartup startup(std::move(assets));
    startup.whenWindowMade([&activities](QWidget* window) { activities.prepareFirstFrame(window); });
    startup.whenRootViewShown([&activities](Registry& registry, QWidget* rootView) {
        activities.prepareFirstOpen(registry, rootView);
    });
    QObject::connect(&activities.instance(), &SingleInstance::showRequested, &app,
                     [&startup] { startup.bringWindowForward(); });
    // Once its window is gone the process only finishes its work: a later start waits for its end.
    const auto closing = [&activities] { activities.instance().markClosing(); };
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, closing);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, closing);
    onQuitSignal = [&startup](int count) { startup.closeForSignal(count); };
#if QT_CONFIG(sessionmanager)
    // Before the desktop session ends, its manager asks for the work in hand: nothing may ask then.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&startup](QSessionManager&) { startup.keepWorkForSessionEnd(); });
#endif
    spawn(runStartup(startup), QStringLiteral("start-up"));
    const int code = app.exec();
    // The quit's own work (aboutToQuit has run by now) reaches the store before anything closes.
    startup.finishPendingWork();
    // While the application object exists: its thread can end the listener only then.
    activities.instance().stopListening();
    return code;
}
