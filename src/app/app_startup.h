#pragma once

#include "app/startup_sequence.h"
#include "core/services/single_instance.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppShellEnvironment;
class AssetLoader;
class NotificationCentreSink;
class NotificationManager;
class TolvaneApp;

// Shown by a start of the application that cannot run (`start`, as `instance` found it: another
// instance did not answer or is still closing, or its folder cannot be written); the start ends
// when the message is closed.
QCoro::Task<> tellWhyNotStarted(SingleInstance::Start start, const SingleInstance& instance);

// The application's own start-up steps. Owns what start-up creates for the life of the
// process: the window is closed and destroyed before the registry, so views never outlive the
// holders they read.
class AppStartup final : public StartupSteps {
public:
    // The shipped files are read through `assets` by every step and, once the registry exists,
    // by everything the registry holds; the drawing helpers read them there for as long as this
    // start-up's views live. Without one, a loader over AssetLoader::defaultRoot().
    explicit AppStartup(std::unique_ptr<AssetLoader> assets = nullptr);
    ~AppStartup() override;

    QWidget* window() const { return _window.get(); }
    // Called with the window once it is made and placed, while it is still hidden.
    void whenWindowMade(std::function<void(QWidget*)> then) { _windowMade = std::move(then); }
    // Called with the registry and the root view once the root view is shown.
    void whenRootViewShown(std::function<void(Registry&, QWidget*)> then) {
        _rootViewShown = std::move(then);
    }
    TolvaneApp* rootView() const;

    QCoro::Task<> initNotifications() override;
    QCoro::Task<QString> loadSavedLanguage() override;
    void setLocale(const QString& languageCode) override;
    QCoro::Task<QString> loadSavedPaletteId() override;
    QCoro::Task<> loadValidationRules() override;
    QCoro::Task<> setUpWindow() override;
    Registry& createRegistry() override;
    void createStore(Registry& registry) override;
    void createManagers(Registry& registry) override;
    void startLogFlushTimer() override;
    void installNotificationHooks(Registry& registry) override;
    void startAlarmChecks(Registry& registry) override;
    void seedLanguageAndPalette(Registry& registry, const QString& languageCode,
                                const QString& paletteId) override;
    void persistPaletteChanges(Registry& registry) override;
    void createUserState(Registry& registry) override;
    void createNavigatorKey() override;
    void showRootView(Registry& registry) override;
    void reportFailure(const QString& step, const QString& message) override;

    // A later start of the application asked for this one: its window comes forward and says
    // that the application was already running.
    void bringWindowForward();
    // The system asked the application to end (SIGTERM, SIGINT, SIGHUP; `count` of them so far):
    // it ends without asking anything, every editor's typing kept as a draft.
    void closeForSignal(int count);
    // The desktop session is about to end (the session manager asks the application to keep its
    // data, and may yet cancel): the questions open close and the editors keep drafts.
    void keepWorkForSessionEnd();
    // After the event loop has ended: work the quit started (the activity-log flush, a
    // clearing) reaches the store before the store closes.
    void finishPendingWork();

private:
    // Until the registry is created; then the registry owns them.
    std::unique_ptr<AssetLoader> _ownAssets;
    std::unique_ptr<NotificationManager> _notifications;
    // The one loader of the process, wherever it is owned.
    AssetLoader* _assets = nullptr;
    const AssetLoader* _drawingAssetsBefore = nullptr;
    std::unique_ptr<Registry> _registry;
    std::unique_ptr<AppShellEnvironment> _shell;
    std::unique_ptr<NotificationCentreSink> _notificationSink;
    std::unique_ptr<QWidget> _window;
    std::function<void(QWidget*)> _windowMade;
    std::function<void(Registry&, QWidget*)> _rootViewShown;
    QPointer<TolvaneApp> _rootView;
};
