/*
 * Builds the real application window for a test and waits for it to become active. The shell
 * environment and the router come before the root view, which is built over both. Without a
 * session, the signedIn flag decides the sign-in and the user counter announces its changes; with
 * one, the router follows the session's status.
 */
#pragma once

#include "app/shell/app_shell_environment.h"
#include "app/tolvane_app.h"
#include "core/providers/registry.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "features/auth/providers/account_session.h"
#include "support/test_main.h"

#include <QApplication>
#include <memory>

// The whole root view over a real registry, signed in (or not) by a switch the test holds; with a
// session, signed in by that session instead.
class AppFixture {
public:
    explicit AppFixture(bool signedIn, AccountSession* session = nullptr, QSize size = QSize(1280, 800))
        : signedIn(signedIn) {
        env = std::make_unique<AppShellEnvironment>(
            registry, AppShellEnvironment::UserSource{&user, [this] { return shellUser; },
                                                      [this](QWidget*) {
                                                          // The flag changes before the counter moves, so
                                                          // whoever reacts to the counter reads the signed-out
                                                          // state. `this->` picks the member over the
                                                          // constructor parameter of the same name.
                                                          this->signedIn = false;
                                                          user.set(user.state() + 1);
                                                      }});
        if (session) {
            // Done before the root view is built, so the registry already holds the session by
            // then.
            registry.override(accountSessionProvider, session);
            routers = std::make_unique<RouterNotifier>(
                session, [session] { return session->view().status == AccountView::Status::authenticated; });
        } else {
            routers = std::make_unique<RouterNotifier>(&user, [this] { return this->signedIn; });
        }
        app = std::make_unique<TolvaneApp>(registry, *routers, languageCode, *env);
        app->resize(size);
        app->show();
        QApplication::setActiveWindow(app.get());
        // A window that stays inactive only warns and the test goes on.
        if (!QTest::qWaitForWindowActive(app.get()))
            qWarning("the window did not become active");
    }

    RootNavigator* navigator() const { return app->navigator(); }

    // Members are destroyed from the last up: the view goes first, then the router and the
    // environment, then the holders and the registry they were given.
    Registry registry;
    StateHolder<int> user{0};
    ShellUser shellUser{.username = QStringLiteral("maria")};
    bool signedIn;
    StateHolder<QString> languageCode{QStringLiteral("en")};
    std::unique_ptr<AppShellEnvironment> env;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<TolvaneApp> app;
};
