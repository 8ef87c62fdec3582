/*
 * Shows the analytics dashboard screen in a window over the fixture's database and checks what it
 * draws at two widths, after a failed refresh and with nobody signed in. The analytics provider is
 * overridden in the registry before the screen is built from it. Loading runs on the event loop,
 * so the tests wait for the screen's body state to become content, error or empty before they look
 * at its parts.
 */
#include "../../dashboard/dashboard_view_fixture.h"
#include "core/providers/title_bar_provider.h"
#include "core/session/auth_state.h"
#include "features/analytics/providers/analytics_provider.h"
#include "features/analytics/screens/analytics_dashboard_screen.h"
#include "features/dashboard/widgets/bar_plot.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Signs in user "u1" before the notifier receives the address of `auth`, so the notifier meets a
// signed-in state from its start.
struct Fixture : DashboardViewFixture {
    Fixture() {
        AuthState s;
        s.status = AuthStatus::authenticated;
        s.userId = QStringLiteral("u1");
        auth.set(s);
        registry.override(analyticsProvider, new AnalyticsNotifier(db(), &auth, [] { return 2; }));
    }
    AnalyticsNotifier* analytics() { return registry.read(analyticsProvider); }
    StateHolder<AuthState> auth{AuthState{}};
};
} // namespace

class AnalyticsDashboardScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit itself belongs to the wide layout: 599 still gives two columns, 600 already four.
    void gridColumnsSwitchAt600() {
        QCOMPARE(AnalyticsDashboardScreen::columnsFor(599), 2);
        QCOMPARE(AnalyticsDashboardScreen::columnsFor(600), 4);
    }

    void showsTheFiguresWithSevenBars() {
        Fixture f;
        auto* screen = new AnalyticsDashboardScreen(f.registry);
        f.layout->addWidget(screen);
        f.window.resize(900, 1000);
        f.window.show();
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("content"));
        QCOMPARE(screen->statCards().size(), 8);
        QCOMPARE(screen->gridColumns(), 4);
        // No events in the window: seven bars of height 0 on a range up to 1.
        QCOMPARE(screen->dailyPlot()->values(), (QList<double>(7, 0.0)));
        QCOMPARE(screen->dailyPlot()->scale().maxY, 1.0);
        QCOMPARE(screen->dailyPlot()->bottomLabels().last(), QStringLiteral("Mon"));
        QVERIFY(screen->noRecentLabel()->isVisible());
        QCOMPARE(screen->lastUpdatedLabel()->text(), QStringLiteral("Last updated: 12:00 10/3/2025"));
        // One pixel under the limit. The new column count follows from the resize, hence the
        // waiting compare.
        f.window.resize(599, 1000);
        QTRY_COMPARE(screen->gridColumns(), 2);
        // Reached from the rail, the screen names the title bar instead of leaving the last one.
        QCOMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Analytics Dashboard"));
    }

    void aFailureShowsItsTextAndRetryReloads() {
        Fixture f;
        auto* screen = new AnalyticsDashboardScreen(f.registry);
        f.layout->addWidget(screen);
        f.window.show();
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("content"));
        // The app bar's action refreshes; only the error view's button retries.
        QCOMPARE(screen->refreshButton()->accessibleName(), QStringLiteral("Refresh"));
        // With its table renamed, the next load fails while the rows stay intact, so the failure
        // can be undone below.
        TestSupport::run(
            f.db()->customStatement(QStringLiteral("ALTER TABLE \"events\" RENAME TO \"events_away\"")));
        screen->refreshButton()->click();
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("error"));
        QVERIFY(!screen->errorText()->text().isEmpty());
        // The old name must be back before Retry is clicked, or the reload would fail again.
        TestSupport::run(
            f.db()->customStatement(QStringLiteral("ALTER TABLE \"events_away\" RENAME TO \"events\"")));
        QCOMPARE(screen->retryButton()->text(), QStringLiteral("Retry"));
        screen->retryButton()->click();
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("content"));
    }

    void withoutAUserNothingIsShown() {
        // The plain fixture is used because its derived one signs a user in; here the auth state
        // stays as default-made.
        DashboardViewFixture f;
        StateHolder<AuthState> auth{AuthState{}};
        f.registry.override(analyticsProvider, new AnalyticsNotifier(f.db(), &auth, [] { return 0; }));
        auto* screen = new AnalyticsDashboardScreen(f.registry);
        f.layout->addWidget(screen);
        f.window.show();
        QTRY_COMPARE(screen->bodyState(), QStringLiteral("empty"));
    }
};

TOLVANE_TEST_MAIN(AnalyticsDashboardScreenTest)
#include "tst_analytics_dashboard_screen.moc"
