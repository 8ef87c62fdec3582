/*
 * Checks the dashboard's cards one by one and then the whole dashboard over a seeded store. The
 * card tests pass figures and items in directly, and look at texts, colours and which row widgets
 * survive a refresh. The last test goes the full way: rows in the store reach the cards through
 * the registry's providers, and clicks come back as a selected tab or a pushed page. Loading is
 * asynchronous there, so the first reads after showing the window or inserting a row have to poll.
 */
#include "../dashboard_view_fixture.h"
#include "features/dashboard/providers/dashboard_providers.h"
#include "features/dashboard/widgets/bar_plot.h"
#include "features/dashboard/widgets/battle_pass.h"
#include "features/dashboard/widgets/goal_progress_ring.h"
#include "features/dashboard/widgets/line_chart_widget.h"
#include "features/dashboard/widgets/metric_card.h"
#include "features/dashboard/widgets/recent_cards.h"
#include "features/dashboard/widgets/weekly_activity_chart.h"
#include "features/dashboard/widgets/workspace_dashboard.h"
#include "features/home/providers/home_provider.h"
#include "features/home/screens/home_time_detail_page.h"
#include "features/workspaces/providers/workspace_providers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace {
// The creation time is a parameter because the dashboard test spreads its notes over several days.
NotesCompanion note(const QString& id, const QDateTime& created) {
    NotesCompanion c;
    c.id = id;
    c.userId = QStringLiteral("u1");
    c.workspaceId = QStringLiteral("ws_1");
    c.title = id;
    c.content = QString();
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime(created);
    return c;
}
} // namespace

class WorkspaceDashboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardsShowTheirFigures_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("allDone");
        QTest::newRow("none") << 0.0 << QStringLiteral("0%") << false;
        // The percentage is cut, not rounded: 66.67 gives 66. Rounding up could show 100% while a
        // goal is still open.
        QTest::newRow("two thirds") << 2.0 / 3.0 << QStringLiteral("66%") << false;
        QTest::newRow("0.99") << 0.99 << QStringLiteral("99%") << false;
        QTest::newRow("all") << 1.0 << QStringLiteral("100%") << true;
    }
    void cardsShowTheirFigures() {
        QFETCH(double, ratio);
        QFETCH(QString, percent);
        QFETCH(bool, allDone);
        GoalProgressRing ring;
        // The done count is cut to a whole number as well: 0.99 x 3 is 2.97 and becomes 2, so the
        // text says 2 completed out of 3.
        ring.setProgress(ratio, 3, int(ratio * 3), QColor(Qt::green), Qt::black);
        ring.show();
        QCOMPARE(ProgressRing::percentText(ratio), percent);
        QCOMPARE(ring.allDoneLabel()->isVisible(), allDone);
        QCOMPARE(ring.countsLabel()->text(),
                 QStringLiteral("%1 completed out of 3 total goals").arg(int(ratio * 3)));
    }

    void listCardsCutAndLink() {
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        MetricCard metric;
        metric.setContent(QStringLiteral("Notes"), QStringLiteral("0"), Qt::blue, Qt::black);
        // The label's text itself is in capitals, so this is no mere font setting, which text()
        // would not reveal.
        QCOMPARE(metric.labelLabel()->text(), QStringLiteral("NOTES"));
        QCOMPARE(metric.valueLabel()->text(), QStringLiteral("0"));

        RecentNotesCard notes;
        int linked = 0;
        notes.setOnLink([&] { ++linked; });
        notes.setNotes({}, Qt::blue, Qt::black);
        notes.show();
        QVERIFY(notes.emptyLabel()->isVisible());
        QCOMPARE(notes.emptyLabel()->text(), QStringLiteral("No notes yet"));
        // The link stays usable on an empty card, so the user can still get to the full list from
        // there.
        QVERIFY(notes.link()->isVisible());
        notes.link()->click();
        QCOMPARE(linked, 1);
        // Both ages are counted back from the fake clock's noon, so the result does not depend on
        // when the test runs.
        const QDateTime now = clock.now();
        notes.setNotes({NoteModel{"a", "Thirty hours", {}, now.addSecs(-30 * 3600)},
                        NoteModel{"b", "One hour", {}, now.addSecs(-3600)}},
                       Qt::blue, Qt::black);
        QCOMPARE(notes.rows().size(), 2);
        QVERIFY(!notes.emptyLabel()->isVisible());
        // Ages are whole days, cut down: 30 hours are one day and a rest, and a single hour gives
        // 0.
        QCOMPARE(noteAgeText(now.addSecs(-30 * 3600), now), QStringLiteral("1d ago"));
        QCOMPARE(noteAgeText(now.addSecs(-3600), now), QStringLiteral("0d ago"));

        // An open goal shows its state, never a made-up percentage.
        GoalRow open(QStringLiteral("Ship it"), false, Qt::white, Qt::black);
        QCOMPARE(open.stateText(), QStringLiteral("Not done yet"));
        QVERIFY(!open.stateText().contains(QLatin1Char('%')));
        QCOMPARE(SummaryTile::importanceColor(QStringLiteral("Spotlight")), QColor(0xFFC107));
        QCOMPARE(SummaryTile::importanceColor(QStringLiteral("Side Quest")), QColor(0x2196F3));
        QCOMPARE(SummaryTile::importanceColor(QStringLiteral("Standard")), QColor(0x9E9E9E));
        SummaryTile tile(QStringLiteral("Week"), QStringLiteral("Spotlight"), Qt::white, Qt::black);
        QCOMPARE(tile.chip()->text(), QStringLiteral("Spotlight"));
    }

    // Each list card's texts, and its rows made again in the same colours when the language
    // changes (only once it has shown items: before that it keeps its empty state). The same
    // items in the same colours, as each refresh of the dashboard gives them, keep their rows.
    void listCardsFollowTheLanguage() {
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        RecentNotesCard notes;
        RecentGoalsCard goals;
        SummarySection summaries;
        // One entry per card: the expected texts, and a function that fills the card. Each call to
        // show passes equal items and colours, which lets the loop tell a plain refresh from a
        // real change.
        struct Case {
            DashboardListCard* card;
            QString title, link, empty;
            std::function<void()> show;
        };
        const QColor text(0x112233);
        const QList<Case> cases{
            {&notes, QStringLiteral("Recent notes"), QStringLiteral("All notes"),
             QStringLiteral("No notes yet"),
             [&] {
                 notes.setNotes({NoteModel{"a", "A", {}, clock.now()}}, Qt::blue, text);
             }},
            {&goals, QStringLiteral("Open goals"), QStringLiteral("All goals"),
             QStringLiteral("No open goals"),
             [&] {
                 goals.setGoals({WorkspaceGoal{"g", "b", "Ship it", false}}, Qt::blue, text);
             }},
            {&summaries, QStringLiteral("Recent Summaries"), QStringLiteral("All summaries"),
             QStringLiteral("No summaries yet"),
             [&] {
                 summaries.setSummaries({DashboardSummary{"s", "Week", "Spotlight"}}, Qt::blue, text);
             }},
        };
        // One event on the stack serves all sends, because sendEvent() delivers it at once and
        // does not take ownership.
        QEvent change(QEvent::LanguageChange);
        for (const Case& c : cases) {
            QCOMPARE(c.card->titleLabel()->text(), c.title);
            QCOMPARE(c.card->link()->text(), c.link);
            QCOMPARE(c.card->emptyLabel()->text(), c.empty);
            QCoreApplication::sendEvent(c.card, &change);
            QVERIFY(c.card->rows().isEmpty());
            // A card that has never been filled must keep the tint of a newly made card;
            // rebuilding here with unset colours would alter it.
            QCOMPARE(c.card->tint(), DashboardCard().tint());
            c.show();
            QCOMPARE(c.card->rows().size(), 1);
            // QPointer turns null when its widget is deleted. Comparing plain addresses would not
            // do, as a new row could be given the address of the old one.
            QPointer<QWidget> before = c.card->rows().first();
            // A second fill with equal data must leave the row in place. Making it anew on every
            // refresh would lose state such as keyboard focus.
            c.show();
            QVERIFY(before);
            QCOMPARE(c.card->rows(), QList<QWidget*>{before.data()});
            QCoreApplication::sendEvent(c.card, &change);
            QCOMPARE(c.card->rows().size(), 1);
            // The old row is gone as soon as sendEvent() returns, with no turn of the event loop
            // in between, so deferred deletion would fail here.
            QVERIFY(!before);
            // The rebuild has to reuse the colours of the last fill, since a language change
            // brings none of its own.
            QCOMPARE(c.card->tint(), QColor(Qt::blue));
            QCOMPARE(c.card->titleLabel()->palette().color(QPalette::WindowText), text);
            QCOMPARE(c.card->titleLabel()->text(), c.title);
            QCOMPARE(c.card->link()->text(), c.link);
        }
    }

    void dashboardShowsTheWorkspaceFromTheStore() {
        DashboardViewFixture f;
        const QDate today(2025, 3, 10);
        f.seedRun(QStringLiteral("r1"), today, 5400);
        // This run belongs to another workspace and lies two days back, so it tells apart what is
        // limited to ws_1 from what covers all workspaces.
        f.seedRun(QStringLiteral("r2"), today.addDays(-2), 1800, QTime(8, 0), QTime(9, 0),
                  QStringLiteral("ws_2"));
        // Four notes are one more than the card shows: the metric must read 4 while the card keeps
        // three rows.
        for (int i = 0; i < 4; ++i)
            TestSupport::run(
                f.db()->insertRow(note(QStringLiteral("n%1").arg(i), f.clock.now().addDays(-i))));
        auto* dashboard = new WorkspaceDashboard(f.registry, QStringLiteral("ws_1"));
        QWidget* pushed = nullptr;
        // The pusher just stores the page, so nothing else takes it over and the test deletes it
        // further down.
        dashboard->setPagePusher([&](QWidget* page) { pushed = page; });
        f.layout->addWidget(dashboard);
        f.window.show();
        // While the tracked time loads, the strip takes no room.
        QVERIFY(!dashboard->strip()->isVisible());
        QTRY_VERIFY(dashboard->strip()->isVisible());
        QTRY_COMPARE(dashboard->metricCards().at(0)->valueLabel()->text(), QStringLiteral("4"));
        QCOMPARE(dashboard->metricCards().at(1)->valueLabel()->text(), QStringLiteral("0"));
        QCOMPARE(dashboard->notesCard()->rows().size(), 3);
        QCOMPARE(dashboard->goalsCard()->emptyLabel()->text(), QStringLiteral("No open goals"));
        QCOMPARE(dashboard->goalRing()->countsLabel()->text(),
                 QStringLiteral("0 completed out of 0 total goals"));
        // Tracked time of every workspace.
        QTRY_COMPARE(dashboard->weeklyChart()->plot()->values(), (QList<double>{1800, 5400}));
        // The badge counts days that have data. 9 March has no run, so the span of three days
        // still reads as two.
        QCOMPARE(dashboard->lineChart()->badge()->text(), QStringLiteral("Last 2 days"));
        const QList<BattlePassDay*> days = dashboard->strip()->dayItems();
        // Unlike the chart, the strip fills the gaps: two tracked days still give fourteen items,
        // with today at index 13.
        QCOMPARE(days.size(), 14);
        QCOMPARE(days.last()->day().seconds, qint64(5400));

        // The links select the tabs; a day opens its detail page.
        dashboard->goalsCard()->link()->click();
        // The tab is read from the same registry the dashboard was built with, so each click is
        // seen through the shared state and not through the widget.
        QCOMPARE(f.registry.read(selectedWorkspaceTabProvider)->state(), 4);
        dashboard->notesCard()->link()->click();
        QCOMPARE(f.registry.read(selectedWorkspaceTabProvider)->state(), 5);
        dashboard->summariesCard()->link()->click();
        QCOMPARE(f.registry.read(selectedWorkspaceTabProvider)->state(), 8);
        // Two places before today is 8 March, the day of the ws_2 run. Its 1800 seconds on the
        // page show that the detail covers other workspaces too.
        QTest::mouseClick(days.at(11), Qt::LeftButton);
        auto* page = qobject_cast<HomeTimeDetailPage*>(pushed);
        // Fails both when no page was pushed and when it is of another type, as qobject_cast gives
        // null in either case. It must come before the page is used.
        QVERIFY(page);
        QCOMPARE(page->activity(), (HomeActivity{QStringLiteral("2025-03-08"), 1800}));
        delete pushed;

        // A new note shows without any reload by hand.
        TestSupport::run(f.db()->insertRow(note(QStringLiteral("n9"), f.clock.now())));
        // The count goes from 4 to 5 through the store's own change notice, which comes later than
        // the insert, hence the polling.
        QTRY_COMPARE(dashboard->metricCards().at(0)->valueLabel()->text(), QStringLiteral("5"));
    }
};

TOLVANE_TEST_MAIN(WorkspaceDashboardTest)
#include "tst_workspace_dashboard.moc"
