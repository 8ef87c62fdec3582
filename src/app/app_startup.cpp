#include "app/app_startup.h"

#include "app/app_lifecycle_observer.h"
#include "app/draft_offer.h"
#include "app/ringing_handler.h"
#include "app/session_end.h"
#include "app/shell/app_shell_environment.h"
#include "app/shell/window_resize_frame.h"
#include "app/store_check_notice.h"
#include "app/store_problem_notice.h"
#include "app/sync_conflict_notes.h"
#include "app/tolvane_app.h"
#include "app/window_placement_keeper.h"
#include "core/database/database_provider.h"
#include "core/managers/activity_log_store.h"
#include "core/managers/alarm_manager_provider.h"
#include "core/managers/app_managers.h"
#include "core/managers/notification_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/persistence/preferences.h"
#include "core/platform/audio_loop.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "core/platform/ui/qt_window_control.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/work_in_flight.h"
#include "core/router/router_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/asset_loader.h"
#include "core/utils/delay_scale.h"
#include "core/utils/spawn.h"
#include "features/notifications/services/notification_centre_sink.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

AppStartup::AppStartup(std::unique_ptr<AssetLoader> assets)
    : _ownAssets(assets ? std::move(assets) : std::make_unique<AssetLoader>(AssetLoader::defaultRoot()))
    , _notifications(std::make_unique<NotificationManager>())
    , _assets(_ownAssets.get())
    , _drawingAssetsBefore(AssetLoader::installForDrawing(_assets)) {
}

AppStartup::~AppStartup() {
    // Views first, then the holders they read.
    _window.reset();
    _shell.reset();
    AssetLoader::installForDrawing(_drawingAssetsBefore);
    if (_registry)
        _registry->read(notificationManagerProvider)->setInAppSink(nullptr);
    _notificationSink.reset();
    _registry.reset();
}

namespace {
// A flush asked for after the registry (and the logger with it) went does nothing.
std::function<void()> activityLogFlush(UserActivityLogger* logger) {
    return [logger = QPointer<UserActivityLogger>(logger)] {
        if (logger)
            spawn(logger->flushNow(), QStringLiteral("activity log flush"));
    };
}
} // namespace

QCoro::Task<> AppStartup::initNotifications() {
    co_await _notifications->init();
}

QCoro::Task<QString> AppStartup::loadSavedLanguage() {
    co_return co_await ::loadSavedLanguage();
}

void AppStartup::setLocale(const QString& languageCode) {
    ::setLocale(languageCode);
}

QCoro::Task<QString> AppStartup::loadSavedPaletteId() {
    co_return co_await ::loadSavedPaletteId();
}

QCoro::Task<> AppStartup::loadValidationRules() {
    co_await ValidatorManager::loadSchema(*_assets);
}

QCoro::Task<> AppStartup::setUpWindow() {
    // The application draws its own title bar with the window buttons.
    _window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    _window->setObjectName(QStringLiteral("mainWindow"));
    co_await WindowPlacementKeeper::restoreAndKeep(_window.get());
    if (_windowMade)
        _windowMade(_window.get());
}

Registry& AppStartup::createRegistry() {
    _registry = std::make_unique<Registry>();
    // The asset loader and the notification service started before the registry; from here on
    // the registry owns them. The loader comes first, so it goes last.
    _registry->override(assetLoaderProvider, _ownAssets.release());
    _registry->override(notificationManagerProvider, _notifications.release());
    _registry->override<FileDialogs>(fileDialogsProvider, new QtFileDialogs(_window.get()));
    return *_registry;
}

void AppStartup::createStore(Registry& registry) {
    AppDatabase* store = registry.read(databaseProvider);
    showStoreCheckProgress(store, _window.get(), registry);
    showStoreProblemsInUse(store, _window.get(), registry);
    // The file opens with the first operation: the alarm checker's first pass, moments later.
    registry.read(activityLoggerProvider)->init(std::make_shared<DatabaseActivityLogStore>(store));
}

void AppStartup::createManagers(Registry& registry) {
    registry.read(activityLoggerProvider)->setApi(registry.read(appManagersProvider)->apiManager());
}

void AppStartup::startLogFlushTimer() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(DelayScale::seconds(60));
    QObject::connect(timer, &QTimer::timeout, timer,
                     activityLogFlush(_registry->read(activityLoggerProvider)));
    timer->start();
}

void AppStartup::installNotificationHooks(Registry& registry) {
    _notificationSink = std::make_unique<NotificationCentreSink>(registry);
    NotificationManager* notifications = registry.read(notificationManagerProvider);
    notifications->setInAppSink(_notificationSink.get());
    notifications->setRingingHandler(showRingingPage);
    notifications->setRingingGate([&registry] { return sessionSettled(registry); });
    notifications->setRingingPreparer(SystemAudio::prepare);
    installDesktopAlerts(_window.get(), &registry, qApp);
}

void AppStartup::startAlarmChecks(Registry& registry) {
    registry.read(alarmManagerProvider);
}

