#include "core/managers/alarm_manager.h"
#include "core/managers/notification_manager.h"
#include "support/fake_clock.h"
#include "support/test_main.h"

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
        QTest::newRow("second 11") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 11) << false;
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
