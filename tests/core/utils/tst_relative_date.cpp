/*
 * Pins how relativeDate words the distance between two moments, with the current time passed in so
 * that no row depends on the real clock. Both tests are data-driven: the _data method lists rows
 * with a zone name, and the test body sets that zone with ScopedTimeZone before it builds or
 * compares local times. The first test walks the steps from seconds to a plain date; the second
 * mixes local and UTC values around midnight, day borders and a clock change.
 */
#include "core/utils/relative_date.h"
#include "support/test_main.h"
#include "support/time_zone.h"

class RelativeDateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distancesReadAsAgo_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        // The rows sit on the edges: 59 * 60 + 59 is one second short of an hour and still reads
        // 59m, and 6 * 86400 + 86399 is one second short of seven days and still reads 6d. Eight
        // days before 10 March is 2 March, written day first without leading zeros.
        const struct {
            const char* name;
            qint64 secondsAgo;
            const char* text;
        } rows[] = {{"ahead of now", -120, "Just now"},
                    {"59 s", 59, "Just now"},
                    {"90 s", 90, "1m ago"},
                    {"59 min", 59 * 60 + 59, "59m ago"},
                    {"2 h", 2 * 3600 + 5, "2h ago"},
                    {"25 h", 25 * 3600, "1d ago"},
                    {"6 d", 6 * 86400 + 86399, "6d ago"},
                    {"8 d", 8 * 86400, "2/3/2025"}};
        for (const char* zone : {"Europe/Berlin", "Asia/Tokyo"}) {
            for (const auto& row : rows)
                QTest::addRow("%s %s", zone, row.name)
                    << QByteArray(zone) << row.secondsAgo << QString::fromLatin1(row.text);
        }
    }
    void distancesReadAsAgo() {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        ScopedTimeZone tz(zone.constData());
        const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
        QCOMPARE(relativeDate(now.addSecs(-secondsAgo), now), text);
    }

    // A few minutes across midnight are minutes, not a day; a UTC value from the server counts by
    // the instant, and an old one shows the day it was where the user is.
    void midnightAndZonesDoNotShiftTheAnswer_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime beforeMidnight(QDate(2025, 3, 9), QTime(23, 58));
        QTest::newRow("local across midnight")
            << QByteArray("Europe/Berlin") << beforeMidnight << QDateTime(QDate(2025, 3, 10), QTime(0, 3))
            << QStringLiteral("5m ago");
        // 23:00 UTC on 9 March is 08:00 on 10 March in Tokyo, thirty minutes before now.
        QTest::newRow("UTC value, local now")
            << QByteArray("Asia/Tokyo") << QDateTime(QDate(2025, 3, 9), QTime(23, 0), Qt::UTC)
            << QDateTime(QDate(2025, 3, 10), QTime(8, 30)) << QStringLiteral("30m ago");
        // 20:00 UTC is 05:00 the next morning in Tokyo, hence the 21st.
        QTest::newRow("UTC value, old, next day locally")
            << QByteArray("Asia/Tokyo") << QDateTime(QDate(2025, 2, 20), QTime(20, 0), Qt::UTC)
            << QDateTime(QDate(2025, 3, 10), QTime(8, 30)) << QStringLiteral("21/2/2025");
        QTest::newRow("UTC value, old, same day west")
            << QByteArray("America/New_York") << QDateTime(QDate(2025, 2, 21), QTime(3, 0), Qt::UTC)
            << QDateTime(QDate(2025, 3, 10), QTime(8, 30)) << QStringLiteral("20/2/2025");
        // Berlin's clocks jump from 02:00 to 03:00 that night, so 01:50 to 03:10 is twenty
        // minutes, not eighty.
        QTest::newRow("across a clock change")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2025, 3, 30), QTime(1, 50))
            << QDateTime(QDate(2025, 3, 30), QTime(3, 10)) << QStringLiteral("20m ago");
    }
    void midnightAndZonesDoNotShiftTheAnswer() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        ScopedTimeZone tz(zone.constData());
        // Built again under the zone: a local value made before it was set keeps the old zone.
        const auto underZone = [](const QDateTime& v) {
            return v.timeSpec() == Qt::LocalTime ? QDateTime(v.date(), v.time()) : v;
        };
        QCOMPARE(relativeDate(underZone(at), underZone(now)), text);
    }
};

TOLVANE_TEST_MAIN(RelativeDateTest)
#include "tst_relative_date.moc"
