/*
 * Pins the numbers and texts behind the charts: axis ranges, grid lines, labels, plot heights and
 * curve pieces. A scale function turns the values into a Scale of minY, maxY and step, which
 * gridValues and yFor then take, so a changed scale rule also moves the expected grid lines. The
 * duration labels take seconds. Label texts depend on the current locale, which the language test
 * changes and then sets to English, the language the plain label test expects.
 */
#include "core/utils/chart_rules.h"
#include "core/utils/duration_text.h"
#include "core/utils/relative_date.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/test_main.h"

#include <QScopeGuard>

using namespace ChartRules;

class ChartRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scales_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        QTest::addColumn<double>("step");
        // With no positive value the bar scale acts as if the largest were 1: top 1 * 1.2 = 1.2,
        // step 1 / 4 = 0.25.
        QTest::newRow("bar, no points") << "bar" << QList<double>{} << 0.0 << 1.2 << 0.25;
        QTest::newRow("bar, all zero") << "bar" << QList<double>{0, 0, 0} << 0.0 << 1.2 << 0.25;
        // The top is the largest value plus a fifth, 7200 * 1.2 = 8640, and the step a quarter of
        // the largest value, 7200 / 4 = 1800.
        QTest::newRow("bar, two hours")
            << "bar" << QList<double>{3600, 7200, 1800} << 0.0 << 8640.0 << 1800.0;
        // A quarter of 0.2 would be 0.05; the step does not go below 0.1.
        QTest::newRow("bar, tiny top keeps step 0.1") << "bar" << QList<double>{0.2} << 0.0 << 0.24 << 0.1;
        QTest::newRow("line, no points") << "line" << QList<double>{} << 0.0 << 1.2 << 0.25;
        // Unlike an empty line chart, one holding only zeros gets a flat scale, minY equal to
        // maxY, which yFor has to cope with.
        QTest::newRow("line, all zero") << "line" << QList<double>{0, 0} << 0.0 << 0.0 << 1.0;
        // A line chart starts at 0.8 of its smallest value, 3600 * 0.8 = 2880, not at zero as bars
        // do.
        QTest::newRow("line, smallest one hour")
            << "line" << QList<double>{3600, 7200} << 2880.0 << 8640.0 << 1800.0;
        QTest::newRow("line, smallest zero") << "line" << QList<double>{0, 7200} << 0.0 << 8640.0 << 1800.0;
        QTest::newRow("count, all zero")
            << "count" << QList<double>{0, 0, 0, 0, 0, 0, 0} << 0.0 << 1.0 << 1.0;
        // Counts get no extra room on top: the axis ends at 12 itself, with step 12 / 4 = 3.
        QTest::newRow("count, 12") << "count" << QList<double>{3, 12, 0} << 0.0 << 12.0 << 3.0;
    }
    void scales() {
        QFETCH(QString, kind);
        QFETCH(QList<double>, values);
        QFETCH(double, minY);
        QFETCH(double, maxY);
        QFETCH(double, step);
        // A kind other than "bar" or "line" falls through to the count scale, so a misspelt row
        // would test the wrong function.
        const Scale s = kind == "bar"    ? weeklyBarScale(values)
                        : kind == "line" ? lineScale(values)
                                         : countBarScale(values);
        QCOMPARE(s.minY, minY);
        QCOMPARE(s.maxY, maxY);
        QCOMPARE(s.step, step);
    }

    void gridLinesSitOnMultiplesOfTheStep() {
        QCOMPARE(gridValues(weeklyBarScale({0})), (QList<double>{0, 0.25, 0.5, 0.75, 1.0}));
        const QList<double> hours = gridValues(weeklyBarScale({7200}));
        // The next multiple, 9000, lies above the top of 8640 and is left out.
        QCOMPARE(hours, (QList<double>{0, 1800, 3600, 5400, 7200}));
        // From 0.8 of the smallest value: the first line is the first multiple above it.
        QCOMPARE(gridValues(lineScale({3600, 7200})), (QList<double>{3600, 5400, 7200}));
        QCOMPARE(gridValues(lineScale({0, 0})), (QList<double>{0}));
    }

    void axisTexts() {
        // Hours are cut, not rounded: 5400 seconds are 1.5 hours and read 1h.
        QCOMPARE(hoursLabel(5400), QStringLiteral("1h"));
        QCOMPARE(hoursLabel(0.25), QStringLiteral("0h"));
        QCOMPARE(wholeNumberLabel(3), QStringLiteral("3"));
    }

    // Units follow the interface language (no English "h" or "m" in Arabic or Chinese); digits stay
    // ASCII as in every text.
    void axisTextsSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        // The texts are matched by position with the list of calls in the test body, so a new
        // label needs an entry at the same place in every row. Spacing and joining differ by
        // language as well as the units: Chinese has no space, Persian puts a word between hours
        // and minutes.
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << int(AppLocale::en)
                            << QStringList{"2h", "45m", "1h 30m", "3d", "1:05h", "12", "5m ago"};
        QTest::newRow("ar") << int(AppLocale::ar)
                            << QStringList{"2 س", "45 د", "1 س 30 د", "3 ي", "1:05 س", "12", "منذ 5 دقيقة"};
        QTest::newRow("fa") << int(AppLocale::fa)
                            << QStringList{"2 ساعت",    "45 دقیقه", "1 ساعت و 30 دقیقه", "3 روز",
                                           "1:05 ساعت", "12",       "5 دقیقه پیش"};
        QTest::newRow("zh") << int(AppLocale::zh) << QStringList{"2小时",    "45分钟", "1小时30分钟", "3天",
                                                                 "1:05小时", "12",     "5分钟前"};
        QTest::newRow("de") << int(AppLocale::de)
                            << QStringList{"2 h", "45 min", "1 h 30 min", "3 T", "1:05 h", "12", "vor 5 min"};
    }
    void axisTextsSpeakTheInterfaceLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // Set up before the language changes, because a failing QCOMPARE returns from the function
        // at once; the guard still runs then, and later tests get English back.
        const auto restore =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale(language)));
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        // Leftover seconds are dropped: 7259 gives 2h and 2730 gives 45m. 3900 seconds are 65
        // minutes, shown as 1:05 with the minutes padded to two digits. Passing now in keeps the
        // relative date independent of the real clock.
        QCOMPARE((QStringList{hoursLabel(2 * 3600 + 59), durationLabel(45 * 60 + 30), durationLabel(5400),
                              UnitText::days(3), UnitText::clockHours(3900), wholeNumberLabel(12),
                              relativeDate(now.addSecs(-300), now)}),
                 texts);
    }

    void yMapsIntoThePlotAndFlatScalesSitOnTheBottom() {
        const Scale s{0, 100, 25};
        QCOMPARE(yFor(s, 0, 10, 110), 110.0);
        QCOMPARE(yFor(s, 100, 10, 110), 10.0);
        // Screen y grows downwards, so the smallest value sits at the bottom, 110. Half of the
        // range gives 110 - 0.5 * (110 - 10) = 60.
        QCOMPARE(yFor(s, 50, 10, 110), 60.0);
        // The range is 0 here, so dividing by it would give no usable position; the bottom is
        // returned instead.
        QCOMPARE(yFor(Scale{0, 0, 1}, 0, 10, 110), 110.0);
    }

    void smoothCurvePassesThroughEveryPointWithoutOvershoot() {
        const QList<QPointF> points{{0, 100}, {50, 20}, {100, 60}, {150, 60}};
        const QList<CubicSegment> curve = smoothCurve(points, 0.3);
        QCOMPARE(curve.size(), 3);
        for (int i = 0; i < curve.size(); ++i) {
            QCOMPARE(curve.at(i).end, points.at(i + 1));
            const double lo = std::min(points.at(i).y(), points.at(i + 1).y());
            const double hi = std::max(points.at(i).y(), points.at(i + 1).y());
            // A Bézier curve stays within the hull of its control points, so keeping both control
            // heights between the two ends rules out overshoot. The bound matters at (50, 20):
            // following the neighbours' slope unchecked would give 20 + (60 - 100) / 2 * 0.3 = 14,
            // below the lower end.
            QVERIFY(curve.at(i).control1.y() >= lo && curve.at(i).control1.y() <= hi);
            QVERIFY(curve.at(i).control2.y() >= lo && curve.at(i).control2.y() <= hi);
        }
        // The middle piece leaves its start along the line between the neighbours.
        QCOMPARE(curve.at(1).control1.x(), 50 + (100 - 0) / 2.0 * 0.3);
        // Without smoothness the pieces are straight.
        for (const CubicSegment& s : smoothCurve(points, 0.0))
            QVERIFY(s.control2 == s.end);
        // Pieces join pairs of points, one fewer than the points, so a single point gives none.
        QVERIFY(smoothCurve({{0, 0}}, 0.3).isEmpty());
    }
};

TOLVANE_TEST_MAIN(ChartRulesTest)
#include "tst_chart_rules.moc"
