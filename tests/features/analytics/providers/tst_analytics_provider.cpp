/*
 * Runs the analytics notifier and the query behind its activity list against a test database with
 * a controlled sign-in. Events are inserted with an owner in their metadata; the notifier loads
 * when it is created with a user, when a user signs in and when the store takes in new events. It
 * publishes one state holding the figures, the list, the loading flag and the error. Loads are
 * asynchronous, so tests wait for the state before they compare it. The store and the holders are
 * declared before the notifier that points to them, so they outlive it.
 */
#include "core/database/dashboard_queries.h"
#include "core/session/auth_state.h"
#include "features/analytics/providers/analytics_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The owner has no column of its own: it goes into the metadata as JSON, for example
// {"_user":"u1"}. Without an owner the metadata is an empty object, and the event belongs to
// nobody.
ActivityLogsCompanion logEvent(const QString& id, const QDateTime& at, const QString& feature,
                               const QString& action, std::optional<QString> owner) {
    ActivityLogsCompanion c;
    c.id = id;
    c.timestamp = DbDateTime(at);
    c.feature = feature;
    c.action = action;
    c.screen = std::optional<QString>();
    c.workspaceId = std::optional<QString>();
    QJsonObject metadata;
    if (owner)
        metadata.insert(QStringLiteral("_user"), *owner);
    c.metadata = QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    c.sent = false;
    return c;
}

// Sets both the status and the user id; a default AuthState stands for nobody signed in.
AuthState signedIn(const QString& userId) {
    AuthState s;
    s.status = AuthStatus::authenticated;
    s.userId = userId;
    return s;
}
} // namespace

class AnalyticsProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Other users' events never crowd out the signed-in user's own: the owner is matched before
    // the 50-row limit.
    void recentActivityIsTheSignedInUsersOnly() {
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        TestStore store;
        const QDateTime now = clock.now();
        TestSupport::run(store->insertRow(logEvent("mine1", now.addSecs(-7200), "notes", "create", "u1")));
        TestSupport::run(store->insertRow(logEvent("mine2", now.addSecs(-3600), "goals", "update", "u1")));
        // These lie 0 to 59 seconds back, all newer than the user's own events of one and two
        // hours ago. A limit of 50 applied before the owner is matched would be used up by them
        // and return nothing for u1.
        for (int i = 0; i < 60; ++i)
            TestSupport::run(store->insertRow(
                logEvent(QStringLiteral("other%1").arg(i), now.addSecs(-i), "notes", "create", "u2")));
        TestSupport::run(store->insertRow(logEvent("nobody", now, "notes", "create", std::nullopt)));
        const QList<ActivityLog> rows =
            TestSupport::run(DashboardQueries::recentActivityLogsForUser(store.db(), QStringLiteral("u1")));
        QCOMPARE(rows.size(), 2);
        // Newest first: one hour ago comes before two hours ago.
        QCOMPARE(rows.at(0).id, QStringLiteral("mine2"));
        QCOMPARE(rows.at(1).id, QStringLiteral("mine1"));
    }

    void loadComputesTheUsersFiguresAndSevenCalendarDays() {
        // Set before any local date is made, so that clock, events and expected days agree on the
        // zone.
        ScopedTimeZone zone("Europe/Berlin");
        // The week before 2 April 2025 holds the spring clock change of 30 March.
        FakeClock clock(QDateTime(QDate(2025, 4, 2), QTime(0, 30)));
        TestStore store;
        // The events sit at the edges of the week: c on its first midnight, 27 March 00:00, and d
        // one minute before it. Event e is inside the week but belongs to u2.
        const QDate today(2025, 4, 2);
        TestSupport::run(
            store->insertRow(logEvent("a", QDateTime(today, QTime(0, 10)), "notes", "create", "u1")));
        TestSupport::run(store->insertRow(
            logEvent("b", QDateTime(today.addDays(-1), QTime(23, 50)), "notes", "delete", "u1")));
        TestSupport::run(store->insertRow(
            logEvent("c", QDateTime(today.addDays(-6), QTime(0, 0)), "sync", "success", "u1")));
        TestSupport::run(store->insertRow(
            logEvent("d", QDateTime(today.addDays(-7), QTime(23, 59)), "notes", "create", "u1")));
        TestSupport::run(
            store->insertRow(logEvent("e", QDateTime(today, QTime(0, 5)), "notes", "create", "u2")));

        StateHolder<AuthState> auth(signedIn(QStringLiteral("u1")));
        // The callback supplies the workspace count, which does not come from the database.
        AnalyticsNotifier notifier(&store.db(), &auth, [] { return 3; });
        QTRY_VERIFY(!notifier.state().isLoading);
        const AnalyticsState& s = notifier.state();
        QVERIFY(!s.error);
        QVERIFY(s.summary);
        QCOMPARE(s.summary->totalWorkspaces, 3);
        QVERIFY(s.dailyActivity);
        const QList<DailyActivity>& days = *s.dailyActivity;
        QCOMPARE(days.size(), 7);
        // The last entry is today: i = 0 gives 27 March and i = 6 gives 2 April.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(days.at(i).date.date(), today.addDays(i - 6));
        // That day's only entry is a sync run: the application's, not the user's.
        QCOMPARE(days.first().count, 0);
        // Event b happened just 40 minutes before now, but at 23:50 on 1 April, so it counts for
        // that day. Today holds a alone, since e is another user's.
        QCOMPARE(days.at(5).count, 1);
        QCOMPARE(days.last().count, 1);
        // Sync events count as activity but are never listed; the list is not limited to the week.
        QCOMPARE(s.recentActivity->size(), 3);
        // The three are a, b and d: c is a sync event and e belongs to u2. The newest, a, comes
        // first.
        QCOMPARE(s.recentActivity->first().displayTitle(), QStringLiteral("notes create"));
        // The fake clock stands still, so the time of the load can be compared exactly.
        QCOMPARE(s.lastUpdated, std::optional<QDateTime>(clock.now()));

        // What the store takes in (the user's own action, a pull) reloads.
        TestSupport::run(
            store->insertRow(logEvent("f", QDateTime(today, QTime(0, 20)), "goals", "create", "u1")));
        // The new goal event joins the three listed ones without a call to the notifier.
        QTRY_COMPARE(notifier.state().recentActivity->size(), 4);
    }

    void withoutAUserTheLoadEndsQuietly() {
        TestStore store;
        StateHolder<AuthState> auth{AuthState{}};
        AnalyticsNotifier notifier(&store.db(), &auth, [] { return 0; });
        QTRY_VERIFY(!notifier.state().isLoading);
        // Having no user is not an error: loading ends with neither figures nor an error text.
        QVERIFY(!notifier.state().summary);
        QVERIFY(!notifier.state().error);
        // Signing in loads.
        auth.set(signedIn(QStringLiteral("u1")));
        QTRY_VERIFY(notifier.state().summary.has_value());
    }

    // After signing out and in, the workspace list loads on its own, often after the figures:
    // the count follows the list without a refresh.
    void theWorkspaceCountFollowsTheList() {
        TestStore store;
        StateHolder<AuthState> auth{AuthState{}};
        StateHolder<int> list(0);
        // The list is passed twice over: the callback reads the count, and the pointer lets the
        // notifier hear of changes.
        AnalyticsNotifier notifier(
            &store.db(), &auth, [&list] { return list.state(); }, &list);
        auth.set(signedIn(QStringLiteral("u1")));
        QTRY_VERIFY(notifier.state().summary.has_value());
        // The load must be finished first, so that the 3 below can come only from the change of
        // the list and not from a load still running.
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().summary->totalWorkspaces, 0);
        list.set(3);
        // No waiting here: the summary has to be updated by the time set() returns.
        QCOMPARE(notifier.state().summary->totalWorkspaces, 3);
    }

    void aFailedReadShowsItsTextAndKeepsTheFigures() {
        TestStore store;
        StateHolder<AuthState> auth(signedIn(QStringLiteral("u1")));
        AnalyticsNotifier notifier(&store.db(), &auth, [] { return 1; });
        QTRY_VERIFY(notifier.state().summary.has_value());
        // With its table gone, the next read of the events fails.
        TestSupport::run(store->customStatement(QStringLiteral("DROP TABLE \"events\"")));
        // Waits for the whole load, so plain checks suffice below. The failure ends up in the
        // state as an error, while the summary of the first load stays.
        TestSupport::run(notifier._loadData());
        QVERIFY(notifier.state().error.has_value());
        QVERIFY(!notifier.state().isLoading);
        QVERIFY(notifier.state().summary.has_value());
    }
};

TOLVANE_TEST_MAIN(AnalyticsProviderTest)
#include "tst_analytics_provider.moc"
