#include "app/route_screens.h"
#include "app/shell/desktop_layout.h"
#include "app/shell/floating_bottom_nav.h"
#include "app/shell/main_shell.h"
#include "app/shell/mobile_layout.h"
#include "app/shell/nav_item.h"
#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/navigation_rules.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/material_scheme.h"
#include "features/auth/screens/account_pages.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/placeholder_screen.h"
#include "support/test_main.h"
#include "support/ui/fake_shell_environment.h"
#include "support/ui/guarded_page.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {
// A navigator with the real router, redirects, route screens and shell over a fake environment.
class ShellFixture {
public:
    explicit ShellFixture(bool signedIn, int width = 1000,
                          ShellUser user = {.username = QStringLiteral("maria")}) {
        env.setUser(user, signedIn);
        // The workspace screens read these; the shell's own list comes from the environment.
        registry.override(workspaceListProvider, new WorkspaceNotifier);
        registry.override(workspaceMembersProvider, new MembersNotifier(nullptr, nullptr, nullptr, nullptr));
        routers = std::make_unique<RouterNotifier>(&env.userHolder(), [this] { return env.signedIn(); });
        navigator = std::make_unique<RootNavigator>(
            routers.get(),
            RootNavigator::Builders{
                [this](const RouterPage& page) { return buildRouteScreen(page, registry); },
                [this](AppRouter* r, QWidget* child) { return new MainShell(child, r, env); }});
        navigator->resize(width, 700);
        navigator->show();
    }

    MainShell* shell() const { return qobject_cast<MainShell*>(navigator->shell()); }
    QString location() const { return navigator->location(); }
    QString currentScreen() const {
        QWidget* current = navigator->currentPage();
        auto* page = qobject_cast<PlaceholderScreen*>(current);
        // Pages outside the shell stand under their own title bar.
        if (!page && current)
            page = current->findChild<PlaceholderScreen*>();
        if (page)
            return page->name();
        // The sign-in route shows the account pages; the page on top of them is the screen.
        if (auto* pages = qobject_cast<AccountPages*>(current); pages && pages->current())
            return QString::fromLatin1(pages->current()->metaObject()->className());
        // A screen that is built already names itself by its class; one outside the shell stands
        // in a plain page under its own title bar, which carries the screen's name.
        if (current && current->metaObject() == &QWidget::staticMetaObject &&
            !current->objectName().isEmpty())
            return current->objectName();
        return current ? QString::fromLatin1(current->metaObject()->className()) : QString();
    }
    template <typename T> T* find(const QString& name) const { return navigator->findChild<T*>(name); }

    Registry registry;
    FakeShellEnvironment env;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<RootNavigator> navigator;
};

QList<bool> activeRailButtons(const ShellFixture& f) {
    QList<bool> active;
    for (const char* name : {"railWorkspaces", "railAnalytics", "railCommunity", "railSettings"})
        active << f.find<QWidget>(QString::fromLatin1(name))->property("active").toBool();
    return active;
}
} // namespace

class MainShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The built screens read their texts through the application's provider.
    void initTestCase() { new TranslationProvider(this); }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("mode");
        QTest::newRow("767") << 767 << int(MainShell::Mode::Mobile);
        QTest::newRow("768") << 768 << int(MainShell::Mode::Desktop);
        QTest::newRow("1280") << 1280 << int(MainShell::Mode::Desktop);
        QTest::newRow("400") << 400 << int(MainShell::Mode::Mobile);
    }

    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(int, mode);
        ShellFixture f(true, width);
        QCOMPARE(int(f.shell()->mode()), mode);
        QVERIFY(f.shell()->titleBar());
        QCOMPARE(f.shell()->titleBar()->height(), 56);
        QCOMPARE(f.shell()->titleBar()->property("isDesktop").toBool(), true);
    }

    void crossingTheBreakpointKeepsThePage() {
        ShellFixture f(true, 768);
        QCOMPARE(f.shell()->mode(), MainShell::Mode::Desktop);
        QPointer<QWidget> page = f.navigator->currentPage();
        f.navigator->resize(767, 700);
        QCOMPARE(f.shell()->mode(), MainShell::Mode::Mobile);
        QVERIFY(qobject_cast<MobileLayout*>(f.shell()->body()));
        QCOMPARE(f.navigator->currentPage(), page.data());
        QVERIFY(page->isVisible());
        f.navigator->resize(900, 700);
        QCOMPARE(f.shell()->mode(), MainShell::Mode::Desktop);
        QVERIFY(page->isVisible());
    }

    void bottomNavOnlyOnTopLevelLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("selected"); // -1: no bar
        QTest::newRow("workspaces") << QStringLiteral("/workspaces") << 3;
        QTest::newRow("analytics") << QStringLiteral("/analytics") << 1;
        QTest::newRow("community") << QStringLiteral("/community") << 2;
        QTest::newRow("settings") << QStringLiteral("/settings") << 0;
        QTest::newRow("theme page") << QStringLiteral("/settings/theme") << -1;
        QTest::newRow("one workspace") << QStringLiteral("/workspace/w1") << -1;
        QTest::newRow("analytics with query") << QStringLiteral("/analytics?range=7") << -1;
        QTest::newRow("notifications") << QStringLiteral("/notifications") << -1;
    }

    void bottomNavOnlyOnTopLevelLocations() {
        QFETCH(QString, location);
        QFETCH(int, selected);
        ShellFixture f(true, 600);
        f.navigator->go(location);
        auto* mobile = qobject_cast<MobileLayout*>(f.shell()->body());
        QVERIFY(mobile);
        FloatingBottomNav* nav = mobile->bottomNav();
        QCOMPARE(nav != nullptr, selected >= 0);
        if (!nav)
            return;
        QVERIFY(nav->isVisible());
        QVERIFY(nav->width() <= FloatingBottomNav::maxWidth);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(nav->findChild<NavItem*>(QStringLiteral("navItem%1").arg(i))->isSelected(),
                     i == selected);
    }

    void bottomNavItems() {
        ShellFixture f(true, 600);
        const auto item = [&f](int i) {
            auto* mobile = qobject_cast<MobileLayout*>(f.shell()->body());
            return mobile->bottomNav()->findChild<NavItem*>(QStringLiteral("navItem%1").arg(i));
        };
        QCOMPARE(item(0)->label(), QStringLiteral("Settings"));
        QCOMPARE(item(1)->label(), QStringLiteral("Analytics"));
        QCOMPARE(item(2)->label(), QStringLiteral("COMMUNITY"));
        QCOMPARE(item(3)->label(), QStringLiteral("Spaces"));
        // The selected item's icon draws its lines in one colour: the active colour, or, as here
        // where the active #555599 would vanish on the #444455 bar, a readable one. Its fill is a
        // softer tone of it that the lines read on.
        QCOMPARE(
            NavigationRules::selectedIconColor(QColor(0x44, 0x44, 0x55), QColor(0x55, 0x55, 0x99), Qt::black),
            QColor(Qt::white));
        const QStringList selectedColors = item(3)->findChild<QWidget*>()->property("colors").toStringList();
        QCOMPARE(selectedColors.size(), 3);
        QCOMPARE(selectedColors.at(2), QStringLiteral("color-text-primary=#ffffff"));
        const QString fill = selectedColors.at(0).section(QLatin1Char('='), 1);
        QCOMPARE(selectedColors.at(1), QStringLiteral("color-primary-700=") + fill);
        QVERIFY2(fill != QStringLiteral("#ffffff"), qPrintable(fill));
        QCOMPARE(item(0)->findChild<QWidget*>()->property("colors").toStringList(),
                 QStringList{QStringLiteral("color-text-primary=#000000")});

        f.env.selectedWorkspaceId()->set(QStringLiteral("w 1"));
        QTest::mouseClick(item(0), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/settings"));
        QCOMPARE(f.env.selectedWorkspaceId()->state(), std::optional<QString>(QStringLiteral("w 1")));
        // Spaces returns to the last selected workspace.
        QTest::mouseClick(item(3), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspace/w%201"));
        QCOMPARE(f.navigator->router()->top().match.param(QStringLiteral("workspaceId")),
                 QStringLiteral("w 1"));
        f.navigator->go(QStringLiteral("/community"));
        QTest::mouseClick(item(1), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/analytics"));
        QCOMPARE(f.env.selectedWorkspaceId()->state(), std::nullopt);
        QTest::mouseClick(item(3), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        f.env.selectedWorkspaceId()->set(QStringLiteral("w2"));
        QTest::mouseClick(item(2), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/community"));
        QCOMPARE(f.env.selectedWorkspaceId()->state(), std::nullopt);
    }

    void railButtonsNavigate_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("keepsWorkspace");
        QTest::newRow("workspaces") << QStringLiteral("railWorkspaces") << QStringLiteral("/workspaces")
                                    << false;
        QTest::newRow("analytics") << QStringLiteral("railAnalytics") << QStringLiteral("/analytics")
                                   << false;
        QTest::newRow("community") << QStringLiteral("railCommunity") << QStringLiteral("/community")
                                   << false;
        QTest::newRow("settings") << QStringLiteral("railSettings") << QStringLiteral("/settings") << true;
    }

    void railButtonsNavigate() {
        QFETCH(QString, button);
        QFETCH(QString, location);
        QFETCH(bool, keepsWorkspace);
        ShellFixture f(true);
        f.navigator->go(QStringLiteral("/workspace/w1/chat"));
        f.env.selectedWorkspaceId()->set(QStringLiteral("w1"));
        QTest::mouseClick(f.find<QWidget>(button), Qt::LeftButton);
        QCOMPARE(f.location(), location);
        QCOMPARE(f.env.selectedWorkspaceId()->state().has_value(), keepsWorkspace);
        QCOMPARE(f.find<QWidget>(button)->property("active").toBool(), true);
    }

    // A page opened on top of a place (a run's detail, an editor) belongs to that place: a rail
    // switch shows the place chosen, also when it is the place already shown, while back still
    // closes only the page on top.
    void railSwitchClosesPagesOpenedOnTop_data() { railButtonsNavigate_data(); }

    void railSwitchClosesPagesOpenedOnTop() {
        QFETCH(QString, button);
        QFETCH(QString, location);
        for (const QString& from : {QStringLiteral("/workspace/w1/chat"), location}) {
            ShellFixture f(true);
            f.navigator->go(from);
            QPointer<QWidget> detail = new QWidget;
            detail->setObjectName(QStringLiteral("detailPage"));
            f.navigator->pushPage(detail);
            QPointer<QWidget> deeper = new QWidget;
            f.navigator->pushPage(deeper);
            QCOMPARE(f.navigator->currentPage(), deeper.data());
            f.navigator->pop();
            QCOMPARE(f.navigator->currentPage(), detail.data());
            QTest::mouseClick(f.find<QWidget>(button), Qt::LeftButton);
            QCOMPARE(f.location(), location);
            QVERIFY(!f.navigator->currentPage() || f.navigator->currentPage() != detail.data());
            QTRY_VERIFY(!detail);
            QVERIFY(f.navigator->currentPage());
            QVERIFY(f.navigator->currentPage()->isVisible());
        }
    }

    void aPageWithUnkeptWorkIsAskedBeforeTheRailMovesOn() {
        ShellFixture f(true);
        f.env.workspaces()->set(
            {{QStringLiteral("w1"), QStringLiteral("One"), QStringLiteral("🚀"), QStringLiteral("#112233")}});
        f.navigator->go(QStringLiteral("/workspace/w1/chat"));
        auto* page = new GuardedPage;
        QPointer<QWidget> shown = page;
        f.navigator->pushPage(page);
        // Kept: the rail's place and its way back to the list stay where they are.
        for (const char* button : {"railAnalytics", "workspaceRailBack"}) {
            QTest::mouseClick(f.find<QWidget>(QString::fromLatin1(button)), Qt::LeftButton);
            QCOMPARE(f.location(), QStringLiteral("/workspace/w1/chat"));
            QCOMPARE(f.navigator->currentPage(), page);
        }
        QCOMPARE(page->asked, 2);
        // Let go: the move goes on and the page closes.
        page->answer = true;
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("railAnalytics")), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/analytics"));
        QTRY_VERIFY(!shown);
        // A move that must happen (signing out) asks nothing.
        auto* again = new GuardedPage;
        f.navigator->pushPage(again);
        f.navigator->go(QStringLiteral("/community"), RootNavigator::Leave::Now);
        QCOMPARE(f.location(), QStringLiteral("/community"));
    }

    // A page that asks by a question of its own holds the move until it is answered, and the
    // press returns meanwhile; a page that goes while it asks ends the wait, and the move it was
    // asked for never happens.
    void aMoveWaitsForTheQuestionAndEndsWithItsPage() {
        ShellFixture f(true);
        f.env.workspaces()->set(
            {{QStringLiteral("w1"), QStringLiteral("One"), QStringLiteral("🚀"), QStringLiteral("#112233")}});
        f.navigator->go(QStringLiteral("/workspace/w1/chat"));
        auto* page = new GuardedPage;
        page->asks = true;
        f.navigator->pushPage(page);
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("railAnalytics")), Qt::LeftButton);
        QVERIFY(page->question && page->question->isVisible());
        QCOMPARE(f.location(), QStringLiteral("/workspace/w1/chat"));
        page->question->accept();
        QTRY_COMPARE(f.location(), QStringLiteral("/analytics"));

        f.navigator->go(QStringLiteral("/workspace/w1/chat"));
        QPointer<GuardedPage> gone = new GuardedPage;
        gone->asks = true;
        f.navigator->pushPage(gone);
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("workspaceRailBack")), Qt::LeftButton);
        QPointer<QDialog> question = gone->question;
        QVERIFY(question && question->isVisible());
        delete gone.data();
        QVERIFY(!question);
        // The answer "no" arrives from the event loop (posted as the question went); nothing
        // moves.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(f.location(), QStringLiteral("/workspace/w1/chat"));
    }

    void pagesOnTopCloseWhenTheRouterMovesOn() {
        ShellFixture f(true);
        f.env.workspaces()->set(
            {{QStringLiteral("w1"), QStringLiteral("One"), QStringLiteral("🚀"), QStringLiteral("#112233")}});
        QPointer<QWidget> detail = new QWidget;
        f.navigator->pushPage(detail);
        // The workspace rail pushes on the router itself.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("workspaceTile:w1")), Qt::LeftButton);
        QCOMPARE(f.currentScreen(), QStringLiteral("WorkspaceScreen"));
        QTRY_VERIFY(!detail);
        // A page opened over the workspace stays while the router stays.
        QPointer<QWidget> over = new QWidget;
        f.navigator->pushPage(over);
        f.env.workspaces()->set({{QStringLiteral("w1"), QStringLiteral("Renamed"), QStringLiteral("🚀"),
                                  QStringLiteral("#112233")}});
        QCOMPARE(f.navigator->currentPage(), over.data());
        f.navigator->router()->pop();
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        QTRY_VERIFY(!over);
    }

    void railButtonActiveRules() {
        ShellFixture f(true);
        QCOMPARE(activeRailButtons(f), (QList<bool>{true, false, false, false}));
        f.navigator->go(QStringLiteral("/analytics?range=7"));
        QCOMPARE(activeRailButtons(f), (QList<bool>{false, false, false, false}));
        f.navigator->go(QStringLiteral("/community?tab=1"));
        QCOMPARE(activeRailButtons(f), (QList<bool>{false, false, true, false}));
        f.navigator->go(QStringLiteral("/settings/devices"));
        QCOMPARE(activeRailButtons(f), (QList<bool>{false, false, false, true}));
    }

    void workspaceRail() {
        ShellFixture f(true);
        QVERIFY(!f.find<QWidget>(QStringLiteral("workspaceTile:w1")));
        f.env.workspaces()->set(
            {{QStringLiteral("w1"), QStringLiteral("One"), QStringLiteral("🚀"), QStringLiteral("#112233")},
             {QStringLiteral("w/2"), QStringLiteral("Two"), QString(), QStringLiteral("bad")}});
        QWidget* tile = f.find<QWidget>(QStringLiteral("workspaceTile:w/2"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(f.env.selectedWorkspaceId()->state(), std::optional<QString>(QStringLiteral("w/2")));
        // Pushed, with the id kept as one segment.
        QCOMPARE(f.navigator->router()->pages().size(), 2);
        QCOMPARE(f.navigator->router()->top().match.id, RouteId::Workspace);
        QCOMPARE(f.navigator->router()->top().match.param(QStringLiteral("workspaceId")),
                 QStringLiteral("w/2"));
        QCOMPARE(f.currentScreen(), QStringLiteral("WorkspaceScreen"));

        // Back pops when it can, else goes to the list; either way the selection is cleared.
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("workspaceRailBack")), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        QCOMPARE(f.env.selectedWorkspaceId()->state(), std::nullopt);
        f.navigator->go(QStringLiteral("/workspace/w1/chat"));
        QTest::mouseClick(f.find<QWidget>(QStringLiteral("workspaceRailBack")), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));

        // A long press opens the editor as a page in the shell's content area, under the title
        // bar, which keeps the window's buttons and drag area.
        tile = f.find<QWidget>(QStringLiteral("workspaceTile:w1"));
        QTest::mousePress(tile, Qt::LeftButton);
        QTRY_COMPARE(f.currentScreen(), QStringLiteral("WorkspaceAddEditPage"));
        QTest::mouseRelease(tile, Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        QVERIFY(f.shell()->isVisible());
        QVERIFY(f.shell()->titleBar()->isVisible());
        QWidget* editor = f.navigator->currentPage();
        QVERIFY(editor->isVisible());
        QVERIFY(editor->mapTo(f.shell(), QPoint(0, 0)).y() >= f.shell()->titleBar()->height());
        QVERIFY(f.navigator->canPop());
        f.navigator->pop();
        QVERIFY(f.shell()->isVisible());
        QCOMPARE(f.currentScreen(), QStringLiteral("WorkspaceListScreen"));
    }

    void avatarAndSignOut() {
        ShellFixture f(true);
        QCOMPARE(f.find<QWidget>(QStringLiteral("railAvatar"))->property("letter").toString(),
                 QStringLiteral("M"));
        f.env.setUser({.username = std::nullopt}, true);
        QCOMPARE(f.find<QWidget>(QStringLiteral("railAvatar"))->property("letter").toString(),
                 QStringLiteral("U"));
        f.env.setUser({.username = QString()}, true);
        QCOMPARE(f.find<QWidget>(QStringLiteral("railAvatar"))->property("letter").toString(),
                 QStringLiteral("T"));

        QTest::mouseClick(f.find<QWidget>(QStringLiteral("railAvatar")), Qt::LeftButton);
        auto* menu = f.find<QMenu>(QStringLiteral("avatarMenu"));
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->data().toString(), QStringLiteral("profile"));
        QVERIFY(!actions.at(0)->isEnabled());
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->data().toString(), QStringLiteral("logout"));
        auto* logout = menu->findChild<QPushButton*>(QStringLiteral("avatarMenuLogout"));
        QCOMPARE(logout->text(), QStringLiteral("Log Out"));
        // The current entry (under the pointer, or the keyboard's, which is styled alike) is
        // marked plainly: a frame in the entry's own colour that stands at least 3:1 against the
        // entry as it looks when it is not current. The menu opens with the keys on it, so its
        // plain look is taken with the focus away first.
        QTRY_VERIFY(logout->hasFocus());
        logout->clearFocus();
        QTRY_VERIFY(!logout->hasFocus());
        const QImage plain = logout->grab().toImage();
        QApplication::setActiveWindow(menu);
        logout->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(logout->hasFocus());
        const QImage marked = logout->grab().toImage();
        const QPoint edge(3, marked.height() / 2);
        QVERIFY2(
            contrastRatio(marked.pixelColor(edge), plain.pixelColor(edge)) >= 3.0,
            qPrintable(marked.pixelColor(edge).name() + QLatin1Char('/') + plain.pixelColor(edge).name()));
        QTest::mouseClick(logout, Qt::LeftButton);
        QCOMPARE(f.env.logoutCalls(), 1);
        QCOMPARE(f.location(), QStringLiteral("/login"));
        QCOMPARE(f.currentScreen(), QStringLiteral("LoginScreen"));
    }

    // The account menu has one entry to choose: the keys that move within a menu, Tab among them,
    // leave it on "Log Out", focused and marked, and Return then logs out.
    void theAccountMenuKeepsTheKeysOnLogOut_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("up") << int(Qt::Key_Up);
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("home") << int(Qt::Key_Home);
        QTest::newRow("end") << int(Qt::Key_End);
        // Tab and Shift+Tab too: the entry is the menu's one control.
        QTest::newRow("tab") << int(Qt::Key_Tab);
        QTest::newRow("shift tab") << int(Qt::Key_Backtab);
    }
    void theAccountMenuKeepsTheKeysOnLogOut() {
        QFETCH(int, key);
        ShellFixture f(true);
        QTest::keyClick(f.find<QWidget>(QStringLiteral("railAvatar")), Qt::Key_Return);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = f.find<QMenu>(QStringLiteral("avatarMenu"))) && menu->isVisible());
        auto* logout = menu->findChild<QPushButton*>(QStringLiteral("avatarMenuLogout"));
        QTRY_VERIFY(logout->hasFocus());
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QVERIFY(logout->hasFocus());
            QCOMPARE(menu->activeAction() ? menu->activeAction()->data().toString() : QString(),
                     QStringLiteral("logout"));
        }
        QTest::keyClick(logout, Qt::Key_Return);
        QTRY_COMPARE(f.env.logoutCalls(), 1);
    }

    void signedOutLandsOnLogin() {
        ShellFixture f(false);
        QCOMPARE(f.location(), QStringLiteral("/login"));
        QCOMPARE(f.currentScreen(), QStringLiteral("LoginScreen"));
        QVERIFY(!f.shell());
        f.navigator->go(QStringLiteral("/settings"));
        QCOMPARE(f.location(), QStringLiteral("/login"));

        // Signing in replaces the router; the new one starts at the workspace list in the shell.
        QPointer<QWidget> login = f.navigator->currentPage();
        f.registry.read(titleBarProvider)->set(QStringLiteral("Two Factor"));
        f.env.setUser({.username = QStringLiteral("maria")}, true);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        QCOMPARE(f.currentScreen(), QStringLiteral("WorkspaceListScreen"));
        // The list sets its own title; no earlier screen's title is left behind.
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Workspaces"));
        QVERIFY(f.shell() && f.shell()->isVisible());
        QTRY_VERIFY(login.isNull());
    }

    void signInFailureKeepsTheSignInPage() {
        ShellFixture f(false);
        QPointer<QWidget> login = f.navigator->currentPage();
        // A failed attempt changes the state without signing in: the same page stays.
        f.env.setUser({.username = QStringLiteral("maria")}, false);
        QCOMPARE(f.navigator->currentPage(), login.data());
    }

    void bannedShowsTheSuspensionNotice() {
        ShellUser banned{.isBanned = true,
                         .banReason = QStringLiteral("spam"),
                         .banUntil = QDateTime(QDate(2027, 1, 2), QTime(3, 4), Qt::UTC),
                         .username = QStringLiteral("maria")};
        ShellFixture f(true, 1000, banned);
        f.navigator->go(QStringLiteral("/workspace/w1"));
        QCOMPARE(f.shell()->mode(), MainShell::Mode::Banned);
        auto* notice = qobject_cast<PlaceholderScreen*>(f.shell()->body());
        QVERIFY(notice);
        QCOMPARE(notice->name(), QStringLiteral("BanScreen"));
        QCOMPARE(notice->property("until").toString(), QStringLiteral("2027-01-02T03:04:00Z"));
        QVERIFY(f.shell()->titleBar()->isVisible());
        QVERIFY(!f.find<DesktopLayout>(QStringLiteral("desktopLayout")));
        QVERIFY(!f.navigator->currentPage()->isVisible());
        // Narrow or wide, the notice stays.
        f.navigator->resize(500, 700);
        QCOMPARE(f.shell()->mode(), MainShell::Mode::Banned);
    }

    void unknownLocationShowsTheErrorPage() {
        ShellFixture f(true);
        f.navigator->go(QStringLiteral("/workspace/w1/nothing/"));
        QCOMPARE(f.navigator->currentPage()->objectName(), QStringLiteral("routerErrorPage"));
        QVERIFY(!f.shell()->isVisible());
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("routerErrorHome")), Qt::LeftButton);
        QCOMPARE(f.location(), QStringLiteral("/workspaces"));
        QVERIFY(f.shell()->isVisible());
    }

    void ringingPageCoversTheShell() {
        ShellFixture f(true);
        QPointer<QWidget> list = f.navigator->currentPage();
        f.navigator->push(QStringLiteral("/ringing?payload=alarm_a1"));
        QCOMPARE(f.currentScreen(), QStringLiteral("RingingScreen"));
        QVERIFY(!f.shell()->isVisible());
        f.navigator->pop();
        // The covered page was kept alive.
        QCOMPARE(f.navigator->currentPage(), list.data());
        QVERIFY(list->isVisible());
    }
};

TOLVANE_TEST_MAIN(MainShellTest)
#include "tst_main_shell.moc"
