/*
 * Runs start-up as one coroutine over StartupSteps: the saved settings and the window are awaited
 * first, then the Registry is made and handed to the steps that need it, ending with the root
 * view.
 */
#include "app/startup_sequence.h"

#include <exception>

namespace {
// `steps` and `name` are held by reference, so the task must be awaited in the expression that
// makes it. Calling `step` inside the try also catches what it throws before returning a task.
template <typename Step> QCoro::Task<> optionalStep(StartupSteps& steps, const QString& name, Step step) {
    try {
        co_await step();
    } catch (const std::exception& e) {
        steps.reportFailure(name, QString::fromUtf8(e.what()));
    } catch (...) {
        steps.reportFailure(name, QStringLiteral("unknown failure"));
    }
}
} // namespace

QCoro::Task<> runStartup(StartupSteps& steps) {
    co_await optionalStep(steps, QStringLiteral("notifications"),
                          [&steps] { return steps.initNotifications(); });

    // Not optional: an exception from this load, or from the two below, leaves runStartup and no
    // later step runs.
    const QString languageCode = co_await steps.loadSavedLanguage();
    steps.setLocale(languageCode);
    const QString paletteId = co_await steps.loadSavedPaletteId();
    co_await steps.loadValidationRules();
    co_await optionalStep(steps, QStringLiteral("window"), [&steps] { return steps.setUpWindow(); });

    Registry& registry = steps.createRegistry();
    steps.createStore(registry);
    steps.createManagers(registry);
    steps.startLogFlushTimer();
    steps.installNotificationHooks(registry);
    steps.startAlarmChecks(registry);
    steps.seedLanguageAndPalette(registry, languageCode, paletteId);
    steps.persistPaletteChanges(registry);
    steps.createUserState(registry);
    steps.createNavigatorKey();
    steps.showRootView(registry);
}
