/*
 * Drives signing out and the account views through the application's navigator, router and shell,
 * with the server, the account store and the sync engine simulated. Most tests build a Fixture,
 * script its store and sync engine, open a page, click, and read the result from the location, the
 * auth state and the store's count of clears. The sign-out they follow has a fixed order: an
 * editor with unsaved changes is asked, a sync is tried, a question opens if something would be
 * lost, and then the auth state changes and the router moves to the login page. The style sheet
 * and the delay scale are process-wide, so they are put back at the end of a run.
 */
#include "app/route_screens.h"
#include "app/shell/app_shell_environment.h"
#include "app/shell/floating_bottom_nav.h"
#include "app/shell/main_shell.h"
#include "app/shell/nav_item.h"
#include "core/database/database_provider.h"
#include "core/managers/validator_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/delay_scale.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/providers/auth_account_session.h"
#include "features/auth/screens/ban_screen.h"
#include "features/settings/screens/account_page.h"
#include "features/settings/screens/theme_page.h"
#include "features/settings/widgets/sign_out.h"
#include "features/settings/widgets/user_account_options.h"
#include "i18n/translation_provider.h"
#include "screenshot.h"
#include "support/auth_fixture.h"
#include "support/fake_sync_service.h"
#include "support/sync_device.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/guarded_page.h"
#include "support/ui/question_keys.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// A missing value and an empty string stay distinct here, and the views treat them differently:
// without a name the tile shows "Alex", with an empty name it shows an empty title.
AuthState signedIn(std::optional<QString> username, std::optional<QString> email) {
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.username = std::move(username);
    state.email = std::move(email);
    return state;
}

// The sync engine of a simulated device in the registry's place; the device keeps owning it.
class DeviceSync final : public SyncService {
public:
    // Keeps only a reference, so a call through this object is valid only while the device behind
    // the engine lives.
    explicit DeviceSync(SyncService& engine)
        : _engine(engine) {}
    QCoro::Task<SyncOutcome> syncNow() override { return _engine.syncNow(); }
    // Not a coroutine itself: it hands back the engine's own task. The strings are moved into the
    // engine's by-value parameters, so that task does not depend on the caller's variables.
    QCoro::Task<> deleteFromServer(QString model, QString serverId) override {
        return _engine.deleteFromServer(std::move(model), std::move(serverId));
    }
    void checkServerNextCycle() override { _engine.checkServerNextCycle(); }
    int queuedServerDeletes() const override { return _engine.queuedServerDeletes(); }

private:
    SyncService& _engine;
};