void AppStartup::seedLanguageAndPalette(Registry& registry, const QString& languageCode,
                                        const QString& paletteId) {
    registry.read(currentLanguageCodeProvider)->set(languageCode);
    registry.read(currentPaletteIdProvider)->set(paletteId);
}

void AppStartup::persistPaletteChanges(Registry& registry) {
    registry.read(paletteIdPersistenceProvider);
}

void AppStartup::createUserState(Registry& registry) {
    // Restores the saved session in the background; until then the user is signed out.
    registry.read(authProvider);
    // The sync engine listens to the user's state from the first frame on.
    SyncService* sync = registry.read(syncServiceProvider);
    if (_notificationSink)
        followFieldConflicts(sync, _notificationSink.get());
}

void AppStartup::createNavigatorKey() {
    navigatorKey();
}

void AppStartup::showRootView(Registry& registry) {
    if (!_window) {
        // The window set-up failed: a plain window still shows the application.
        _window = std::make_unique<QWidget>();
        _window->resize(1280, 800);
    }
    _shell = std::make_unique<AppShellEnvironment>(registry);
    _rootView = new TolvaneApp(registry, *registry.read(routerProvider),
                               *registry.read(currentLanguageCodeProvider), *_shell);
    auto* observer =
        new AppLifecycleObserver(_rootView, activityLogFlush(registry.read(activityLoggerProvider)));
    auto* layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(observer);
    _window->show();
    // Without the system's frame the window brings its own resize edges.
    if (_window->windowFlags() & Qt::FramelessWindowHint)
        new WindowResizeFrame(_window.get(), std::make_shared<QtWindowControl>(_window.get()), _window.get());
    spawn(showStoreProblemIfAny(registry.read(databaseProvider), _window.get(), registry),
          QStringLiteral("store check"));
    offerKeptDrafts(registry, _window.get());
    if (_rootViewShown)
        _rootViewShown(registry, _rootView);
}

void AppStartup::reportFailure(const QString& step, const QString& message) {
    qWarning().noquote() << "Start-up goes on without" << step << ":" << message;
}

void AppStartup::bringWindowForward() {
    if (!_window)
        return;
    if (_window->isMinimized())
        _window->showNormal();
    _window->raise();
    _window->activateWindow();
    SnackBar::show(_window.get(), t().appAlreadyRunning());
}

void AppStartup::closeForSignal(int count) {
    // The first one closes the window as its close button does, but nothing asks: the questions
    // open are closed, and every editor keeps what is typed as a draft for the next start. The
    // last window closed ends the event loop. Another one ends at once.
    if (count == 1 && _window && _window->isVisible()) {
        qInfo("Closing on the system's request");
        SessionEnd::leaveWithoutAsking(_window.get());
        _window->close();
        if (!_window->isVisible())
            return;
    }
    qInfo("Ending on the system's request");
    QCoreApplication::quit();
}

void AppStartup::keepWorkForSessionEnd() {
    if (_window)
        SessionEnd::keepTypedWork(_window.get());
}

void AppStartup::finishPendingWork() {
    // The choices saved last (the window's placement at its close) reach the disk.
    Preferences::waitForWrites();
    if (!_registry)
        return;
    // A long pull or push stops at its next record rather than hold the end up until it is done:
    // a pull is fetched again, what a push did not send stays flagged.
    if (_registry->contains(syncServiceProvider)) {
        if (auto* sync = dynamic_cast<WorkInFlight*>(_registry->read(syncServiceProvider)))
            sync->finishWorkInFlight();
    }
    // A download under way ends now, however fast it arrives: nothing is left to take it in.
    if (_registry->contains(appManagersProvider))
        _registry->read(appManagersProvider)->finishWorkInFlight();
    AppDatabase* store = _registry->read(databaseProvider);
    // A check of the whole file still running would hold the end up for as long as it reads.
    store->abandonOpening();
    if (!store->finishPendingWork())
        qWarning().noquote() << "The store closes with" << store->operationsInFlight()
                             << "operations unfinished";
}

namespace {
QString whyNotStartedText(SingleInstance::Start start, const SingleInstance& instance) {
    if (start == SingleInstance::Start::StillClosing)
        return t().appStillClosing();
    if (start != SingleInstance::Start::Unwritable)
        return t().appAlreadyRunningNoAnswer();
    const WholeFile::Result& failure = instance.writeFailure();
    const QString folder = QDir::toNativeSeparators(QFileInfo(instance.lockPath()).absolutePath());
    return t().appCannotStart(folder, failure.diskFull ? t().syncReasonStoreFull() : failure.error);
}
} // namespace

QCoro::Task<> tellWhyNotStarted(SingleInstance::Start start, const SingleInstance& instance) {
    const QString code = co_await ::loadSavedLanguage();
    co_await LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(code));
    auto* box = new QMessageBox(QMessageBox::Information, t().appTitle(), whyNotStartedText(start, instance),
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, qApp, &QCoreApplication::quit);
    box->open();
}

TolvaneApp* AppStartup::rootView() const {
    return _rootView;
}
