/*
 * Drives the account screens through their widgets, from typed keys to the route that results, and
 * checks the suspension notice on its own. Most tests build a Flow, which joins a session over a
 * fake server to a router and a navigator. Input goes to the screen on top, the session sends it
 * on, and its changed view comes back as a failure line, another page or a new location. What
 * happens within the click itself is compared at once, while answers from the server are awaited
 * with the QTRY macros. The validation rules are loaded once before the tests, and English is put
 * back after each.
 */
#include "app/route_screens.h"
#include "app/shell/theme_applier.h"
#include "core/managers/user_activity_logger.h"
#include "core/managers/validator_manager.h"
#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/device_service.h"
#include "core/session/auth_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/delay_scale.h"
#include "features/auth/providers/auth_account_session.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/screens/ban_screen.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/icon_rain.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "i18n/locale_settings.h"
#include "i18n/qt_standard_texts.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_device.h"
#include "support/fake_platform.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/time_zone.h"
#include "support/ui/api_account_session.h"

#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// A store without data behind it: both clearing calls complete without suspending, and there are
// never unsynced changes to report.
class MemoryAccountStore final : public AccountStore {
public:
    QCoro::Task<> clearAllData() override { co_return; }
    QCoro::Task<> resetSyncMeta() override { co_return; }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return false; }
};

// The signed-in user's state itself over the fake server, an in-memory store and log.
struct UserState {
    // `api` is borrowed and must outlive this object. The logger gets its store and client first,
    // then the device service is made, because the auth notifier takes pointers to both of them.
    explicit UserState(ApiManager* api) {
        logger.init(logStore);
        logger.setApi(api);
        devices =
            std::make_unique<DeviceService>(std::make_shared<FixedDeviceInfo>(), api,
                                            std::make_shared<MemoryKeyValueStore>(), QStringLiteral("1.0.0"));
        auth = std::make_unique<AuthNotifier>(api, devices.get(), std::make_shared<MemoryAccountStore>(),
                                              &logger);
    }
    // The order of these members counts: they are destroyed from the last to the first, so the
    // notifier goes before the device service and the logger it was given as raw pointers.
    std::shared_ptr<MemoryActivityLogStore> logStore = std::make_shared<MemoryActivityLogStore>();
    UserActivityLogger logger;
    std::unique_ptr<DeviceService> devices;
    std::unique_ptr<AuthNotifier> auth;
    ValidatorManager validators;
};

// The sign-in route over the fake server: a session on the fixture's client, the router and the
// navigator the application builds, and the account pages it shows for "/login".
struct Flow {
    // Over the test session, or with `real` over the signed-in user's state; `restoring` starts
    // the test session as a saved sign-in being restored.
    explicit Flow(bool real = false, bool restoring = false) {
        if (real) {
            user = std::make_unique<UserState>(fx.api.get());
            registry.override(accountSessionProvider, static_cast<AccountSession*>(new AuthAccountSession(
                                                          user->auth.get(), &user->validators)));
        } else {
            session = new ApiAccountSession(*fx.api);
            // Set before the router and the navigator exist, so the first page built already finds
            // the session restoring.
            session->setRestoring(restoring);
            registry.override(accountSessionProvider, static_cast<AccountSession*>(session));
        }
        urls = new FakeUrlOpener;
        registry.override(urlOpenerProvider, static_cast<UrlOpener*>(urls));
        clipboard = new FakeClipboard;
        registry.override(clipboardProvider, static_cast<Clipboard*>(clipboard));
        AccountSession* watched = registry.read(accountSessionProvider);
        // The router and its signed-in test watch the same session. Only the authenticated status
        // counts as signed in, so a view in error or in the middle of a second factor does not.
        // The captured pointer is borrowed from the registry, which outlives the router.
        routers = std::make_unique<RouterNotifier>(
            watched, [watched] { return watched->view().status == AccountView::Status::authenticated; });
        // Pages are built by the application's own route function, while the second builder
        // returns its child unchanged, so no frame is put around them.
        navigator = std::make_unique<RootNavigator>(
            routers.get(), RootNavigator::Builders{
                               [this](const RouterPage& page) { return buildRouteScreen(page, registry); },
                               [](AppRouter*, QWidget* child) { return child; }});
        navigator->resize(900, 760);
        navigator->show();
        // The tests type through the focus widget and compare it, and Qt reports one only for an
        // active window. If activation does not come in time, a warning is printed and the test
        // goes on.
        QApplication::setActiveWindow(navigator.get());
        if (!QTest::qWaitForWindowActive(navigator.get()))
            qWarning("navigator window not active");
    }

