#pragma once

#include "app/app_startup.h"
#include "app/tolvane_app.h"
#include "core/managers/app_managers.h"
#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/asset_loader.h"
#include "support/api_fixture.h"
#include "support/fake_device.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <memory>

inline const QString kDemo = QStringLiteral("demo");
inline const QString kDemoPassword = QStringLiteral("demo-password");
inline const QString kTwoFactorUser = QStringLiteral("guarded");

// The application as it starts, over the fake server: the start-up's own steps, with the server
// client pointed at the fake server and an in-memory secret store. Its home folder is a new
// one, or `homeFolder`: what an earlier start left there, as the next start finds it.
class WalkedApp {
public:
    explicit WalkedApp(const QString& homeFolder = QString())
        : api(homeFolder) {
        api.server.addUser(kDemo, QStringLiteral("demo@example.test"), kDemoPassword);
        api.server.addUser(kTwoFactorUser, QStringLiteral("guarded@example.test"), kDemoPassword).twoFactor =
            true;
        TestSupport::run(startup.loadValidationRules());
        _registry = &startup.createRegistry();
        _registry->override(appManagersProvider,
                            new AppManagers(*_registry->read(assetLoaderProvider), api.makeApi().release(),
                                            std::make_shared<FixedDeviceInfo>(),
                                            std::make_shared<MemoryKeyValueStore>()));
        startup.createStore(*_registry);
        startup.createManagers(*_registry);
        startup.installNotificationHooks(*_registry);
        startup.startAlarmChecks(*_registry);
        startup.createUserState(*_registry);
        startup.createNavigatorKey();
        startup.showRootView(*_registry);
        QApplication::setActiveWindow(startup.window());
        if (!QTest::qWaitForWindowActive(startup.window()))
            qWarning("the window did not become active");
    }
    ~WalkedApp() {
        // A sync cycle still running ends, and the periodic syncs that wait for its end take its
        // outcome, before the application goes: their coroutines would never end otherwise.
        if (_registry->contains(syncServiceProvider)) {
            if (auto* sync = qobject_cast<SyncManager*>(_registry->read(syncServiceProvider)))
                TestSupport::run(sync->waitUntilIdle());
            QCoreApplication::sendPostedEvents();
        }
        startup.finishPendingWork();
    }

    RootNavigator* navigator() const { return startup.rootView()->navigator(); }
    Registry& registry() const { return *_registry; }
    QWidget* window() const { return startup.window(); }
    QString title() const { return _registry->read(titleBarProvider)->state(); }
    bool signedIn() const {
        return _registry->read(authProvider)->state().status == AuthStatus::authenticated;
    }

    ApiFixture api;
    AppStartup startup;

private:
    Registry* _registry = nullptr;
};

// How a user presses a link or a button: with the mouse, from the keyboard, or through a screen
// reader's press action.
enum class Press { Mouse, Keys, Reader };

inline void press(QAbstractButton* control, Press how) {
    switch (how) {
    case Press::Mouse:
        QTest::mouseClick(control, Qt::LeftButton);
        break;
    case Press::Keys:
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        break;
    case Press::Reader:
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        break;
    }
}

// What runs while the user moves on to the next step: the events posted, and the pages closed
// meanwhile are gone.
inline void userPause() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A key pressed where the keyboard is: the focused control, else the page shown (a window that
// got its activation back after a question has no focused control yet).
inline void key(QWidget* page, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == page->window() ? focused : page, k, modifiers);
}