// The application's navigator, router, shell and route screens over the user's state of the
// fake server, an in-memory account store and a scripted sync engine.
struct Fixture {
    // The order of the steps matters: the overrides go in first, then the user is signed in, and
    // only then are the shell environment, the router notifier and the navigator built on top of
    // them. The default width of 1000 gives the wide layout; 700 is narrow enough for the theme
    // page to bring its bottom navigation.
    explicit Fixture(int width = 1000) {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(store.filePath())));
        // The auth fixture gives up its notifier before the registry gets it. The raw pointer
        // stays behind so that tests can set and read the state directly.
        auth = users.auth.release();
        registry.override(authProvider, auth);
        registry.override<SyncService>(syncServiceProvider, sync);
        // The cast makes the argument a pointer to the interface, the job the explicit template
        // argument does for the sync service above. The session works on the same notifier the
        // router watches, so signing out through it reaches the router.
        registry.override(accountSessionProvider,
                          static_cast<AccountSession*>(new AuthAccountSession(auth, &validators)));
        // Signed in before the router notifier exists, so routing starts from an authenticated
        // user.
        auth->set(signedIn(QStringLiteral("maria"), QStringLiteral("maria@example.test")));
        env = std::make_unique<AppShellEnvironment>(registry);
        // The predicate reads the state at the time of each call instead of keeping an answer, so
        // a later sign-out is seen. It copies the notifier's pointer and does not depend on this
        // object.
        routers = std::make_unique<RouterNotifier>(
            auth, [a = auth] { return a->state().status == AuthStatus::authenticated; });
        // Both builders capture this, so the Fixture has to stay where it was built for as long as
        // the navigator lives. The first makes the screen of a route, the second puts a child into
        // the shell.
        navigator = std::make_unique<RootNavigator>(
            routers.get(),
            RootNavigator::Builders{
                [this](const RouterPage& page) { return buildRouteScreen(page, registry); },
                [this](AppRouter* r, QWidget* child) { return new MainShell(child, r, *env); }});
        // The application's palette and style sheet, which polish every mounted view again.
        navigator->setPalette(registry.read(themeDataProvider)->state().palette);
        qApp->setStyleSheet(registry.read(themeDataProvider)->state().styleSheet);
        navigator->resize(width, 760);
        navigator->show();
    }

    // The application outlives the Fixture, so without this the next test would start with this
    // theme, even one that builds its views without a Fixture. The body runs before the members
    // are destroyed, so the navigator is still alive when the sheet goes.
    ~Fixture() { qApp->setStyleSheet(QString()); }

    // Looked up on each call, because navigation mounts and removes the page. Null while no
    // account page is there, so tests wait for it before they use it.
    AccountPage* page() const { return navigator->findChild<AccountPage*>(); }
    // Searches below the navigator, so the dialog is found whether the account page, the avatar
    // menu or the suspended notice opened it. Null means that no question is open; the object name
    // has to match the dialog's.
    QDialog* question() const {
        return navigator->findChild<QDialog*>(QStringLiteral("discardUnsyncedDialog"));
    }
    bool isSignedIn() const { return auth->state().status == AuthStatus::authenticated; }
    // The method is const, yet the store it returns can be changed: constness does not pass
    // through the pointer. Tests use it to set what the store reports and to read how often it was
    // cleared.
    MemoryAccountStore& accountStore() const { return *users.store; }

    // Members are destroyed from the last to the first: the navigator goes before the router
    // notifier and the shell environment, and those before the registry, the store and the users.
    // The navigator's builders use the registry and the environment, so it has to stay at the end.
    AuthFixture users;
    TestStore store;
    ValidatorManager validators;
    Registry registry;
    // Set in the constructor when the auth fixture releases it; not deleted here.
    AuthNotifier* auth = nullptr;
    // Handed to the registry in the constructor and not deleted here. The pointer is kept to
    // script the outcome and to count syncs. The test with the silent server puts another engine
    // in its place and leaves this one alone.
    FakeSyncService* sync = new FakeSyncService;
    std::unique_ptr<AppShellEnvironment> env;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<RootNavigator> navigator;
};
} // namespace

