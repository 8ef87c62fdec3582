/*
 * Covers the arithmetic behind a time picker of hours, minutes and seconds, without any user
 * interface. Text is parsed to an Hms and formatted back, and in between a unit can be stepped,
 * typed digit by digit or set outright. Two rules run through the rows: a change touches one unit
 * and does not carry into its neighbour, and a value outside its range is kept until that unit
 * itself is changed. The last test turns a drag or wheel velocity into a step of 1, -1 or 0.
 */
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
        // The qualified name is needed: inside this class a plain parse would find the test method
        // of the same name.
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
        // 30 + 1 = 31, and 31 wraps at 24 to 7; the minutes stay at 75 because only the hours were
        // stepped.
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

    // wrap brings a sum into 0 up to the limit, the limit excluded. Adding limit - 1 gives the
    // value before: 0 + 59 is the neighbour below 0, and 30 + 23 = 53 gives 5, the same as 29
    // would.
    void neighbours() {
        QCOMPARE(twoDigits(wrap(23 + 1, 24)), QStringLiteral("00"));
        QCOMPARE(twoDigits(wrap(0 + 59, 60)), QStringLiteral("59"));
        QCOMPARE(twoDigits(wrap(30 + 23, 24)), QStringLiteral("05"));
    }

    // Typed digits: a first digit shows at once and waits for a second where a pair can start
    // with it; a pair past the unit's end starts again from its second digit.
    void typeDigit_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("digit");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stillPending");
        // A pending or stillPending of -1 means that no first digit is waiting; 0 is a real
        // waiting digit, as the last row shows.
        const auto row = [](const char* name, Unit unit, int pending, int digit, int value,
                            int stillPending) {
            QTest::newRow(name) << int(unit) << pending << digit << value << stillPending;
        };
        row("hours 2 waits", Unit::Hours, -1, 2, 2, 2);
        row("hours 3 cannot start a pair", Unit::Hours, -1, 3, 3, -1);
        row("hours 2 then 3", Unit::Hours, 2, 3, 23, -1);
        // 25 is past 23, so the 5 stands alone, and it waits for nothing because no hour from 50
        // on exists.
        row("hours 2 then 5 starts again", Unit::Hours, 2, 5, 5, -1);
        row("hours 0 then 8", Unit::Hours, 0, 8, 8, -1);
        row("hours 1 then 1", Unit::Hours, 1, 1, 11, -1);
        row("minutes 5 waits", Unit::Minutes, -1, 5, 5, 5);
        row("minutes 5 then 9", Unit::Minutes, 5, 9, 59, -1);
        row("minutes 6 cannot start a pair", Unit::Minutes, -1, 6, 6, -1);
        row("seconds 0 waits", Unit::Seconds, -1, 0, 0, 0);
    }
    void typeDigit() {
        QFETCH(int, unit);
        QFETCH(int, pending);
        QFETCH(int, digit);
        QFETCH(int, value);
        QFETCH(int, stillPending);
        const Typed typed = TimePickerRules::typeDigit(Unit(unit), pending, digit);
        QCOMPARE(typed.value, value);
        QCOMPARE(typed.pending, stillPending);
    }

    // Home, End and a screen reader's value set a unit within its range, leaving the others.
    void withValueStaysInRange() {
        // Both hours and minutes start out of range: 99 is clamped to 23, while the 75 minutes
        // stay.
        const Hms start{30, 75, 5};
        QCOMPARE(format(withValue(start, Unit::Hours, 99)), QStringLiteral("23:75:05"));
        QCOMPARE(format(withValue(start, Unit::Minutes, -4)), QStringLiteral("30:00:05"));
        QCOMPARE(format(withValue(start, Unit::Seconds, 59)), QStringLiteral("30:75:59"));
        QCOMPARE(valueOf(start, Unit::Minutes), 75);
    }

    void gestures_data() {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("expected");
        // Negative velocity is upwards and raises the value. A drag has to be faster than 50 to
        // count; exactly 50 either way gives 0.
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
        // The wheel has no such threshold: at -50 the drag gives 0 and the wheel gives 1.
        QCOMPARE(wheelStep(velocity), velocity < 0 ? 1 : (velocity > 0 ? -1 : 0));
    }
};

TOLVANE_TEST_MAIN(TimePickerRulesTest)
#include "tst_time_picker_rules.moc"
