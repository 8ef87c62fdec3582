/*
 * Checks the rules that turn recorded events into the texts, colours and day series of the
 * analytics view, without a database. Rows built in memory go through recentActivities(), which
 * filters and shortens them, and the resulting entries are asked for their title or action text.
 * The calendar rules get fixed local times, so results don't hang on the day the tests run.
 */
#include "core/database/tables.h"
#include "features/analytics/models/analytics_models.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/test_main.h"
#include "support/time_zone.h"

using namespace AnalyticsRules;

namespace {
// Builds an event dated back from noon on 10 March 2025; 90 minutes ago would be 10:30. The id is
// the feature followed by the action, so two rows with the same pair share an id.
ActivityLog row(const QString& feature, const QString& action, int minutesAgo = 0) {
    ActivityLog r;
    r.id = feature + action;
    r.feature = feature;
    r.action = action;
    r.timestamp = DbDateTime(QDateTime(QDate(2025, 3, 10), QTime(12, 0)).addSecs(-60 * minutesAgo));
    return r;
}
} // namespace

class AnalyticsRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timeAgo_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        // Units are cut off, not rounded: 59 s is still "Just now", and 5400 s is one and a half
        // hours but reads "1h ago". Eight days back gives the plain date, day before month and
        // without leading zeros.
        QTest::newRow("now") << qint64(0) << QStringLiteral("Just now");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("Just now");
        QTest::newRow("5 min") << qint64(300) << QStringLiteral("5m ago");
        QTest::newRow("90 min") << qint64(5400) << QStringLiteral("1h ago");
        QTest::newRow("3 days") << qint64(3 * 86400 + 10) << QStringLiteral("3d ago");
        QTest::newRow("8 days") << qint64(8 * 86400) << QStringLiteral("2/3/2025");
    }
    void timeAgo() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // Noon leaves room on both sides: a clock change within the eight days shifts the result
        // by an hour but not onto another date.
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        QCOMPARE(formatTimeAgo(now, now.addSecs(-secondsAgo), t()), text);
    }

    void lastUpdatedText() {
        // Hours and minutes have two digits, day and month do not.
        QCOMPARE(formatLastUpdated(QDateTime(QDate(2025, 3, 7), QTime(14, 5))),
                 QStringLiteral("14:05 7/3/2025"));
    }

    void onlyMeaningfulActionsAreListedInOrder() {
        QList<ActivityLog> rows{row("sync", "push"),         row("crash", "fatal"),
                                row("notes", "error"),       row("members", "update_role"),
                                row("goal_books", "create"), row("auth", "login"),
                                row("notes", "start")};
        // With these there are 27 rows, of which 22 may be listed: two from above and the 20 page
        // edits. Ten come out, so the filter runs before the limit; cutting to ten rows first
        // would leave just five.
        for (int i = 0; i < 20; ++i)
            rows << row("pages", QStringLiteral("edit%1").arg(i));
        const QList<RecentActivity> listed = recentActivities(rows);
        QCOMPARE(listed.size(), 10);
        // Underscores become spaces, and the entries keep the order in which the rows were given.
        QCOMPARE(listed.at(0).displayTitle(), QStringLiteral("members update role"));
        QCOMPARE(listed.at(1).displayTitle(), QStringLiteral("goal books create"));
        QCOMPARE(listed.at(2).feature, QStringLiteral("pages"));
        // When nothing passes the filter the result is an empty list.
        QVERIFY(recentActivities({row("sync", "push"), row("notes", "failed")}).isEmpty());
    }

    // Every action the application records reads as a text of the tables, never as its name.
    void actionsReadAsTexts_data() {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        // Qt Test stores a plain literal streamed into a row as a QString, which is why these fit
        // the QString columns.
        QTest::newRow("ban") << "members"
                             << "ban"
                             << "Banned";
        QTest::newRow("unban") << "members"
                               << "unban"
                               << "Unbanned";
        QTest::newRow("invite") << "members"
                                << "invite"
                                << "Invited";
        QTest::newRow("remove") << "members"
                                << "remove"
                                << "Deleted";
        QTest::newRow("update_role") << "members"
                                     << "update_role"
                                     << "Updated";
        QTest::newRow("create") << "workspace"
                                << "create"
                                << "Created";
        // The two toggles read differently, "Completed" here and "Updated" for an alarm, so a
        // shared prefix must not decide the text.
        QTest::newRow("toggle_complete") << "goals"
                                         << "toggle_complete"
                                         << "Completed";
        QTest::newRow("toggle_enabled") << "alarms"
                                        << "toggle_enabled"
                                        << "Updated";
        QTest::newRow("delete_all") << "notes"
                                    << "delete_all"
                                    << "Deleted";
        // An action the tables don't know falls back to "Updated" and never shows its raw name.
        QTest::newRow("unknown") << "pages"
                                 << "edit7"
                                 << "Updated";
    }
    void actionsReadAsTexts() {
        QFETCH(QString, feature);
        QFETCH(QString, action);
        QFETCH(QString, text);
        const QList<RecentActivity> listed = recentActivities({row(feature, action)});
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().actionText(t()), text);
    }

    void featureLooks() {
        // QColor ignores the alpha bits of a plain RGB number, so these compare as opaque colours.
        // An unknown feature gets a grey circle instead of failing.
        QCOMPARE(colorFor(QStringLiteral("notes")), QColor(0x2196F3));
        QCOMPARE(iconFor(QStringLiteral("members")), QStringLiteral("person_add"));
        QCOMPARE(iconFor(QStringLiteral("unknown")), QStringLiteral("circle"));
        QCOMPARE(colorFor(QStringLiteral("unknown")), QColor(0x9E9E9E));
    }

    void weekBoundsAreSevenCalendarDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        // Berlin moved its clocks on 30 March 2025, inside the tested week; UTC has no such
        // change.
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    }
    void weekBoundsAreSevenCalendarDays() {
        QFETCH(QByteArray, zone);
        // Has to come before the dates below, which are in local time.
        ScopedTimeZone tz(zone.constData());
        const QDateTime now(QDate(2025, 4, 2), QTime(0, 30));
        const QList<QDateTime> bounds = weekBounds(now);
        QCOMPARE(bounds.size(), 8);
        // Eight bounds enclose seven days, from 27 March up to midnight on 3 April, the end of
        // today. In Berlin, going back six times 24 hours from midnight on 2 April would land at
        // 23:00 on 26 March, so the steps must be calendar days.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(bounds.at(i).date(), QDate(2025, 3, 27).addDays(i));
            QCOMPARE(bounds.at(i).time(), QTime(0, 0));
        }
        // Fewer counts than days are fine: at(1) reads 2, and the last day, for which no count is
        // given, reads 0.
        const QList<DailyActivity> series = dailySeries(bounds, {1, 2});
        QCOMPARE(series.size(), 7);
        QCOMPARE(series.at(1).count, 2);
        QCOMPARE(series.last().count, 0);
        QCOMPARE(weekdayName(series.last().date.date()), QStringLiteral("Wed"));
    }
};

TOLVANE_TEST_MAIN(AnalyticsRulesTest)
#include "tst_analytics_rules.moc"