    // As the application closes: the views go, then the client ends its requests while the
    // holders awaiting them live.
    ~Flow() {
        // The navigator goes first because it was given a raw pointer to the router notifier.
        // After this body the members fall in reverse order: the registry, then the user state,
        // and last the fixture that owns the client.
        navigator.reset();
        routers.reset();
        fx.api->finishWorkInFlight();
    }

    // Null once the navigator shows something other than the account pages, as after a sign-in has
    // led to "/workspaces".
    AccountPages* pages() const { return qobject_cast<AccountPages*>(navigator->currentPage()); }
    // Null both when the account pages are gone and when another screen is on top. That makes
    // QTRY_VERIFY(flow.top<SignupScreen>()) a wait until exactly that kind of screen has come up.
    template <typename Screen> Screen* top() const {
        return pages() ? qobject_cast<Screen*>(pages()->current()) : nullptr;
    }
    // Gives an empty string when no bar is up, so a test can compare with QString() to assert that
    // nothing was reported.
    QString snack() const {
        SnackBar* bar = SnackBar::current(navigator.get());
        return bar ? bar->text() : QString();
    }
    QColor snackColor() const {
        SnackBar* bar = SnackBar::current(navigator.get());
        return bar ? bar->color() : QColor();
    }

    // Declared first so that it is destroyed last: the session and the user state both work on its
    // client.
    ApiFixture fx;
    std::unique_ptr<UserState> user;
    Registry registry;
    // Set only over the test session and null with `real`, where there is no list of recorded
    // calls and the tests read `user` instead.
    ApiAccountSession* session = nullptr;
    FakeUrlOpener* urls;
    FakeClipboard* clipboard;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<RootNavigator> navigator;
};

// Selecting the old text first makes the typed text replace it, so a field can be filled twice in
// one test. An empty `text` sends no keys, which leaves the field as it was.
void type(ThemedTextField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
}

// The line may not exist before the first failure, so the null check has to come first. It returns
// false until the text matches, which lets the tests poll it.
bool failureShows(AccountFrame* frame, const QString& text) {
    return frame->failureLine() && frame->failureLine()->isVisible() && frame->failureLine()->text() == text;
}
} // namespace

class AccountScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The provider is parented to the test object and so stays alive for the whole run. The schema
    // has to be loaded before the first form is submitted, since the messages expected below come
    // from its rules.
    void initTestCase() {
        new TranslationProvider(this);
        TestSupport::run(ValidatorManager::loadSchema(AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS))));
    }
    // Runs after each data row too. Without it the Arabic row of the screenshots would leave its
    // language to the tests that follow.
    void cleanup() {
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        QtStandardTexts::apply(AppLocale::en);
    }

    void signInRulesReportThroughTheSink_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Both values are empty here and the identifier's message is expected, so that field is
        // checked first. "ab" is one character short of the minimum of three, and "alice" passes,
        // which lets the check reach the empty password.
        QTest::newRow("empty identifier") << ""
                                          << ""
                                          << "Please enter your email or username.";
        QTest::newRow("two letters") << "ab"
                                     << "x"
                                     << "Enter a valid email or username (3–30 chars, letters/numbers/_).";
        QTest::newRow("no password") << "alice"
                                     << ""
                                     << "This field is required.";
    }
    void signInRulesReportThroughTheSink() {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        QTRY_COMPARE(flow.registry.read(titleBarProvider)->state(), QStringLiteral("Login"));
        type(login->identifierField(), identifier);
        type(login->passwordField(), password);
        login->loginButton()->click();
        // Compared without waiting, because the rules run within the click. The color marks the
        // message as one from the validators' sink rather than from a screen's own check.
        QCOMPARE(flow.snack(), message);
        QCOMPARE(flow.snackColor(), kSinkErrorColor);
        // A broken rule must stop the form before the session is asked, so neither a recorded call
        // nor a request to the server may exist.
        QVERIFY(flow.session->calls.isEmpty());
        QCOMPARE(flow.fx.server.count(QStringLiteral("POST"), QStringLiteral("auth/login/")), 0);
    }

    void wrongPasswordShowsTheServersMessageAndEnterSubmits() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        // The identifier is trimmed but the password is not: "  alice " is sent as "alice", while
        // "wrong " keeps its trailing blank, which could be part of a real password. The last
        // value in the recorded call, true, is the ticked remember-me box.
        type(login->identifierField(), QStringLiteral("  alice "));
        type(login->passwordField(), QStringLiteral("wrong "));
        login->rememberMe()->click();
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(flow.session->calls, QStringList{QStringLiteral("login(alice,wrong ,true)")});
        // Until the session holds an error message the expected text is "?", which the line does
        // not show. The wait therefore ends when the message has arrived and is on the screen.
        QTRY_VERIFY(
            failureShows(login->frame(), flow.session->view().errorMessage.value_or(QStringLiteral("?"))));
        QCOMPARE(login->frame()->failureLine()->text(),
                 QStringLiteral("No active account found with the given credentials"));
        QVERIFY(login->loginButton()->isEnabled());
        // The typed values stay for the next attempt.
        QCOMPARE(login->passwordField()->text(), QStringLiteral("wrong "));
    }

    // Pressed with Return on the focused button, a failed sign-in hands the focus back to a field
    // (never on to the sign-up link the busy button passed it to).
    void failedSignInFocusesAFieldToCorrect() {
        AppKeyboard::install();
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->identifierField(), QStringLiteral("alice"));
        type(login->passwordField(), QStringLiteral("wrong"));
        login->loginButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(login->loginButton(), Qt::Key_Return);
        QCOMPARE(flow.session->calls, QStringList{QStringLiteral("login(alice,wrong,false)")});
        QTRY_VERIFY(login->frame()->failureLine() && login->frame()->failureLine()->isVisible());
        // The focus moves after the failure has arrived, so it is awaited too. The identifier
        // comes back fully selected, and the next key typed replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), login->identifierField()->lineEdit());
        QCOMPARE(login->identifierField()->lineEdit()->selectedText(), QStringLiteral("alice"));
    }

    void passwordEyeFlipsByMouseAndKeyboard() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->passwordField(), QStringLiteral("secret"));
        QCOMPARE(login->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        // Three flips in a row: the mouse shows the password, Space hides it and Return shows it
        // again. Only the echo mode may change, so the text is compared at the end.
        QTest::mouseClick(login->eye(), Qt::LeftButton);
        QCOMPARE(login->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        login->eye()->setFocus();
        QTest::keyClick(login->eye(), Qt::Key_Space);
        QCOMPARE(login->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClick(login->eye(), Qt::Key_Return);
        QCOMPARE(login->passwordField()->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(login->passwordField()->text(), QStringLiteral("secret"));
        // Tab goes from the password on to its eye.
        login->passwordField()->lineEdit()->setFocus();
        // Reads the focus chain instead of pressing Tab, so the check does not depend on how the
        // key is handled.
        QCOMPARE(login->passwordField()->lineEdit()->nextInFocusChain(), login->eye());
    }

    // While a saved sign-in is being restored the sign-in page is not built, since a user who is
    // signed in again never sees it. It comes when the restore ends signed out, with the focus in
    // its first field as at any start, never when the restore ends signed in, and anyway when the
    // restore waits long (on a slow server), so the window keeps its title bar.
    void signInPageWaitsForTheRestore_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("ends signed out") << "signed out";
        QTest::newRow("ends signed in") << "signed in";
        QTest::newRow("waits long") << "never";
    }
    void signInPageWaitsForTheRestore() {
        QFETCH(QString, end);
        const bool waitsLong = end == QLatin1String("never");
        // The tests' short seconds would end any wait at once; the restores that end do so
        // within real seconds.
        const double scale = DelayScale::msPerSecond();
        // A failed QCOMPARE returns from the function, as does the signed-in case below. The guard
        // puts the scale back on those paths as well, so later tests keep their short seconds.
        const auto restoreScale = qScopeGuard([scale] { DelayScale::setMsPerSecond(scale); });
        // Has to happen before the flow is built, as the wait may start with the first page. The
        // row that waits long keeps the short scale, so its wait runs out quickly.
        if (!waitsLong)
            DelayScale::setMsPerSecond(1000);
        Flow flow(false, true);
        QCOMPARE(flow.navigator->location(), QStringLiteral("/login"));
        QVERIFY(flow.pages());
        if (!waitsLong) {
            QCoreApplication::processEvents();
            // The account pages are there but empty. The search through the navigator's children
            // also rules out a sign-in screen that was built and merely kept hidden.
            QVERIFY(!flow.pages()->current());
            QVERIFY(!flow.navigator->findChild<LoginScreen*>());
        }
        if (end == QLatin1String("signed in")) {
            AccountView view;
            view.status = AccountView::Status::authenticated;
            // The view turns authenticated before the restore ends. In the other order the restore
            // would end with the view still signed out, which is the case where the sign-in page
            // is built.
            flow.session->setView(view);
            flow.session->setRestoring(false);
            QCOMPARE(flow.navigator->location(), QStringLiteral("/workspaces"));
            // Gives work queued by the change a chance to run, so the missing page is not just one
            // that has yet to come.
            QCoreApplication::processEvents();
            QVERIFY(!flow.navigator->findChild<LoginScreen*>());
            return;
        }
        // The row "never" leaves the session restoring, so there the page can come only from the
        // wait running out.
        if (end == QLatin1String("signed out"))
            flow.session->setRestoring(false);
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        QTRY_COMPARE(QApplication::focusWidget(), login->identifierField()->lineEdit());
        QTRY_COMPARE(flow.registry.read(titleBarProvider)->state(), QStringLiteral("Login"));
    }

    void secondFactorOpensTheStepAndTheRightCodeLandsOnWorkspaces() {
        Flow flow;
        // With this flag the right password alone does not sign in: the server asks for a code,
        // and the session's view carries a nonce for that step.
        flow.fx.server.user(ApiFixture::kUser)->twoFactor = true;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->identifierField(), ApiFixture::kUser);
        type(login->passwordField(), ApiFixture::kPassword);
        login->loginButton()->click();
        QTRY_VERIFY(flow.top<TwoFactorScreen>());
        TwoFactorScreen* step = flow.top<TwoFactorScreen>();
        QTRY_COMPARE(flow.registry.read(titleBarProvider)->state(), QStringLiteral("Two Factor"));

        // A wrong code: the server's message in the failure line, the boxes keep their characters.
        const QList<TwoFactorDigitBox*> boxes = step->digits()->boxes();
        // Only the first box is focused by hand. The later characters go to whichever widget holds
        // the focus at that moment, so the code comes out as "123450" only if the focus moves on
        // after each one. The sixth character also sends the code, as confirm is not pressed here.
        boxes.at(0)->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        for (const QChar c : QStringLiteral("23450"))
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QCOMPARE(step->digits()->code(), QStringLiteral("123450"));
        QTRY_VERIFY(failureShows(step->frame(), QStringLiteral("Invalid or expired code.")));
        // A wrong code must not end the step: the nonce has to survive for the next attempt to be
        // possible.
        QVERIFY(flow.session->view().nonce.has_value());

        // Pasting the right code fills every box and sends it.
        flow.clipboard->setText(QStringLiteral(" 123456 "));
        boxes.at(0)->setFocus();
        QTest::keySequence(boxes.at(0), QKeySequence::Paste);
        // The blanks around the pasted text are dropped and the six characters replace the old
        // ones, starting from the first box. The full code is sent at once, so the recorded call
        // is there before the server has answered.
        QCOMPARE(step->digits()->code(), QStringLiteral("123456"));
        QCOMPARE(flow.session->calls.last(), QStringLiteral("verify2FA(123456)"));
        QTRY_COMPARE(flow.navigator->location(), QStringLiteral("/workspaces"));
    }

    // Takes the same path through AuthNotifier instead of the test session, with a wrong password
    // first to show that a failure does not block the next attempt on the same screen. No calls
    // are recorded here, so the result is read from the notifier's own state.
    void theUsersStateCarriesASecondFactorSignInToWorkspaces() {
        Flow flow(true);
        flow.fx.server.user(ApiFixture::kUser)->twoFactor = true;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->identifierField(), ApiFixture::kUser);
        type(login->passwordField(), QStringLiteral("wrong"));
        login->submit();
        QTRY_VERIFY(failureShows(login->frame(),
                                 QStringLiteral("No active account found with the given credentials")));
        type(login->passwordField(), ApiFixture::kPassword);
        login->submit();
        QTRY_VERIFY(flow.top<TwoFactorScreen>());
        // Box i gets the character i places after '1', so six boxes make "123456", the code the
        // server accepts. Filling the last one sends it.
        for (int i = 0; i < TwoFactorDigits::kLength; ++i)
            flow.top<TwoFactorScreen>()->digits()->boxes().at(i)->setText(QString(QChar(u'1' + i)));
        QTRY_COMPARE(flow.navigator->location(), QStringLiteral("/workspaces"));
        QVERIFY(flow.user->auth->state().status == AuthStatus::authenticated);
    }

    void confirmSendsTheJoinedCodeAndBackResets() {
        Flow flow;
        flow.fx.server.user(ApiFixture::kUser)->twoFactor = true;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->identifierField(), ApiFixture::kUser);
        type(login->passwordField(), ApiFixture::kPassword);
        login->submit();
        QTRY_VERIFY(flow.top<TwoFactorScreen>());
        TwoFactorScreen* step = flow.top<TwoFactorScreen>();
        // Two filled boxes do not send anything by themselves. The confirm button sends what is
        // there, and since empty boxes add nothing to the joined code, the call reads "12".
        step->digits()->boxes().at(0)->setText(QStringLiteral("1"));
        step->digits()->boxes().at(1)->setText(QStringLiteral("2"));
        step->confirmButton()->click();
        QCOMPARE(flow.session->calls.last(), QStringLiteral("verify2FA(12)"));
        // The answer is awaited before going back, so it cannot arrive after the reset and change
        // the fresh view.
        QTRY_VERIFY(flow.session->view().status == AccountView::Status::error);
        step->backRow()->link()->click();
        // Going back drops the nonce and the error together, leaving a view equal to a
        // default-made one.
        QCOMPARE(flow.session->view(), AccountView{});
        QTRY_VERIFY(flow.top<LoginScreen>());
        // The screen is looked up again rather than reached through `login`. Its field is empty,
        // unlike on the way back from the password reset, where the typed text stays.
        QVERIFY(flow.top<LoginScreen>()->identifierField()->text().isEmpty());
    }

    void signUpChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("message");
        // Tells the two sources of a message apart: true for the validators' rules, shown in the
        // sink's error color, and false for the sign-up screen's own checks, which use another
        // color.
        QTest::addColumn<bool>("fromSink");
        QTest::newRow("rule before own checks")
            << "not-an-email"
            << "longpassword"
            << "longpassword" << true << "Enter a valid email address." << true;
        // The confirmation is compared as typed, without trimming: "longpassword" has 12
        // characters and "longpassword " has 13, so they differ.
        QTest::newRow("mismatch by a trailing space")
            << "bob@example.test"
            << "longpassword"
            << "longpassword " << true << "Passwords do not match." << false;
        QTest::newRow("empty confirmation") << "bob@example.test"
                                            << "longpassword"
                                            << "" << true << "Passwords do not match." << false;
        // Everything else is valid in this row, so the unticked box alone stops the form.
        QTest::newRow("terms not ticked")
            << "bob@example.test"
            << "longpassword"
            << "longpassword" << false << "You must agree to the Terms of Service and Privacy Policy."
            << false;
    }
    void signUpChecks() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, agree);
        QFETCH(QString, message);
        QFETCH(bool, fromSink);
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        flow.top<LoginScreen>()->signupRow()->link()->click();
        QTRY_VERIFY(flow.top<SignupScreen>());
        SignupScreen* signup = flow.top<SignupScreen>();
        QTRY_COMPARE(flow.registry.read(titleBarProvider)->state(), QStringLiteral("Sign Up"));
        type(signup->emailField(), email);
        type(signup->usernameField(), QStringLiteral("bob"));
        type(signup->passwordField(), password);
        type(signup->confirmField(), confirmation);
        if (agree)
            signup->agreeBox()->click();
        signup->createButton()->click();
        QCOMPARE(flow.snack(), message);
        // Compares two truth values, so a row with `fromSink` false also fails if its message
        // appears in the sink's color.
        QCOMPARE(flow.snackColor() == kSinkErrorColor, fromSink);
        QVERIFY(flow.session->calls.isEmpty());
    }

    void signUpsTwoEyesAreToldApart() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        flow.top<LoginScreen>()->signupRow()->link()->click();
        QTRY_VERIFY(flow.top<SignupScreen>());
        SignupScreen* signup = flow.top<SignupScreen>();
        // Joins the accessible name and description with a bar, as the two texts by which
        // assistive technology can tell one button from another.
        const auto heard = [](QWidget* w) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            return face->text(QAccessible::Name) + QLatin1Char('|') + face->text(QAccessible::Description);
        };
        QVERIFY(heard(signup->passwordEye()) != heard(signup->confirmEye()));
        // Including the bar in the ending makes sure that the description is the field's label as
        // a whole, not a longer text that happens to end with it.
        QVERIFY(heard(signup->confirmEye()).endsWith(QStringLiteral("|Confirm Password")));
    }

    void signUpWithAgreementLandsOnWorkspacesAndLinksOpenOutside() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        flow.top<LoginScreen>()->signupRow()->link()->click();
        QTRY_VERIFY(flow.top<SignupScreen>());
        SignupScreen* signup = flow.top<SignupScreen>();
        // The fake opener records the addresses in the order of the clicks, so no browser is
        // started by the test.
        signup->termsLink()->click();
        signup->privacyLink()->click();
        QCOMPARE(flow.urls->opened, (QList<QUrl>{QUrl(QStringLiteral("https://tolvane.app/terms/")),
                                                 QUrl(QStringLiteral("https://tolvane.app/privacy/"))}));
        // A click on the agreement text does not tick the box.
        QTest::mouseClick(signup->agreeText(), Qt::LeftButton);
        QVERIFY(!signup->agreeBox()->isChecked());
        type(signup->emailField(), QStringLiteral("bob@example.test"));
        type(signup->usernameField(), QStringLiteral("bob"));
        type(signup->passwordField(), QStringLiteral("longpassword"));
        type(signup->confirmField(), QStringLiteral("longpassword"));
        signup->agreeBox()->setFocus();
        QTest::keyClick(signup->agreeBox(), Qt::Key_Space);
        QVERIFY(signup->agreeBox()->isChecked());
        // Key_Enter is the key of the number pad, while the other tests press Key_Return; both
        // have to submit. The recorded call holds the e-mail, the name and the password, as the
        // confirmation serves only the check on the screen.
        QTest::keyClick(signup->confirmField()->lineEdit(), Qt::Key_Enter);
        QCOMPARE(flow.session->calls,
                 QStringList{QStringLiteral("signup(bob@example.test,bob,longpassword)")});
        QTRY_COMPARE(flow.navigator->location(), QStringLiteral("/workspaces"));
    }

    // An e-mail typed with blanks around it is trimmed before the rules run, on sign-up and on
    // the password reset alike.
    void emailWithBlanksAroundIsTrimmed() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        flow.top<LoginScreen>()->forgotLink()->click();
        QTRY_VERIFY(flow.top<ForgotPasswordScreen>());
        ForgotPasswordScreen* forgot = flow.top<ForgotPasswordScreen>();
        type(forgot->emailField(), QStringLiteral("  nobody@example.test  "));
        QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(flow.session->calls, QStringList{QStringLiteral("forgotPassword(nobody@example.test)")});

        // A second flow has its own server, session and window, so its list of calls starts empty.
        // Its window becomes the active one and takes the keys from here on.
        Flow second;
        QTRY_VERIFY(second.top<LoginScreen>());
        second.top<LoginScreen>()->signupRow()->link()->click();
        QTRY_VERIFY(second.top<SignupScreen>());
        SignupScreen* signup = second.top<SignupScreen>();
        type(signup->emailField(), QStringLiteral(" bob@example.test "));
        type(signup->usernameField(), QStringLiteral("bob"));
        type(signup->passwordField(), QStringLiteral("longpassword"));
        type(signup->confirmField(), QStringLiteral("longpassword"));
        signup->agreeBox()->click();
        signup->createButton()->click();
        // No message at all means that the rules saw the address without its blanks; the recorded
        // call then shows that it was also sent that way.
        QCOMPARE(second.snack(), QString());
        QCOMPARE(second.session->calls,
                 QStringList{QStringLiteral("signup(bob@example.test,bob,longpassword)")});
    }

    // Tab walks the sign-in screen in reading order, and its two fields are of one height.
    void signInKeyboardOrderAndFieldHeights() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        QTRY_VERIFY(login->identifierField()->lineEdit()->hasFocus());
        // The focused field is entry 0 and six presses of Tab add entries 1 to 6, ending at the
        // sign-up link. Each press goes to the widget that the one before it reached.
        QList<QWidget*> order{login->identifierField()->lineEdit()};
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        QCOMPARE(order.at(1), login->passwordField()->lineEdit());
        QCOMPARE(order.at(2), login->passwordField()->suffix());
        QCOMPARE(order.at(4), login->forgotLink());
        QCOMPARE(order.at(5), login->loginButton());
        QCOMPARE(order.at(6), login->signupRow()->link());
        QCOMPARE(login->identifierField()->height(), login->passwordField()->height());
    }

    void resetRequestShowsTheNeutralConfirmation() {
        Flow flow;
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        // Typed here only to be found again after the visit to the reset page.
        type(login->identifierField(), QStringLiteral("kept"));
        login->forgotLink()->click();
        QTRY_VERIFY(flow.top<ForgotPasswordScreen>());
        ForgotPasswordScreen* forgot = flow.top<ForgotPasswordScreen>();
        QTRY_COMPARE(flow.registry.read(titleBarProvider)->state(), QStringLiteral("Forgot Password"));
        type(forgot->emailField(), QStringLiteral("nobody"));
        QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(flow.snack(), QStringLiteral("Enter a valid email address."));
        QVERIFY(!forgot->sent());

        // The server is made to refuse the request, to show that the confirmation does not depend
        // on its answer.
        flow.fx.server.answer(QStringLiteral("POST"), QStringLiteral("auth/password/reset/"), 400,
                              QByteArray("{}"));
        type(forgot->emailField(), QStringLiteral("nobody@example.test"));
        QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(flow.session->calls, QStringList{QStringLiteral("forgotPassword(nobody@example.test)")});
        // Checked right after the key press, before the answer can have been handled: the page
        // confirms on sending and hides the field.
        QVERIFY(forgot->sentText()->isVisible());
        QCOMPARE(forgot->sentText()->text(),
                 QStringLiteral("If that email exists, a reset link has been sent."));
        QVERIFY(!forgot->emailField()->isVisible());
        QTRY_VERIFY(flow.session->view().status == AccountView::Status::error);
        // The session is in error by now, but this page keeps silent about it, so it looks the
        // same whatever the server said.
        QVERIFY(!forgot->frame()->failureLine());

        // Escape goes back to the sign-in screen that opened the page, with what was typed there.
        QTest::keyClick(flow.pages(), Qt::Key_Escape);
        // Compares the pointers: the sign-in screen was kept under the reset page and is shown
        // again, not rebuilt.
        QTRY_COMPARE(flow.top<LoginScreen>(), login);
        QCOMPARE(login->identifierField()->text(), QStringLiteral("kept"));
        // Both screens share one session, so the refused reset left its error in the view that the
        // sign-in screen displays.
        QVERIFY(failureShows(login->frame(), QStringLiteral("Unable to process request.")));
    }

    void suspensionNoticeShowsReasonAndLocalDate() {
        ScopedTimeZone zone("Asia/Tokyo");
        Registry registry;
        const QDateTime until = QDateTime::fromString(QStringLiteral("2025-03-05T09:07:00Z"), Qt::ISODate);
        // The reason contains markup on purpose. It has to appear letter for letter, so the label
        // must be set to plain text and not guess the format.
        BanScreen notice(registry, QStringLiteral("Spam <b>links</b>"), until);
        notice.resize(700, 600);
        notice.show();
        QVERIFY(notice.reasonBox()->isVisible());
        QCOMPARE(notice.reasonText()->text(), QStringLiteral("Spam <b>links</b>"));
        QCOMPARE(notice.reasonText()->textFormat(), Qt::PlainText);
        QVERIFY(notice.endBlock()->isVisible());
        // Tokyo is nine hours ahead of UTC, so 09:07 becomes 18:07 on the same day.
        QCOMPARE(notice.endText()->text(), QStringLiteral("5/3/2025 at 18:07"));
        // The notice offers the way out.
        QVERIFY(notice.signOutButton()->isVisible());
        QCOMPARE(notice.signOutButton()->text(), QStringLiteral("Log Out"));

        // A long reason wraps in full inside its box, whatever the window's width.
        const QString longReason =
            QStringLiteral("Repeated posting of unsolicited links. ").repeated(8).left(300);
        // The sentence has 39 characters, so eight of them make 312, cut to 300. The label must be
        // at least as high as its wrapped text needs at its width, and that need must exceed two
        // lines, or the check would prove nothing about wrapping. The box is then mapped into the
        // window's coordinates and has to lie fully inside it.
        for (const int width : {700, 420}) {
            BanScreen wordy(registry, longReason, until);
            wordy.resize(width, 600);
            wordy.show();
            QVERIFY(QTest::qWaitForWindowExposed(&wordy));
            QLabel* reason = wordy.reasonText();
            QVERIFY(reason->wordWrap());
            QTRY_VERIFY(reason->height() >= reason->heightForWidth(reason->width()));
            QVERIFY(reason->heightForWidth(reason->width()) > 2 * reason->fontMetrics().lineSpacing());
            const QRect box(wordy.reasonBox()->mapTo(&wordy, QPoint(0, 0)), wordy.reasonBox()->size());
            QVERIFY(QRect(QPoint(0, 0), wordy.size()).contains(box));
        }

        // With an empty reason and no end date both blocks are hidden, so no heading is left
        // standing over nothing.
        BanScreen bare(registry, QString(), std::nullopt);
        bare.show();
        QVERIFY(!bare.reasonBox()->isVisible());
        QVERIFY(!bare.endBlock()->isVisible());
    }

    // Pictures of every account screen for a look by eye: TOLVANE_SCREENSHOTS names the folder.
    void screenshots_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("language");
        QTest::newRow("light") << "azure"
                               << "en";
        QTest::newRow("dark") << "indigo"
                              << "en";
        QTest::newRow("arabic") << "indigo"
                                << "ar";
    }
    void screenshots() {
        QFETCH(QString, palette);
        QFETCH(QString, language);
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        // An ordinary run without the variable skips these rows and writes no files.
        if (dir.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS not set");
        const AppLocale locale = language == QStringLiteral("ar") ? AppLocale::ar : AppLocale::en;
        // The language is set before a screen is built, so the texts are in it from the start.
        TestSupport::run(LocaleSettings::current().setLocale(locale));
        QtStandardTexts::apply(locale);
        // The backdrop's icons are let fall for a while before each picture.
        FakeClock clock(Clock::current().nowMs());
        Flow flow;
        ThemeApplier theme(flow.registry);
        flow.registry.read(currentPaletteIdProvider)->set(palette);
        // Screenshots only: the pages slide and fade on Qt's own animation timers.
        const auto save = [&](const QString& screen) {
            QTest::qWait(200);
            // Each round moves the fake clock by one spawn interval and then ticks the backdrops
            // by hand, so four rounds of falling icons take no real time.
            for (int step = 0; step < 4; ++step) {
                clock.advanceMs(IconRain::kSpawnEveryMs);
                for (IconRain* rain : flow.navigator->findChildren<IconRain*>())
                    rain->tick();
            }
            QTest::qWait(200);
            // The name joins screen, palette and language, as in "login-azure-en.png", so the
            // three rows do not overwrite each other's pictures.
            flow.navigator->grab().save(
                QDir(dir).filePath(QStringLiteral("%1-%2-%3.png").arg(screen, palette, language)));
        };
        QTRY_VERIFY(flow.top<LoginScreen>());
        LoginScreen* login = flow.top<LoginScreen>();
        type(login->identifierField(), QStringLiteral("alice"));
        type(login->passwordField(), QStringLiteral("wrong"));
        login->submit();
        QTRY_VERIFY(login->frame()->failureLine() && login->frame()->failureLine()->isVisible());
        save(QStringLiteral("login"));
        login->forgotLink()->click();
        QTRY_VERIFY(flow.top<ForgotPasswordScreen>());
        save(QStringLiteral("forgot"));
        type(flow.top<ForgotPasswordScreen>()->emailField(), QStringLiteral("alice@example.test"));
        flow.top<ForgotPasswordScreen>()->send();
        save(QStringLiteral("forgot-sent"));
        flow.pages()->pop();
        QTRY_VERIFY(flow.top<LoginScreen>());
        flow.top<LoginScreen>()->signupRow()->link()->click();
        QTRY_VERIFY(flow.top<SignupScreen>());
        flow.top<SignupScreen>()->agreeBox()->click();
        save(QStringLiteral("signup"));
        // Puts the session in the middle of a sign-in, with a nonce but without asking the server.
        // The second-factor page then takes the place of the sign-up page directly.
        flow.session->setView(AccountView{AccountView::Status::initial, std::nullopt, QStringLiteral("n")});
        AccountPages* pages = flow.pages();
        pages->replace(pages->current(), new TwoFactorScreen(flow.registry));
        QTRY_VERIFY(flow.top<TwoFactorScreen>());
        // One filled box beside empty ones puts both looks into the picture.
        flow.top<TwoFactorScreen>()->digits()->boxes().at(0)->setText(QStringLiteral("4"));
        save(QStringLiteral("twofactor"));

        // A reason of 300 characters, to see it wrap in full.
        BanScreen notice(flow.registry,
                         QStringLiteral("Repeated spam in the community feed, including links to outside "
                                        "sites. ")
                             .repeated(4)
                             .left(300),
                         QDateTime::fromString(QStringLiteral("2026-03-05T09:07:00Z"), Qt::ISODate));
        notice.resize(900, 700);
        notice.show();
        QTest::qWait(100); // Screenshots only, as above.
        notice.grab().save(QDir(dir).filePath(QStringLiteral("ban-%1-%2.png").arg(palette, language)));
    }

    void formatDate_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        // Builds a time on the local clock, so the expected text repeats its figures. Day and
        // month are written without a leading zero, hour and minute with one, as in "5/3/2025 at
        // 09:07".
        const auto local = [](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
        };
        QTest::newRow("morning") << local(2025, 3, 5, 9, 7) << "5/3/2025 at 09:07";
        QTest::newRow("late") << local(2025, 12, 31, 23, 45) << "31/12/2025 at 23:45";
        QTest::newRow("after midnight") << local(2026, 1, 1, 0, 5) << "1/1/2026 at 00:05";
        // Server times in UTC are read on the user's clock (UTC+1 here), across the day.
        QTest::newRow("utc late evening")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC) << "1/1/2026 at 00:30";
    }
    void formatDate() {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        // Must be in force before the date is formatted. In winter Berlin is one hour ahead of
        // UTC, so 23:30 on 31 December reads 00:30 on 1 January, with the day, the month and the
        // year all moving on.
        ScopedTimeZone zone("Europe/Berlin");
        QCOMPARE(BanScreen::_formatDate(value), expected);
    }
};

TOLVANE_TEST_MAIN(AccountScreensTest)
#include "tst_account_screens.moc"
