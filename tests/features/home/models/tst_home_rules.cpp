/*
 * Checks the pure functions behind the home view: day keys and their texts, durations, totals per
 * day, the chart series and the strip of fourteen days. In the order the data takes, totalsByDay()
 * sums runs under text keys, newest first; chartDataFor() narrows those totals to the chosen days
 * and chartPoints() turns the newest few oldest first, while lastDaysActivities() spreads the same
 * totals over calendar days. Tests that depend on local midnight set a time zone before they build
 * any date and time, because the keys and the day starts must come from the same zone.
 */
#include "core/utils/chart_rules.h"
#include "features/home/models/home_rules.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <QSet>

using namespace HomeRules;

class HomeRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dayKeysArePaddedAndParsed_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("padded month and day") << QDate(2025, 1, 5) << QStringLiteral("2025-01-05");
        QTest::newRow("two digits") << QDate(2025, 12, 31) << QStringLiteral("2025-12-31");
        // Month and day are padded to two digits but the year is not, and parsing has to accept
        // the three-digit year again.
        QTest::newRow("year unpadded") << QDate(999, 3, 7) << QStringLiteral("999-03-07");
    }
    // Checks a round trip: the key made from a date must parse back to that same date.
    void dayKeysArePaddedAndParsed() {
        QFETCH(QDate, date);
        QFETCH(QString, key);
        QCOMPARE(formatDateKey(date), key);
        QCOMPARE(parseDayKey(key), std::optional<QDate>(date));
    }

    void textsOfDayKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("twoLetters");
        QTest::newRow("5 March") << QStringLiteral("2025-03-05") << QStringLiteral("5 Mar")
                                 << QStringLiteral("Wed") << QStringLiteral("We");
        QTest::newRow("Sunday") << QStringLiteral("2025-03-09") << QStringLiteral("9 Mar")
                                << QStringLiteral("Sun") << QStringLiteral("Su");
        // Text that is no date comes back unchanged as the label, and both weekday texts are
        // empty.
        QTest::newRow("not a date") << QStringLiteral("yesterday") << QStringLiteral("yesterday") << QString()
                                    << QString();
        // This key has the right shape, but February 2025 has 28 days. It must be treated like any
        // other text that is no date, so checking the pattern alone would not be enough.
        QTest::newRow("impossible date")
            << QStringLiteral("2025-02-30") << QStringLiteral("2025-02-30") << QString() << QString();
    }
    void textsOfDayKeys() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, weekday);
        QFETCH(QString, twoLetters);
        QCOMPARE(formatDateLabel(key), label);
        QCOMPARE(dayOfWeek(key), weekday);
        QCOMPARE(dayOfWeekTwoLetters(key), twoLetters);
    }

    void durationTexts_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("stripText");
        QTest::addColumn<QString>("chartText");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0m") << QStringLiteral("0m");
        // Seconds are cut off, not rounded: 59 s is still 0m, and 3599 s is 59m and not a full
        // hour.
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("0m") << QStringLiteral("0m");
        QTest::newRow("2 min") << qint64(120) << QStringLiteral("2m") << QStringLiteral("2m");
        QTest::newRow("3599 s") << qint64(3599) << QStringLiteral("59m") << QStringLiteral("59m");
        // The two formats part from one hour on: the strip pads its minutes (1:00h), the chart
        // does not (1h 0m). For example, 5400 s is one hour and 1800 s left over, hence 1:30h and
        // 1h 30m.
        QTest::newRow("1 h") << qint64(3600) << QStringLiteral("1:00h") << QStringLiteral("1h 0m");
        QTest::newRow("90 min") << qint64(5400) << QStringLiteral("1:30h") << QStringLiteral("1h 30m");
        QTest::newRow("10 h") << qint64(36000) << QStringLiteral("10:00h") << QStringLiteral("10h 0m");
    }
    void durationTexts() {
        QFETCH(qint64, seconds);
        QFETCH(QString, stripText);
        QFETCH(QString, chartText);
        QCOMPARE((DayActivity{QDateTime(QDate(2025, 3, 7), QTime(0, 0)), seconds}.timeFormatted()),
                 stripText);
        QCOMPARE(formatDurationShort(seconds), chartText);
        // The chart label takes a double, and its fraction must be dropped too: 3599.7 still reads
        // 59m.
        QCOMPARE(ChartRules::durationLabel(double(seconds) + 0.7), chartText);
    }

    void totalsSumPerDayNewestFirst() {
        // Must come before the startOfDay() calls. Midnight of 7 March in Berlin is 23:00 UTC on 6
        // March, so grouping by the UTC date would give the wrong key.
        ScopedTimeZone zone("Europe/Berlin");
        const QDateTime d7 = QDate(2025, 3, 7).startOfDay();
        const QDateTime d9 = QDate(2025, 3, 9).startOfDay();
        const QDateTime d10 = QDate(2025, 3, 10).startOfDay();
        // The input is unordered and has 7 March twice, 300 + 600 = 900. The last day of 2024 must
        // sort behind the days of March 2025, so the year counts before the month.
        const QList<HomeActivity> totals =
            totalsByDay({{d9, 60}, {d7, 300}, {d10, 30}, {d7, 600}, {QDate(2024, 12, 31).startOfDay(), 5}});
        const QList<HomeActivity> expected{{QStringLiteral("2025-03-10"), 30},
                                           {QStringLiteral("2025-03-09"), 60},
                                           {QStringLiteral("2025-03-07"), 900},
                                           {QStringLiteral("2024-12-31"), 5}};
        QCOMPARE(totals, expected);
        QVERIFY(totalsByDay({}).isEmpty());
    }

    // The number of selected keys decides the meaning: none keeps all days, one keeps that day,
    // and two are the first and last day of a range that includes both.
    void chartSeriesFollowsTheDayFilter_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("every day") << QStringList{}
                                   << QStringList{"2025-03-10", "2025-03-09", "2025-03-01", "2025-02-28"};
        QTest::newRow("one day") << QStringList{"2025-03-09"} << QStringList{"2025-03-09"};
        QTest::newRow("one day without runs") << QStringList{"2025-03-05"} << QStringList{};
        QTest::newRow("inclusive range")
            << QStringList{"2025-03-01", "2025-03-09"} << QStringList{"2025-03-09", "2025-03-01"};
        // A range whose start lies after its end is not swapped; it matches nothing.
        QTest::newRow("reversed range") << QStringList{"2025-03-09", "2025-03-01"} << QStringList{};
        QTest::newRow("third key ignored") << QStringList{"2025-03-01", "2025-03-09", "2025-03-10"}
                                           << QStringList{"2025-03-09", "2025-03-01"};
    }
    void chartSeriesFollowsTheDayFilter() {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, labels);
        // Each total equals the day number in its key, for instance 28 for 2025-02-28. The loop
        // below can therefore tell from the label which value belongs to it, and would notice
        // labels and values drifting apart.
        const QList<HomeActivity> totals{{QStringLiteral("2025-03-10"), 10},
                                         {QStringLiteral("2025-03-09"), 9},
                                         {QStringLiteral("2025-03-01"), 1},
                                         {QStringLiteral("2025-02-28"), 28}};
        const ChartData data = chartDataFor(totals, selected);
        QCOMPARE(QStringList(data.labels), labels);
        QCOMPARE(data.values.size(), data.labels.size());
        for (int i = 0; i < data.labels.size(); ++i)
            QCOMPARE(data.values.at(i), double(data.labels.at(i).right(2).toInt()));
    }

    void chartPointsAreTheSevenNewestOldestFirst() {
        ChartData thirty;
        // Newest first, as chartPoints() expects it: i = 0 is 30 March with value 1, i = 6 is 24
        // March with value 7, and i = 29 is 1 March with value 30.
        for (int i = 0; i < 30; ++i) {
            thirty.labels << formatDateKey(QDate(2025, 3, 30).addDays(-i));
            thirty.values << double(i + 1);
        }
        const ChartData seven = chartPoints(thirty);
        QCOMPARE(seven.labels.size(), 7);
        QCOMPARE(seven.labels.first(), QStringLiteral("2025-03-24"));
        QCOMPARE(seven.labels.last(), QStringLiteral("2025-03-30"));
        QCOMPARE(seven.values.first(), 7.0);
        QCOMPARE(seven.values.last(), 1.0);
        // The inner call gives 28, 29 and 30 March. The outer one has fewer than seven points,
        // keeps all three and turns them round again, so 30 March comes first: the order is
        // reversed by position, not sorted by date.
        const ChartData three = chartPoints(chartPoints(thirty, 3));
        QCOMPARE(three.labels.size(), 3);
        QCOMPARE(three.labels.first(), QStringLiteral("2025-03-30"));
        QVERIFY(chartPoints({}).isEmpty());
    }

    // 24-hour steps back from just after midnight cross the clock change of 30 March in Berlin
    // and land on the wrong day; calendar steps never do.
    void stripHoldsFourteenCalendarDaysEndingToday_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::newRow("UTC") << QByteArray("UTC") << QDateTime(QDate(2025, 4, 2), QTime(0, 30));
        // The window runs from 20 March to 2 April. Going back three times 24 hours from 00:30 on
        // 2 April gives 23:30 on 29 March, so 30 March, a day of 23 hours, would be skipped.
        QTest::newRow("Berlin, spring change inside the window")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2025, 4, 2), QTime(0, 30));
        // The window runs from 19 October to 1 November and holds 26 October, a day of 25 hours.
        // Here the late hour matters: seven steps of 24 hours from 23:30 end at 00:30 on 26
        // October, which would then appear twice.
        QTest::newRow("Berlin, autumn change inside the window")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2025, 11, 1), QTime(23, 30));
    }
    void stripHoldsFourteenCalendarDaysEndingToday() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        ScopedTimeZone tz(zone.constData());
        // The data rows were built before the zone was set. Taking only date and time from them
        // gives the same wall clock reading in the zone under test.
        const QDateTime localNow(now.date(), now.time());
        // isToday() is given no moment, unlike lastDaysActivities(), so the clock has to stand at
        // the same time as localNow.
        FakeClock clock(localNow);
        const QDate today = localNow.date();
        // A day lies at index 13 plus its offset: today at 13, four days ago at 9, thirteen days
        // ago at 0. The total of fourteen days ago is just outside, and its 999 must not turn up
        // in the first entry.
        const QList<HomeActivity> totals{{formatDateKey(today), 120},
                                         {formatDateKey(today.addDays(-4)), 3600},
                                         {formatDateKey(today.addDays(-13)), 60},
                                         {formatDateKey(today.addDays(-14)), 999}};
        const QList<DayActivity> days = lastDaysActivities(totals, localNow);
        QCOMPARE(days.size(), 14);
        for (int i = 0; i < 14; ++i)
            QCOMPARE(days.at(i).date.date(), today.addDays(i - 13));
        QCOMPARE(days.first().seconds, qint64(60));
        QCOMPARE(days.at(9).seconds, qint64(3600));
        QCOMPARE(days.last().seconds, qint64(120));
        // Counts over the whole strip, so a day listed twice or a wrong match elsewhere would
        // show.
        int todays = 0;
        for (const DayActivity& d : days)
            todays += d.isToday() ? 1 : 0;
        QCOMPARE(todays, 1);
        QVERIFY(days.last().isToday());
        // Only older time: 14 days, none with time.
        const QList<DayActivity> old =
            lastDaysActivities({{formatDateKey(today.addDays(-20)), 50}}, localNow);
        QCOMPARE(old.size(), 14);
        for (const DayActivity& d : old)
            QCOMPARE(d.seconds, qint64(0));
    }

    void weekdayLetters() {
        // 3 March 2025 is a Monday, so index i runs from Monday to Sunday. Tuesday and Thursday
        // share a letter, as do Saturday and Sunday.
        const QStringList expected{"M", "T", "W", "T", "F", "S", "S"};
        for (int i = 0; i < 7; ++i)
            QCOMPARE((DayActivity{QDate(2025, 3, 3).addDays(i).startOfDay(), 0}.dayShort()), expected.at(i));
    }

    void clockTextIsLocal() {
        // Tokyo stays nine hours ahead of UTC all year. A text made in the value's own zone would
        // read 00:05:03 instead.
        ScopedTimeZone zone("Asia/Tokyo");
        // 00:05:03 UTC is 09:05:03 in Tokyo.
        QCOMPARE(clockText(QDateTime(QDate(2025, 3, 7), QTime(0, 5, 3), Qt::UTC)),
                 QStringLiteral("09:05:03"));
    }
};

TOLVANE_TEST_MAIN(HomeRulesTest)
#include "tst_home_rules.moc"
