/*
 * Checks where a window opens and how its place is stored as text. WindowPlacementRules::place
 * gets the saved rectangle if there is one, the screen rectangles, and the preferred and minimum
 * sizes; the rows cover keeping, moving, shrinking and falling back to the preferred size in the
 * centre. Besides matching the exact rectangle, each row must end up fully inside one screen. The
 * last test reads a WindowPlacement from text and writes it back.
 */
#include "core/utils/window_placement.h"
#include "support/test_main.h"

namespace {
const QSize kPreferred(1280, 800);
const QSize kMinimum(600, 500);
const QRect kFullHd(0, 0, 1920, 1040);
} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data() {
        QTest::addColumn<std::optional<QRect>>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        // Centred means half the spare room on each side: (1920 - 1280) / 2 = 320 and (1040 - 800)
        // / 2 = 120.
        QTest::newRow("first start: preferred size, centred")
            << std::optional<QRect>() << QList<QRect>{kFullHd} << QRect(320, 120, 1280, 800);
        QTest::newRow("saved place kept") << std::optional<QRect>(QRect(100, 80, 900, 700))
                                          << QList<QRect>{kFullHd} << QRect(100, 80, 900, 700);
        // A 1400x900 screen at a scale factor of 2 is 700x450 logical pixels: the window fits it
        // with its buttons on screen instead of opening at 2560x1600.
        QTest::newRow("scale factor 2")
            << std::optional<QRect>() << QList<QRect>{QRect(0, 0, 700, 450)} << QRect(0, 0, 700, 450);
        // x = 2000 lies past the 1920 wide screen, so the saved size is dropped together with the
        // place.
        QTest::newRow("saved on a screen that is gone")
            << std::optional<QRect>(QRect(2000, 100, 800, 600)) << QList<QRect>{kFullHd}
            << QRect(320, 120, 1280, 800);
        QTest::newRow("saved on the second screen")
            << std::optional<QRect>(QRect(2000, 100, 800, 600))
            << QList<QRect>{kFullHd, QRect(1920, 0, 1280, 1024)} << QRect(2000, 100, 800, 600);
        QTest::newRow("saved larger than its screen shrinks into it")
            << std::optional<QRect>(QRect(100, 50, 2500, 1600)) << QList<QRect>{kFullHd}
            << QRect(0, 0, 1920, 1040);
        // The size is kept and x is pulled back to 1920 - 800 = 1120.
        QTest::newRow("saved half off the right edge moves in")
            << std::optional<QRect>(QRect(1500, 100, 800, 600)) << QList<QRect>{kFullHd}
            << QRect(1120, 100, 800, 600);
        // The lower half still overlaps the screen, but with its top at -300 the saved place is
        // given up rather than moved down.
        QTest::newRow("title bar above the screen") << std::optional<QRect>(QRect(100, -300, 800, 600))
                                                    << QList<QRect>{kFullHd} << QRect(320, 120, 1280, 800);
        // The height is cut from 800 to the 736 there is, the top starts below the panel at 32,
        // and x is (1366 - 1280) / 2 = 43.
        QTest::newRow("screen with a panel at the top")
            << std::optional<QRect>() << QList<QRect>{QRect(0, 32, 1366, 736)} << QRect(43, 32, 1280, 736);
    }
    void placement() {
        QFETCH(std::optional<QRect>, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        const QRect placed = WindowPlacementRules::place(saved, screens, kPreferred, kMinimum);
        QCOMPARE(placed, expected);
        // Wherever it opens, the whole frame (and so the window buttons) is on one screen.
        bool onScreen = false;
        for (const QRect& screen : screens)
            onScreen = onScreen || screen.contains(placed);
        QVERIFY(onScreen);
    }

    void minimumNeverExceedsTheScreen() {
        QCOMPARE(WindowPlacementRules::minimumOn(kFullHd, kMinimum), kMinimum);
        // Each side is limited by itself: 600 fits in 700 and stays, 500 is cut to 450.
        QCOMPARE(WindowPlacementRules::minimumOn(QRect(0, 0, 700, 450), kMinimum), QSize(600, 450));
    }

    void textFormRoundTrips_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        // The parts are x, y, width, height and a flag that is 1 for maximised.
        QTest::newRow("normal") << QStringLiteral("10,20,900,700,0") << true;
        QTest::newRow("maximised, negative place") << QStringLiteral("-1280,0,1280,800,1") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("too few parts") << QStringLiteral("10,20,900,700") << false;
        QTest::newRow("no size") << QStringLiteral("10,20,0,700,0") << false;
        QTest::newRow("not a number") << QStringLiteral("10,x,900,700,0") << false;
        QTest::newRow("state out of range") << QStringLiteral("10,20,900,700,2") << false;
    }
    void textFormRoundTrips() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        const std::optional<WindowPlacement> read = WindowPlacement::fromText(text);
        QCOMPARE(read.has_value(), readable);
        if (read)
            QCOMPARE(read->toText(), text);
    }
};

TOLVANE_TEST_MAIN(WindowPlacementTest)
#include "tst_window_placement.moc"