// Apart from the translation provider made at the start, nothing is kept between tests: each run
// builds its objects as locals, so a single test or data row can be run by itself.
class AccountPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sign-in screen reads its texts through the application's provider.
    void initTestCase() { new TranslationProvider(this); }

    // The letter is the avatar's on both views, while the title and the subtitle belong to the
    // tile and the last two columns to the page. They are listed apart because the fallbacks
    // differ: without a name the tile says "Alex" and the page "User".
    void tileAndPageShowTheUser_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("tileTitle");
        QTest::addColumn<QString>("tileSubtitle");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<QString>("pageEmail");
        const std::optional<QString> none;
        const std::optional<QString> mail = QStringLiteral("maria@example.test");
        // The optional columns need a value of exactly that type, since QTest checks the type of
        // what is streamed in. A plain literal does for a QString column, because QTest turns it
        // into a QString.
        QTest::newRow("name and e-mail") << std::optional<QString>(QStringLiteral("maria")) << mail << "M"
                                         << "maria"
                                         << "maria@example.test"
                                         << "maria"
                                         << "maria@example.test";
        QTest::newRow("no name") << none << mail << "U"
                                 << "Alex"
                                 << "maria@example.test"
                                 << "User"
                                 << "maria@example.test";
        // An empty name is shown as it is, empty, on the tile and on the page; only the letter
        // falls back to "U", as it does for a missing name.
        QTest::newRow("empty name") << std::optional<QString>(QString()) << mail << "U"
                                    << ""
                                    << "maria@example.test"
                                    << ""
                                    << "maria@example.test";
        // U+1D49C takes two UTF-16 units in a QString. The avatar has to take the whole code
        // point: the first unit alone would be half of a surrogate pair and no letter.
        QTest::newRow("starts outside the basic plane")
            << std::optional<QString>(QStringLiteral("\U0001D49Clice")) << mail
            << QStringLiteral("\U0001D49C") << QStringLiteral("\U0001D49Clice") << "maria@example.test"
            << QStringLiteral("\U0001D49Clice") << "maria@example.test";
        QTest::newRow("no e-mail") << std::optional<QString>(QStringLiteral("Ömer")) << none << "Ö"
                                   << "Ömer"
                                   << "View your account"
                                   << "Ömer"
                                   << "No email";
    }
    void tileAndPageShowTheUser() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, letter);
        QFETCH(QString, tileTitle);
        QFETCH(QString, tileSubtitle);
        QFETCH(QString, pageName);
        QFETCH(QString, pageEmail);
        AuthFixture users;
        Registry registry;
        AuthNotifier* auth = users.auth.release();
        registry.override(authProvider, auth);
        // Declared after the registry, so both views are destroyed before it. They need no
        // navigator, only the auth provider.
        UserAccountOptions tile(registry);
        AccountPage page(registry);
        // Both follow the user's state after they were built.
        auth->set(signedIn(name, email));
        // Plain comparisons without a wait: no event loop runs after set(), so both views have to
        // show the new state by the time it returns.
        QCOMPARE(tile.avatar()->letter(), letter);
        QCOMPARE(tile.titleText(), tileTitle);
        QCOMPARE(tile.subtitleText(), tileSubtitle);
        QCOMPARE(page.avatar()->letter(), letter);
        QCOMPARE(page.nameText(), pageName);
        QCOMPARE(page.emailText(), pageEmail);
    }

    void theTileOpensThePageWhoseBackArrowReturns() {
        Fixture f;
        f.navigator->go(QStringLiteral("/settings"));
        // Looked up once, so go() has to mount the settings view before it returns. The wait below
        // is for the tile to become visible; a null pointer would stay null.
        auto* tile = f.navigator->findChild<UserAccountOptions*>();
        QTRY_VERIFY(tile && tile->isVisible());
        QCOMPARE(tile->titleText(), QStringLiteral("maria"));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/settings/account"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Account"));
        // The expected colour comes from the current view palette, so the check holds for
        // whichever theme is active. The label has to keep that colour in its own palette after
        // the application's style sheet has polished it.
        const QColor text =
            currentViewPalette(f.registry).color(QStringLiteral("color-text-primary"), Qt::black);
        QCOMPARE(f.page()
                     ->findChild<QLabel*>(QStringLiteral("accountName"))
                     ->palette()
                     .color(QPalette::WindowText),
                 text);
        saveScreenshot(f.navigator.get(), QStringLiteral("account_page"));
        QTest::mouseClick(f.page()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/settings"));
        // Nothing is left to pop, so the arrow went back in the stack and did not put a second
        // settings list on top of it.
        QVERIFY(!f.navigator->canPop());

        // Opened directly, the arrow still leads to the settings list.
        f.navigator->go(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::mouseClick(f.page()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/settings"));

        // Escape goes back the way the arrow does, also when the page was opened directly.
        f.navigator->go(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::keyClick(f.page(), Qt::Key_Escape);
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/settings"));
    }

    // Calls signOut() directly, with the editor as the view it starts from. The first run is
    // answered no: one question, no sync, still signed in. The second is answered yes: the editor
    // is asked again, which makes two, and the sign-out goes through.
    void anEditorWithUnsavedChangesIsAskedBeforeSigningOut() {
        Fixture f;
        f.navigator->go(QStringLiteral("/settings"));
        auto* editor = new GuardedPage;
        f.navigator->pushPage(editor);
        // Kept: nothing else happens, not even the sync before the sign-out.
        QVERIFY(!TestSupport::run(signOut(f.registry, editor)));
        QCOMPARE(editor->asked, 1);
        QCOMPARE(f.sync->syncCalls, 0);
        QVERIFY(f.isSignedIn());
        editor->answer = true;
        // The store and the sync engine are left as they were built, so no discard question opens
        // and the task can run to its end without a click.
        QVERIFY(TestSupport::run(signOut(f.registry, editor)));
        QCOMPARE(editor->asked, 2);
        QTRY_VERIFY(!f.isSignedIn());
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/login"));
    }

    // The first three columns are what the store and the sync engine report. The answer is the
    // object name of the button to click, or "Enter" for the key, and stays empty where no
    // question is expected.
    void signOutSyncsFirstAndAsksOnlyWhenChangesWouldBeLost_data() {
        QTest::addColumn<bool>("unsynced");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<int>("queuedDeletes");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("everything sent") << false << false << 0 << QString() << true;
        QTest::newRow("unsent, kept") << true << false << 0 << QStringLiteral("keepSignedIn") << false;
        QTest::newRow("unsent, discarded")
            << true << false << 0 << QStringLiteral("discardAndSignOut") << true;
        QTest::newRow("unsent, Enter") << true << false << 0 << QStringLiteral("Enter") << false;
        // A store that cannot tell counts as one with unsent records: unsynced is false here, and
        // the question still has to open.
        QTest::newRow("store cannot tell, kept")
            << false << true << 0 << QStringLiteral("keepSignedIn") << false;
        QTest::newRow("store cannot tell, Enter") << false << true << 0 << QStringLiteral("Enter") << false;
        // A delete the server has not confirmed is dropped by the sign-out too.
        QTest::newRow("a delete unsent, kept")
            << false << false << 1 << QStringLiteral("keepSignedIn") << false;
    }
    void signOutSyncsFirstAndAsksOnlyWhenChangesWouldBeLost() {
        QFETCH(bool, unsynced);
        QFETCH(bool, checkFails);
        QFETCH(int, queuedDeletes);
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        Fixture f;
        f.accountStore().unsynced = unsynced;
        f.accountStore().unsyncedCheckFails = checkFails;
        f.sync->queuedDeletes = queuedDeletes;
        // The sync fails in every row, also in "everything sent", which still signs out without a
        // question. What decides is what the store and the delete queue report, not the outcome of
        // the sync.
        f.sync->outcome = {SyncOutcome::Kind::Failed, QStringLiteral("offline")};
        f.navigator->go(QStringLiteral("/settings"));
        // go() and then push() leave the settings list below the account page, so the later check
        // that nothing can be popped has something to prove.
        f.navigator->push(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        // Used again only while the page stays mounted. After a completed sign-out the page is
        // gone and this pointer must not be touched.
        QPushButton* button = f.page()->signOutButton();
        QCOMPARE(f.page()->signOutText(), QStringLiteral("Log Out"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Compared without a wait, so the click itself has to start the sync.
        QCOMPARE(f.sync->syncCalls, 1);
        // One of the three is enough to bring the question. In the row without it nobody clicks,
        // so a question opened there by mistake would hold the sign-out and fail the wait for the
        // signed-out state.
        if (unsynced || checkFails || queuedDeletes > 0) {
            QTRY_VERIFY(f.question());
            QVERIFY(f.isSignedIn());
            // The button is disabled while the question is open, so a second click cannot start
            // another sign-out beside the first.
            QVERIFY(!button->isEnabled());
            saveScreenshot(f.question(), QStringLiteral("account_discard_question"));
            // Enter, right after the question opened, takes the choice that loses nothing.
            if (answer == QLatin1String("Enter"))
                pressEnterOnQuestion(f.question());
            else
                f.question()->findChild<QPushButton*>(answer)->click();
        }
        // Keeping the session has to leave things as they were: the button is enabled and named as
        // before, the store is not cleared and the account page is still the location.
        if (!signedOut) {
            QTRY_VERIFY(!f.question());
            QTRY_VERIFY(button->isEnabled());
            QCOMPARE(f.page()->signOutText(), QStringLiteral("Log Out"));
            QVERIFY(f.isSignedIn());
            QCOMPARE(f.accountStore().clears, 0);
            QCOMPARE(f.navigator->location(), QStringLiteral("/settings/account"));
            return;
        }
        QTRY_VERIFY(!f.isSignedIn());
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/login"));
        // Waited for, because the store need not be cleared yet when the location has changed.
        QTRY_COMPARE(f.accountStore().clears, 1);
        // The sign-in page is all that is left: going back cannot bring the account page back.
        QTRY_VERIFY(!f.page());
        QVERIFY(!f.navigator->canPop());
        // The location can change before the login view is mounted, and the Escape key needs a
        // widget to go to.
        QTRY_VERIFY(f.navigator->currentPage());
        QTest::keyClick(f.navigator->currentPage(), Qt::Key_Escape);
        QCOMPARE(f.navigator->location(), QStringLiteral("/login"));
    }

    // The question tells what a sign-out drops: unsent records are lost, while an unsent delete
    // (a removed member too) is not made, and what it deleted comes back.
    void theSignOutQuestionTellsWhatIsLostAndWhatComesBack_data() {
        // The flags tell which of the two sentences must appear; the one not expected must be
        // absent. In "both" the queue holds two deletes, and both sentences are required.
        QTest::addColumn<bool>("unsynced");
        QTest::addColumn<int>("queuedDeletes");
        QTest::addColumn<bool>("saysLost");
        QTest::addColumn<bool>("saysComesBack");
        QTest::newRow("an unsent record") << true << 0 << true << false;
        QTest::newRow("an unsent delete") << false << 1 << false << true;
        QTest::newRow("both") << true << 2 << true << true;
    }
    void theSignOutQuestionTellsWhatIsLostAndWhatComesBack() {
        QFETCH(bool, unsynced);
        QFETCH(int, queuedDeletes);
        QFETCH(bool, saysLost);
        QFETCH(bool, saysComesBack);
        Fixture f;
        f.accountStore().unsynced = unsynced;
        f.sync->queuedDeletes = queuedDeletes;
        f.navigator->go(QStringLiteral("/settings"));
        f.navigator->push(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::mouseClick(f.page()->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        QStringList shown;
        // The texts of the labels are joined, so the check does not depend on which label carries
        // which sentence. On a failure the whole text is printed.
        for (const QLabel* label : f.question()->findChildren<QLabel*>())
            shown << label->text();
        const QString text = shown.join(QLatin1Char('\n'));
        // Comparing with the flag checks both directions: a question about an unsent delete alone
        // also fails if it claims that something will be lost.
        QVERIFY2(text.contains(QStringLiteral("will be lost")) == saysLost, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("comes back when you log in again")) == saysComesBack,
                 qPrintable(text));
        // Answered before the fixture goes, so no sign-out is left waiting for an open dialog.
        f.question()->findChild<QPushButton*>(QStringLiteral("keepSignedIn"))->click();
        QTRY_VERIFY(!f.question());
        QVERIFY(f.isSignedIn());
    }

    // A server that takes requests and never answers holds the sign-out for a few seconds at
    // most: then the user chooses, and may stay signed in, while the cycle is still waiting.
    void signOutDoesNotWaitOnAServerThatNeverAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("kept") << QStringLiteral("keepSignedIn") << false;
        QTest::newRow("discarded") << QStringLiteral("discardAndSignOut") << true;
    }
    // Here the scripted engine gives way to the engine of a simulated device, so a sync really
    // sends requests, and the fake server holds them. Only a time limit of the sign-out's own can
    // then bring the question.
    void signOutDoesNotWaitOnAServerThatNeverAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        // A nominal second of 20 ms: the sign-out's few seconds pass in about 100 ms, while a
        // request's own time limit (tens of real seconds) stays far beyond the test's patience.
        DelayScale::setMsPerSecond(20);
        // Declared before the fixture, so the scale is put back last, after the device and the
        // fixture are gone, and also when a failed check leaves the test early.
        const auto scale = qScopeGuard([] { DelayScale::setMsPerSecond(1.0); });
        Fixture f;
        FakeServer& server = f.users.server;
        SyncDevice device(server);
        device.signIn(ApiFixture::kUser, ApiFixture::kPassword);
        f.registry.override<SyncService>(syncServiceProvider, new DeviceSync(device.engine()));
        f.accountStore().unsynced = true;
        // Push and pull are both held, so the cycle gets no answer whichever it sends first.
        server.hold(QStringLiteral("*"), QStringLiteral("sync/push/"), -1);
        server.hold(QStringLiteral("*"), QStringLiteral("sync/pull/"), -1);
        // Declared last, so it runs before the device and the fixture are destroyed. The scripts
        // go first, so that new requests are not held again; then releaseHeld() is called until it
        // reports nothing more, and the device settles. Otherwise requests could still be waiting
        // when the objects behind them go.
        const auto release = qScopeGuard([&server, &device] {
            server.clearScripts();
            while (server.releaseHeld()) {
            }
            device.settle();
        });
        f.navigator->go(QStringLiteral("/settings"));
        f.navigator->push(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::mouseClick(f.page()->signOutButton(), Qt::LeftButton);
        // Read right after the click, so the text has to change before the sign-out first waits.
        QCOMPARE(f.page()->signOutText(), QStringLiteral("Syncing…"));
        // Five real seconds of patience against the 100 ms or so that the sign-out takes under the
        // scale set above.
        QTRY_VERIFY_WITH_TIMEOUT(f.question(), 5000);
        // The server has still not answered what it was sent (however late a loaded machine sends
        // it, the server holds it): the question did not wait for it.
        QTRY_VERIFY(server.heldCount() > 0);
        QVERIFY(f.question()->findChild<QPushButton*>(QStringLiteral("keepSignedIn")));
        saveScreenshot(f.question(), QStringLiteral("account_sign_out_server_silent"));
        f.question()->findChild<QPushButton*>(answer)->click();
        // The server is still holding its requests here, since only the guard releases them. The
        // button has to be usable again all the same.
        if (!signedOut) {
            QTRY_VERIFY(!f.question());
            QTRY_COMPARE(f.page()->signOutText(), QStringLiteral("Log Out"));
            QVERIFY(f.page()->signOutButton()->isEnabled());
            QVERIFY(f.isSignedIn());
            QCOMPARE(f.accountStore().clears, 0);
            return;
        }
        QTRY_VERIFY(!f.isSignedIn());
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/login"));
        QTRY_COMPARE(f.accountStore().clears, 1);
    }

    void theAvatarMenuSignsOutTheSameWay() {
        Fixture f;
        f.accountStore().unsynced = true;
        f.navigator->go(QStringLiteral("/settings"));
        auto* avatar = f.navigator->findChild<QWidget*>(QStringLiteral("railAvatar"));
        QTRY_VERIFY(avatar && avatar->isVisible());
        QTest::mouseClick(avatar, Qt::LeftButton);
        // Looked up without a wait, so the click has to return with the menu open. A menu run in a
        // blocking event loop would keep the test inside mouseClick().
        auto* menu = f.navigator->findChild<QMenu*>(QStringLiteral("avatarMenu"));
        QVERIFY(menu);
        QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("avatarMenuLogout")), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        QCOMPARE(f.sync->syncCalls, 1);
        QVERIFY(f.isSignedIn());
        f.question()->findChild<QPushButton*>(QStringLiteral("discardAndSignOut"))->click();
        QTRY_VERIFY(!f.isSignedIn());
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/login"));
    }

    // The suspended-account notice names itself in the title bar and is no dead end: Log Out
    // asks before unsent changes would be lost, and then leads to the sign-in page.
    void theSuspendedNoticeIsNamedAndSignsOut() {
        Fixture f;
        f.accountStore().unsynced = true;
        f.navigator->go(QStringLiteral("/workspaces"));
        // Starts from the current state and changes only the ban, so the user stays authenticated
        // and the router has to lead to the notice, not to the login page.
        AuthState banned = f.auth->state();
        banned.isBanned = true;
        banned.banReason = QStringLiteral("Spam");
        f.auth->set(banned);
        BanScreen* notice = nullptr;
        // The assignment is part of the condition, so the search is repeated on each try until the
        // notice is mounted. The check for null comes before the call on it.
        QTRY_VERIFY((notice = f.navigator->findChild<BanScreen*>()) && notice->isVisible());
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Account Suspended"));
        QTest::mouseClick(notice->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        pressEnterOnQuestion(f.question());
        QTRY_VERIFY(!f.question());
        QVERIFY(f.isSignedIn());
        QCOMPARE(f.accountStore().clears, 0);
        // The second round uses the same notice, so keeping the session must have left it mounted
        // and its button enabled.
        QTest::mouseClick(notice->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        f.question()->findChild<QPushButton*>(QStringLiteral("discardAndSignOut"))->click();
        QTRY_VERIFY(!f.isSignedIn());
        QTRY_COMPARE(f.navigator->location(), QStringLiteral("/login"));
    }

    void aQuestionWhoseViewWentCountsAsNo() {
        Fixture f;
        f.accountStore().unsynced = true;
        f.navigator->go(QStringLiteral("/settings"));
        f.navigator->push(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::mouseClick(f.page()->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        // The page goes while its question is open: nothing is discarded, and signing out
        // can start again.
        f.navigator->go(QStringLiteral("/settings"));
        QTRY_VERIFY(!f.page());
        QTRY_VERIFY(!f.question());
        QVERIFY(f.isSignedIn());
        QCOMPARE(f.accountStore().clears, 0);
        f.navigator->push(QStringLiteral("/settings/account"));
        QTRY_VERIFY(f.page() && f.page()->isVisible());
        QTest::mouseClick(f.page()->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(f.question());
        // One sync for each click. The second shows that the first sign-out has ended and does not
        // block a new one.
        QCOMPARE(f.sync->syncCalls, 2);
        // Answered, so that the question's coroutine ends before the test does.
        f.question()->reject();
        QTRY_VERIFY(!f.question());
        QVERIFY(f.isSignedIn());
    }

    // The widths 700 and 1000 lie on the two sides of the layout change: the bar is there at 700,
    // goes at 1000 and comes back at 700.
    void theThemePageBringsTheBottomNavigationInNarrowWindows() {
        Fixture f(700);
        f.navigator->go(QStringLiteral("/settings/theme"));
        auto* page = f.navigator->findChild<ThemePage*>();
        QTRY_VERIFY(page && page->isVisible());
        QTRY_VERIFY(page->bottomNav());
        // Searched in the whole window: the page's bar must be the only one, with none from the
        // shell beside it.
        QCOMPARE(f.navigator->findChildren<FloatingBottomNav*>().size(), 1);
        // Belongs to the first bar, which goes when the window is widened, so it is not used after
        // the resize below.
        auto* settingsItem = page->bottomNav()->findChild<NavItem*>(QStringLiteral("navItem0"));
        QTRY_VERIFY(settingsItem && settingsItem->isSelected());
        saveScreenshot(f.navigator.get(), QStringLiteral("theme_page_narrow"));
        f.navigator->resize(1000, 760);
        QTRY_VERIFY(!page->bottomNav());
        f.navigator->resize(700, 760);
        QTRY_VERIFY(page->bottomNav());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
TOLVANE_TEST_MAIN(AccountPageTest)
#include "tst_account_page.moc"
