#include "app/ringing_handler.h"
#include "app/route_screens.h"
#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "support/test_main.h"

namespace {
// The registry outlives the navigator and goes before the application object: its store's worker
// thread must stop while the event loop still exists (a registry left to the end of the process
// crashed or hung at exit under load).
std::unique_ptr<RootNavigator> navigatorOver(RouterNotifier* routers, Registry& registry) {
    return std::make_unique<RootNavigator>(
        routers, RootNavigator::Builders{
                     [&registry](const RouterPage& page) { return buildRouteScreen(page, registry); },
                     [](AppRouter*, QWidget* child) { return child; }});
}
} // namespace

class RingingHandlerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pushesTheRingingPageAfterTheNextFrame() {
        Registry registry;
        StateHolder<int> user(0);
        RouterNotifier routers(&user, [] { return true; });
        auto navigator = navigatorOver(&routers, registry);
        showRingingPage(QStringLiteral("alarm_a1"), QStringLiteral("/music/my tone.mp3"));
        QCOMPARE(navigator->location(), QStringLiteral("/workspaces"));
        QTRY_COMPARE(navigator->location(),
                     QStringLiteral("/ringing?payload=alarm_a1&ringtone=%2Fmusic%2Fmy%20tone.mp3"));
        // Pushed over the list, not in its place.
        QCOMPARE(navigator->router()->pages().size(), 2);
        const RouteMatch& ringing = navigator->router()->top().match;
        QCOMPARE(ringing.queryValue(QStringLiteral("ringtone")),
                 std::optional<QString>(QStringLiteral("/music/my tone.mp3")));

        showRingingPage(QStringLiteral("alarm_a2"), std::nullopt);
        QTRY_COMPARE(navigator->location(), QStringLiteral("/ringing?payload=alarm_a2"));
    }

    // A ringing alarm brings a minimised or hidden window back to the front.
    void raisesTheWindow() {
        QWidget window;
        window.resize(400, 300);
        window.showMinimized();
        QVERIFY(window.isMinimized());
        raiseForAttention(&window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        window.hide();
        raiseForAttention(&window);
        QVERIFY(window.isVisible());
        raiseForAttention(nullptr);
    }

    void droppedWithoutANavigator() {
        QVERIFY(!navigatorKey().currentNavigator());
        showRingingPage(QStringLiteral("alarm_a1"), std::nullopt);

        // A navigator that goes away before the next frame takes the request with it.
        Registry registry;
        StateHolder<int> user(0);
        RouterNotifier routers(&user, [] { return true; });
        auto navigator = navigatorOver(&routers, registry);
        QCOMPARE(navigatorKey().currentNavigator(), navigator.get());
        showRingingPage(QStringLiteral("alarm_a1"), std::nullopt);
        navigator.reset();
        QVERIFY(!navigatorKey().currentNavigator());
        // The page is pushed from a zero timer tied to the navigator that is gone: running it
        // shows that it does nothing.
        QCoreApplication::processEvents();
    }
};

TOLVANE_TEST_MAIN(RingingHandlerTest)
#include "tst_ringing_handler.moc"
