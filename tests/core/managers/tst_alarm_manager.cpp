#include "core/managers/alarm_manager.h"
#include "core/managers/notification_manager.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <qcorotimer.h>
#include <stdexcept>

namespace {
AlarmCheckEntry alarm(const char* id, const char* time, std::optional<QString> days, bool enabled = true) {
    return {QString::fromLatin1(id),
            QStringLiteral("Wake"),
            QString::fromLatin1(time),
            std::move(days),
            enabled,
            std::nullopt};
}

// 2026-03-07 is a Saturday (weekday 6).
QDateTime saturdayAt(int h, int m, int s) {
    return QDateTime(QDate(2026, 3, 7), QTime(h, m, s));
}
} // namespace

class AlarmManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { NotificationManager::setRingingHandler({}); }

    void dueRule_data() {
        QTest::addColumn<AlarmCheckEntry>("entry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        const std::optional<QString> sat(QStringLiteral("6"));
        QTest::newRow("on time") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 0) << true;
        QTest::newRow("second 10") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 10) << true;
        // A late tick still finds the alarm: the whole minute counts.
        QTest::newRow("second 11") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 11) << true;
        QTest::newRow("second 59") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 59) << true;
        QTest::newRow("next minute") << alarm("a", "07:05", sat) << saturdayAt(7, 6, 0) << false;
        QTest::newRow("midnight") << alarm("a", "0:0", sat) << saturdayAt(0, 0, 4) << true;
        QTest::newRow("hour 24") << alarm("a", "24:00", QStringLiteral("0"))
                                 << QDateTime(QDate(2026, 3, 8), QTime(0, 0)) << false;
        QTest::newRow("short pieces") << alarm("a", "7:5", sat) << saturdayAt(7, 5, 3) << true;
        QTest::newRow("other minute") << alarm("a", "07:06", sat) << saturdayAt(7, 5, 3) << false;
        QTest::newRow("disabled") << alarm("a", "07:05", sat, false) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("no days") << alarm("a", "07:05", std::nullopt) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("empty days") << alarm("a", "07:05", QString()) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("only bad days")
            << alarm("a", "07:05", QStringLiteral("x,7,-1")) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("among others")
            << alarm("a", "07:05", QStringLiteral("0,x,6")) << saturdayAt(7, 5, 0) << true;
        QTest::newRow("sunday is 0") << alarm("a", "07:05", QStringLiteral("0"))
                                     << QDateTime(QDate(2026, 3, 8), QTime(7, 5)) << true;
        QTest::newRow("other weekday")
            << alarm("a", "07:05", QStringLiteral("1,2")) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("three pieces") << alarm("a", "07:05:00", sat) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("not a number") << alarm("a", "seven:05", sat) << saturdayAt(7, 5, 0) << false;
    }

    void dueRule() {
        QFETCH(AlarmCheckEntry, entry);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(AlarmRules::isDue(entry, now), due);
    }

    void dayKeyHasNoLeadingZeros() {
        QCOMPARE(AlarmRules::dayKey(QDate(2026, 3, 7)), QStringLiteral("2026-3-7"));
    }

    void ringsOncePerDayAndSurvivesFailures() {
        FakeClock clock(saturdayAt(7, 5, 2));
        QStringList rung;
        NotificationManager::setRingingHandler(
            [&rung](const QString& payload, const std::optional<QString>& tone) {
                rung << payload + QLatin1Char('|') + tone.value_or(QStringLiteral("-"));
            });
        bool fail = false;
        QList<AlarmCheckEntry> alarms{alarm("a1", "07:05", QStringLiteral("6")),
                                      alarm("a2", "07:05", QStringLiteral("5"))};
        alarms[0].ringtone = QStringLiteral("/sounds/bell.wav");
        AlarmManager manager([&]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            if (fail)
                throw std::runtime_error("store closed");
            co_return QList<AlarmCheckEntry>(alarms);
        });
        TestSupport::run(manager.checkAlarms());
        TestSupport::run(manager.checkAlarms());
        QCOMPARE(rung, QStringList{QStringLiteral("alarm_a1|/sounds/bell.wav")});

        fail = true;
        TestSupport::run(manager.checkAlarms());
        fail = false;
        // The next Saturday is another day: it rings again.
        clock.set(QDateTime(QDate(2026, 3, 14), QTime(7, 5, 0)));
        TestSupport::run(manager.checkAlarms());
        QCOMPARE(rung.size(), 2);
    }

    // One scripted pass: the clock is set, then the pass runs over the alarms as they are then.
    void ringsOncePerDayAndSetTime_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("rung");
        // Each step: "HH:MM:SS time enabled" sets the clock on Saturday 2026-03-07 and the alarm
        // a1 to that time and state, then runs one pass; "next-day" moves to Sunday (a1 rings on
        // Saturdays and Sundays).
        QTest::newRow("two passes in the minute")
            << QStringList{"07:05:02 07:05 on", "07:05:05 07:05 on"} << QStringList{"07:05:02"};
        QTest::newRow("late tick") << QStringList{"07:04:58 07:05 on", "07:05:12 07:05 on",
                                                  "07:05:22 07:05 on"}
                                   << QStringList{"07:05:12"};
        QTest::newRow("edited to a later time rings again")
            << QStringList{"07:30:00 07:30 on", "07:45:01 07:45 on"} << QStringList{"07:30:00", "07:45:01"};
        QTest::newRow("off and on at the same time does not")
            << QStringList{"07:30:00 07:30 on", "07:30:20 07:30 off", "07:30:40 07:30 on"}
            << QStringList{"07:30:00"};
        QTest::newRow("enabled within the minute rings then")
            << QStringList{"07:30:00 07:30 off", "07:30:40 07:30 on"} << QStringList{"07:30:40"};
        QTest::newRow("unpadded time is the same set time")
            << QStringList{"07:05:00 07:05 on", "07:05:30 7:5 on"} << QStringList{"07:05:00"};
        QTest::newRow("next day rings again")
            << QStringList{"07:05:00 07:05 on", "next-day 07:05:00 07:05 on"}
            << QStringList{"07:05:00", "07:05:00"};
        QTest::newRow("midnight") << QStringList{"23:59:50 00:00 on", "next-day 00:00:03 00:00 on",
                                                 "next-day 00:00:13 00:00 on"}
                                  << QStringList{"00:00:03"};
    }

    void ringsOncePerDayAndSetTime() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, rung);
        FakeClock clock(saturdayAt(0, 0, 0));
        QStringList rings;
        NotificationManager::setRingingHandler([&](const QString&, const std::optional<QString>&) {
            rings << Clock::current().now().time().toString(QStringLiteral("HH:mm:ss"));
        });
        AlarmCheckEntry a1 = alarm("a1", "07:05", QStringLiteral("6,0"));
        AlarmManager manager(
            [&a1]() -> QCoro::Task<QList<AlarmCheckEntry>> { co_return QList<AlarmCheckEntry>{a1}; });
        QDate day(2026, 3, 7);
        for (QString step : std::as_const(script)) {
            if (step.startsWith(QStringLiteral("next-day "))) {
                day = QDate(2026, 3, 8);
                step = step.mid(9);
            }
            const QStringList parts = step.split(QLatin1Char(' '));
            clock.set(QDateTime(day, QTime::fromString(parts.at(0), QStringLiteral("HH:mm:ss"))));
            a1.time = parts.at(1);
            a1.isEnabled = parts.at(2) == QStringLiteral("on");
            TestSupport::run(manager.checkAlarms());
        }
        QCOMPARE(rings, rung);
    }

    void overlappingPassesRingOnce() {
        FakeClock clock(saturdayAt(7, 5, 2));
        int rings = 0;
        NotificationManager::setRingingHandler(
            [&](const QString&, const std::optional<QString>&) { ++rings; });
        // Every read waits a little, so the three passes are all in flight at once.
        AlarmManager manager([]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return QList<AlarmCheckEntry>{alarm("a1", "07:05", QStringLiteral("6"))};
        });
        manager.checkNow();
        manager.checkNow();
        manager.checkNow();
        QTRY_COMPARE(rings, 1);
        QTest::qWait(60);
        QCOMPARE(rings, 1);
    }

    // Local time decides, whatever the zone does to the clock.
    void daylightSavingHours_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("fromUtcMs");
        QTest::addColumn<int>("rings");
        // Berlin 2026: clocks go forward on 29 March at 02:00 (to 03:00) and back on 25 October
        // at 03:00 (to 02:00). Both are Sundays (weekday 0). Passes every 10 s for 3 hours.
        QTest::newRow("skipped hour never comes")
            << QByteArray("Europe/Berlin") << QStringLiteral("02:30")
            << QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 0;
        QTest::newRow("hour after the gap")
            << QByteArray("Europe/Berlin") << QStringLiteral("03:30")
            << QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 1;
        QTest::newRow("repeated hour rings once")
            << QByteArray("Europe/Berlin") << QStringLiteral("02:30")
            << QDateTime(QDate(2026, 10, 24), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 1;
        QTest::newRow("no change in UTC")
            << QByteArray("UTC") << QStringLiteral("01:30")
            << QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() << 1;
    }

    void daylightSavingHours() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, time);
        QFETCH(qint64, fromUtcMs);
        QFETCH(int, rings);
        ScopedTimeZone tz(zone.constData());
        FakeClock clock(fromUtcMs);
        int rung = 0;
        NotificationManager::setRingingHandler(
            [&](const QString&, const std::optional<QString>&) { ++rung; });
        const AlarmCheckEntry entry = alarm("a1", time.toLatin1().constData(), QStringLiteral("0"));
        AlarmManager manager(
            [&entry]() -> QCoro::Task<QList<AlarmCheckEntry>> { co_return QList<AlarmCheckEntry>{entry}; });
        for (int pass = 0; pass < 3 * 360; ++pass) {
            TestSupport::run(manager.checkAlarms());
            clock.advanceSecs(10);
        }
        QCOMPARE(rung, rings);
    }

    void startChecksAtOnceAndEveryTenSeconds() {
        int passes = 0;
        AlarmManager manager([&passes]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            ++passes;
            co_return QList<AlarmCheckEntry>{};
        });
        manager.start();
        QCOMPARE(passes, 1);
        manager.start();
        QCOMPARE(passes, 1);
        QTRY_VERIFY(passes >= 3);
        manager.stop();
        const int stoppedAt = passes;
        QTest::qWait(40);
        QCOMPARE(passes, stoppedAt);
        QVERIFY(!manager.isRunning());
    }
};

TOLVANE_TEST_MAIN(AlarmManagerTest)
#include "tst_alarm_manager.moc"
