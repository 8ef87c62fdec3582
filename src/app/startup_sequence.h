#pragma once

#include <QString>
#include <qcorotask.h>

class Registry;

// The steps start-up runs on the UI thread up to the first frame, one method each. The
// application's own steps (AppStartup) bring up the real services; tests record the order. The
// toolkit exists before any of them runs, and what runs beside them is in
// app/startup_activities.h.
class StartupSteps {
public:
    virtual ~StartupSteps() = default;

    virtual QCoro::Task<> initNotifications() = 0;
    virtual QCoro::Task<QString> loadSavedLanguage() = 0;
    virtual void setLocale(const QString& languageCode) = 0;
    virtual QCoro::Task<QString> loadSavedPaletteId() = 0;
    virtual QCoro::Task<> loadValidationRules() = 0;
    virtual QCoro::Task<> setUpWindow() = 0;
    virtual Registry& createRegistry() = 0;
    // The store object, and the activity logger that writes into it.
    virtual void createStore(Registry& registry) = 0;
    // The long-lived managers, and the logger's server client.
    virtual void createManagers(Registry& registry) = 0;
    virtual void startLogFlushTimer() = 0;
    virtual void installNotificationHooks(Registry& registry) = 0;
    virtual void startAlarmChecks(Registry& registry) = 0;
    virtual void seedLanguageAndPalette(Registry& registry, const QString& languageCode,
                                        const QString& paletteId) = 0;
    virtual void persistPaletteChanges(Registry& registry) = 0;
    virtual void createUserState(Registry& registry) = 0;
    virtual void createNavigatorKey() = 0;
    virtual void showRootView(Registry& registry) = 0;

    // Reports a step that failed; start-up goes on without it.
    virtual void reportFailure(const QString& step, const QString& message) = 0;
};

// Runs the steps in their fixed order, each awaited before the next begins. The two optional
// ones, the desktop notification service and the window set-up, never stop start-up: a failure
// is reported and the start goes on without it.
QCoro::Task<> runStartup(StartupSteps& steps);
