/*
 * Checks the dashboard's bar chart, line chart and day strip through their geometry, label texts,
 * drawn pixels and reactions to input. Chart data goes in newest first and the plots hold it
 * oldest first, so index 0 is the oldest day and the last index the newest. Expected positions are
 * worked out from each plot's own rectangle and scale, which keeps them independent of fonts and
 * margins. The strip tests set a fake clock first, because the strip decides which day is today.
 */
#include "features/dashboard/widgets/bar_plot.h"
#include "features/dashboard/widgets/battle_pass.h"
#include "features/dashboard/widgets/line_chart_widget.h"
#include "features/dashboard/widgets/line_plot.h"
#include "features/dashboard/widgets/weekly_activity_chart.h"
#include "features/home/models/home_rules.h"
#include "support/fake_clock.h"
#include "support/test_main.h"

#include <QLabel>
#include <QTest>

namespace {
const QColor kTint(0x8EA7E9);
const QColor kSeries(0x3355CC);
const QColor kText(0x101010);

// Takes the days newest first, the order the charts expect, and keeps labels and values at
// matching indexes.
ChartData series(const QList<QPair<QString, double>>& newestFirst) {
    ChartData d;
    for (const auto& [label, value] : newestFirst) {
        d.labels << label;
        d.values << value;
    }
    return d;
}

// Shows the widget and handles pending events before the grab, so layout has run and plot
// positions read afterwards fit the picture.
QImage render(QWidget& w) {
    w.show();
    QCoreApplication::processEvents();
    return w.grab().toImage();
}

// Compares each colour channel on its own, since smoothed edges and blending can shift a drawn
// pixel slightly from the pure colour.
bool near(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class DashboardChartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weeklyBarsFollowTheScaleAndGrid() {
        WeeklyActivityChart chart;
        chart.resize(480, 300);
        // 8 March is left out on purpose: the chart must draw three bars side by side and not add
        // an empty one for the gap.
        chart.setData(series({{"2025-03-10", 7200}, {"2025-03-09", 3600}, {"2025-03-07", 1800}}), kTint,
                      kSeries, kText);
        const QImage image = render(chart);
        BarPlot* plot = chart.plot();
        plot->finishAnimation();
        QCOMPARE(plot->values(), (QList<double>{1800, 3600, 7200}));
        // The axis runs to 1.2 x the top value, with a grid line every quarter of the top.
        QCOMPARE(plot->scale().maxY, 8640.0);
        const QRectF area = plot->plotRect();
        const QList<double> grid = plot->gridLineYs();
        // The top is 7200, so lines fall at 0, 1800, 3600, 5400 and 7200, five in all. The last
        // one sits below the upper edge, because the axis goes on to 8640.
        QCOMPARE(grid.size(), 5);
        QCOMPARE(grid.first(), area.bottom());
        QVERIFY(std::abs(grid.last() - (area.bottom() - area.height() * 7200 / 8640)) < 0.01);
        const QRectF tallest = plot->barRect(2);
        QVERIFY(std::abs(tallest.height() - area.height() * 7200 / 8640) < 0.01);
        // 1800 is a quarter of 7200. The heights are in proportion only because the bar axis
        // starts at zero.
        QVERIFY(std::abs(plot->barRect(0).height() - tallest.height() / 4) < 0.01);
        QVERIFY(plot->barRect(0).center().x() < plot->barRect(2).center().x());
        QStringList left;
        for (const auto& [text, y] : plot->leftLabels())
            left << text;
        // Labels stand at whole hours, so the five grid lines get three labels; the lines at 1800
        // and 5400 seconds have none.
        QCOMPARE(left, (QStringList{"0h", "1h", "2h"}));
        QCOMPARE(plot->bottomLabels(), (QStringList{"Fr", "Su", "Mo"}));
        // The tallest bar is drawn in the series colour.
        const QPoint inBar = plot->mapTo(&chart, tallest.center().toPoint());
        QVERIFY2(near(image.pixelColor(inBar), kSeries), qPrintable(image.pixelColor(inBar).name()));
        QVERIFY(!chart.emptyLabel()->isVisible());
    }

    void emptySeriesShowsNoActivityData() {
        WeeklyActivityChart bars;
        LineChartWidget line;
        bars.setData({}, kTint, kSeries, kText);
        line.setData({}, kTint, kSeries, kText);
        bars.show();
        line.show();
        QVERIFY(bars.emptyLabel()->isVisible());
        QCOMPARE(bars.emptyLabel()->text(), QStringLiteral("No activity data"));
        QVERIFY(!bars.plot()->isVisible());
        QVERIFY(line.emptyLabel()->isVisible());
        QVERIFY(!line.badge()->isVisible());
    }

    void thirtyDaysShowTheSevenNewest() {
        ChartData thirty;
        for (int i = 0; i < 30; ++i) {
            thirty.labels << HomeRules::formatDateKey(QDate(2025, 3, 30).addDays(-i));
            // The value grows with age, from 60 for the newest day to 1800 for the oldest, so a
            // cut at the wrong end would show in the last value.
            thirty.values << 60.0 * (i + 1);
        }
        WeeklyActivityChart bars;
        bars.setData(thirty, kTint, kSeries, kText);
        QCOMPARE(bars.plot()->values().size(), 7);
        QCOMPARE(bars.points().labels.last(), QStringLiteral("2025-03-30"));
        QCOMPARE(bars.plot()->values().last(), 60.0);
    }

    void allZeroDays() {
        const ChartData zeros = series({{"2025-03-10", 0}, {"2025-03-09", 0}});
        WeeklyActivityChart bars;
        bars.setData(zeros, kTint, kSeries, kText);
        // With no time at all the bar axis acts as if the top were 1, giving 1.2 x 1 and steps of
        // 0.25. A scale of zero height would leave the bar heights undefined.
        QCOMPARE(bars.plot()->scale().maxY, 1.2);
        QCOMPARE(bars.plot()->scale().step, 0.25);
        LineChartWidget line;
        line.resize(480, 320);
        line.setData(zeros, kTint, kSeries, kText);
        render(line);
        LinePlot* plot = line.plot();
        QCOMPARE(plot->scale().minY, 0.0);
        // The line's scale collapses to 0..0 here, unlike the bars'. Placing a point must
        // therefore not divide by the range, which the bottom edge checks below would reveal.
        QCOMPARE(plot->scale().maxY, 0.0);
        QCOMPARE(plot->scale().step, 1.0);
        // Every point lies on the bottom edge.
        QCOMPARE(plot->pointAt(0).y(), plot->plotRect().bottom());
        QCOMPARE(plot->pointAt(1).y(), plot->plotRect().bottom());
    }

    void lineChartOfThreeDays() {
        LineChartWidget line;
        line.resize(520, 320);
        line.setData(series({{"2025-03-10", 7200}, {"2025-03-09", 3600}, {"2025-03-05", 5400}}), kTint,
                     kSeries, kText);
        const QImage image = render(line);
        LinePlot* plot = line.plot();
        plot->finishAnimation();
        QCOMPARE(line.badge()->text(), QStringLiteral("Last 3 days"));
        QVERIFY(line.badge()->isVisible());
        const QRectF area = plot->plotRect();
        // The first and last points touch the plot's sides, with no half-slot margin as a bar
        // would need.
        QCOMPARE(plot->pointAt(0).x(), area.left());
        QCOMPARE(plot->pointAt(2).x(), area.right());
        // y starts at 0.8 of the smallest value (48 minutes for one hour) and ends at 1.2 x the top.
        QCOMPARE(plot->scale().minY, 2880.0);
        QCOMPARE(plot->scale().maxY, 8640.0);
        // The lowest label reads one hour, the smallest value, although the axis itself starts at
        // 48 minutes.
        QCOMPARE(plot->leftLabels().first().first, QStringLiteral("1h 0m"));
        // The newest point is the last one, drawn larger: its dot covers a pixel that a small
        // dot would leave to the line's surroundings.
        const QPointF newest = plot->pointAt(2);
        const QPoint inside = plot->mapTo(&line, (newest + QPointF(-3.5, 0)).toPoint());
        // The tolerance is wider than for the bar, as 3.5 pixels from the centre lies close to the
        // dot's smoothed edge.
        QVERIFY2(near(image.pixelColor(inside), kSeries, 40), qPrintable(image.pixelColor(inside).name()));
        // A point is picked within 10 pixels; its tooltip shows the date and the duration.
        QCOMPARE(plot->pointNear(plot->pointAt(1) + QPointF(6, 6)), 1);
        QCOMPARE(plot->pointNear(plot->pointAt(1) + QPointF(0, 12)), -1);
        // The event is built by hand and sent straight to the plot, so the result does not depend
        // on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, plot->pointAt(0), plot->mapToGlobal(plot->pointAt(0)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QCOMPARE(plot->hoveredIndex(), 0);
        // One day is counted as one.
        line.setData(series({{"2025-03-10", 7200}}), kTint, kSeries, kText);
        QCOMPARE(line.badge()->text(), QStringLiteral("Last 1 day"));
    }

    void stripShowsTheLastFourteenDaysAndOpensAnyDay() {
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        QList<DayActivity> days;
        // Sixteen days, oldest first, are two more than the strip shows. Today gets 5400 seconds,
        // 7 March gets 60 and the others none.
        for (int i = 15; i >= 0; --i)
            days << DayActivity{QDate(2025, 3, 10).addDays(-i).startOfDay(),
                                i == 0 ? 5400 : (i == 3 ? 60 : 0)};
        BattlePass strip;
        HomeActivity opened;
        strip.setOnDayTapped([&](const HomeActivity& a) { opened = a; });
        strip.setDays(days, kText, kTint);
        strip.show();
        const QList<BattlePassDay*> items = strip.dayItems();
        QCOMPARE(items.size(), 14);
        // Thirteen days before 10 March is 25 February, so the two oldest days, 23 and 24
        // February, were dropped.
        QCOMPARE(items.first()->day().date.date(), QDate(2025, 2, 25));
        int today = 0;
        for (BattlePassDay* item : items)
            today += item->day().isToday() ? 1 : 0;
        QCOMPARE(today, 1);
        QVERIFY(items.last()->day().isToday());
        QCOMPARE(items.last()->circleFill(), QColor(0x5B4EE8));
        QCOMPARE(items.last()->day().timeFormatted(), QStringLiteral("1:30h"));
        // Index 13 is today, so index 10 is 7 March with its 60 seconds: even one minute gets the
        // colour of an active day. rgb() leaves out the alpha, so this check and the next ignore
        // how opaque the fill is.
        QCOMPARE(items.at(10)->circleFill().rgb(), QColor(0x4CAF50).rgb());
        QCOMPARE(items.first()->circleFill().rgb(), QColor(0x9E9E9E).rgb());
        // A day without time opens too, with 0 seconds; the keyboard reaches it as well.
        QTest::mouseClick(items.first(), Qt::LeftButton);
        QCOMPARE(opened, (HomeActivity{QStringLiteral("2025-02-25"), 0}));
        items.last()->setFocus();
        QTest::keyClick(items.last(), Qt::Key_Return);
        QCOMPARE(opened, (HomeActivity{QStringLiteral("2025-03-10"), 5400}));

        BattlePass empty;
        empty.setDays({}, kText, kTint);
        empty.show();
        QVERIFY(empty.emptyLabel()->isVisible());
    }

    // In a strip too narrow for its fourteen days, today (the row's end) is the day in view, in a
    // right-to-left layout as in a left-to-right one.
    void todayShowsInANarrowStrip_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void todayShowsInANarrowStrip() {
        QFETCH(Qt::LayoutDirection, direction);
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        QList<DayActivity> days;
        for (int i = 13; i >= 0; --i)
            days << DayActivity{QDate(2025, 3, 10).addDays(-i).startOfDay(), 0};
        BattlePass strip;
        strip.setLayoutDirection(direction);
        // At 320 pixels fourteen days do not fit, so the strip must scroll. The height comes from
        // the size hint, to leave the days uncut vertically.
        strip.resize(320, strip.sizeHint().height());
        strip.setDays(days, kText, kTint);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Bringing today into view may need further turns of the event loop after the window is
        // exposed; this wait lets them run.
        QTest::qWait(50);
        BattlePassDay* today = strip.dayItems().last();
        QVERIFY(today->day().isToday());
        // visibleRegion() is clipped by the parent widgets, so equality with the full rectangle
        // means no part of today is cut off. The empty region of the first day proves the row
        // really was too wide.
        QCOMPARE(today->visibleRegion().boundingRect(), today->rect());
        QVERIFY(strip.dayItems().first()->visibleRegion().isEmpty());
    }
};

TOLVANE_TEST_MAIN(DashboardChartsTest)
#include "tst_dashboard_charts.moc"
