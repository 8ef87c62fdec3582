#include "core/utils/time_picker_rules.h"
#include "support/test_main.h"

using namespace TimePickerRules;

class TimePickerRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full") << QStringLiteral("01:30:00") << QStringLiteral("01:30:00");
        QTest::newRow("hours only") << QStringLiteral("5") << QStringLiteral("05:00:00");
        QTest::newRow("unreadable parts") << QStringLiteral("ab:7:x") << QStringLiteral("00:07:00");
        QTest::newRow("out of range kept") << QStringLiteral("30:75:00") << QStringLiteral("30:75:00");
        QTest::newRow("spaces") << QStringLiteral(" 2 : 3 : 4 ") << QStringLiteral("02:03:04");
        QTest::newRow("empty") << QString() << QStringLiteral("00:00:00");
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(format(TimePickerRules::parse(text)), shown);
    }

    void step_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("result");
        QTest::newRow("hour up") << QStringLiteral("01:30:00") << int(Unit::Hours) << 1
                                 << QStringLiteral("02:30:00");
        QTest::newRow("second down wraps")
            << QStringLiteral("02:30:00") << int(Unit::Seconds) << -1 << QStringLiteral("02:30:59");
        QTest::newRow("hour wraps without carry")
            << QStringLiteral("23:59:59") << int(Unit::Hours) << 1 << QStringLiteral("00:59:59");
        QTest::newRow("minute wraps without carry")
            << QStringLiteral("10:59:00") << int(Unit::Minutes) << 1 << QStringLiteral("10:00:00");
        QTest::newRow("out of range brought in")
            << QStringLiteral("30:75:00") << int(Unit::Hours) << 1 << QStringLiteral("07:75:00");
        QTest::newRow("hour down from zero")
            << QStringLiteral("00:00:00") << int(Unit::Hours) << -1 << QStringLiteral("23:00:00");
    }

    void step() {
        QFETCH(QString, start);
        QFETCH(int, unit);
        QFETCH(int, delta);
        QFETCH(QString, result);
        QCOMPARE(format(TimePickerRules::step(TimePickerRules::parse(start), Unit(unit), delta)), result);
    }

    void neighbours() {
        QCOMPARE(twoDigits(wrap(23 + 1, 24)), QStringLiteral("00"));
        QCOMPARE(twoDigits(wrap(0 + 59, 60)), QStringLiteral("59"));
        QCOMPARE(twoDigits(wrap(30 + 23, 24)), QStringLiteral("05"));
    }

    void gestures_data() {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("expected");
        QTest::newRow("fast up") << -200.0 << 1;
        QTest::newRow("fast down") << 51.0 << -1;
        QTest::newRow("slow up") << -50.0 << 0;
        QTest::newRow("slow down") << 50.0 << 0;
        QTest::newRow("still") << 0.0 << 0;
    }

    void gestures() {
        QFETCH(double, velocity);
        QFETCH(int, expected);
        QCOMPARE(dragStep(velocity), expected);
        QCOMPARE(wheelStep(velocity), velocity < 0 ? 1 : (velocity > 0 ? -1 : 0));
    }
};

TOLVANE_TEST_MAIN(TimePickerRulesTest)
#include "tst_time_picker_rules.moc"
