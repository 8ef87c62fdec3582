/*
 * Checks the title bar's text, glyph colours, window buttons, dragging and double clicks. The
 * title reaches the bar through the registry's title holder, while commands go out to a fake
 * window control that records them by name in `calls` and keeps the maximised and full-screen
 * states as flags. The tests send mouse events straight to the bar or its buttons and then read
 * that record. The registry is declared before the bar, so it is destroyed after it.
 */
#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "shared/widgets/global_title_bar.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QLabel>

class GlobalTitleBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheTitleHolder() {
        Registry registry;
        GlobalTitleBar bar(registry, true, Qt::black, Qt::white, std::make_shared<FakeWindowControl>());
        QCOMPARE(bar.title(), QStringLiteral("Tolvane"));
        registry.read(titleBarProvider)->set(QStringLiteral("<b>Settings</b>"));
        QCOMPARE(bar.title(), QStringLiteral("<b>Settings</b>"));
        // Plain text format makes the tags in the title show as typed instead of turning it bold.
        QCOMPARE(bar.findChild<QLabel*>()->textFormat(), Qt::PlainText);
        // Nothing has resized the bar, so this height is its own.
        QCOMPARE(bar.height(), 56);
    }

    void windowButtonGlyphsStayVisibleOnLightBars() {
        Registry registry;
        const QColor lightGrey = QColor::fromRgba(0xFFE0E0E0);
        GlobalTitleBar bar(registry, true, QColor(0x1E0E5E), Qt::white,
                           std::make_shared<FakeWindowControl>());
        // On a dark bar the light grey already stands out and is kept as it is.
        QCOMPARE(bar.windowButtons()[0]->glyphColor(), lightGrey);
        // On a light bar the grey darkens as far as its thin lines need to stand out.
        const QColor lightBar(0xF5D98B);
        // Colours can change on a live bar, and the glyph colours must be worked out again from
        // the new background.
        bar.setColors(lightBar, QColor(0x3A2A00));
        for (int i : {0, 1}) {
            const QColor glyph = bar.windowButtons()[i]->glyphColor();
            QVERIFY2(contrastRatio(glyph, lightBar) >= thinLineRatio, qPrintable(glyph.name()));
        }
    }

    void windowButtonsDriveTheWindow() {
        Registry registry;
        auto window = std::make_shared<FakeWindowControl>();
        GlobalTitleBar bar(registry, true, Qt::black, Qt::white, window);
        bar.resize(800, 56);
        bar.show();
        // The order is minimise, maximise, close, as the tooltips below show; the clicks index by
        // it.
        const auto buttons = bar.windowButtons();
        QCOMPARE(buttons.size(), 3);
        QStringList tooltips;
        for (auto* b : buttons)
            tooltips << b->toolTip();
        QCOMPARE(tooltips, (QStringList{QStringLiteral("Minimize"), QStringLiteral("Maximize"),
                                        QStringLiteral("Close")}));
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QVERIFY(window->maximized);
        // The tooltip keeps its wording while the window is maximised; the restore shows in the
        // flag and the recorded calls.
        QCOMPARE(buttons[1]->toolTip(), QStringLiteral("Maximize"));
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QVERIFY(!window->maximized);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTest::mouseClick(buttons[2], Qt::LeftButton);
        QCOMPARE(window->calls, (QStringList{QStringLiteral("maximize"), QStringLiteral("restore"),
                                             QStringLiteral("minimize"), QStringLiteral("close")}));
        // Buttons stay at the right end whatever the title.
        registry.read(titleBarProvider)->set(QString(300, QLatin1Char('W')));
        // `right()` is the last pixel inside a rectangle, so on a bar 800 wide with a margin of 8
        // the close button ends at 800 - 1 - 8 = 791. The title of 300 wide letters must give way
        // instead of pushing it out.
        QTRY_COMPARE(buttons[2]->geometry().right(), bar.width() - 1 - 8);
        QVERIFY(bar.titleArea().right() < buttons[0]->geometry().left());
    }

    void dragStartsFromTheTitleArea() {
        Registry registry;
        auto window = std::make_shared<FakeWindowControl>();
        GlobalTitleBar bar(registry, true, Qt::black, Qt::white, window);
        bar.resize(800, 56);
        bar.show();
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(400, 20));
        // Built by hand so that it carries the left button as held: a move has no button of its
        // own, only the set of those still down.
        QMouseEvent move(QEvent::MouseMove, QPointF(410, 22), bar.mapToGlobal(QPointF(410, 22)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(410, 22));
        QCOMPARE(window->calls, QStringList{QStringLiteral("drag")});
        // Not while in full screen.
        window->fullScreen = true;
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(400, 20));
        QApplication::sendEvent(&bar, &move);
        // The one call is the drag from before, so the second press and move added nothing.
        QCOMPARE(window->calls.size(), 1);
    }

    // In right-to-left languages the buttons sit on the left; the title area (and so the drag
    // and the double click) is the rest of the bar on their right.
    void titleAreaFollowsTheReadingDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void titleAreaFollowsTheReadingDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        Registry registry;
        auto window = std::make_shared<FakeWindowControl>();
        GlobalTitleBar bar(registry, true, Qt::black, Qt::white, window);
        bar.setLayoutDirection(direction);
        bar.resize(800, 56);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Starts as a null rectangle, which a union ignores, and grows to the box around the three
        // buttons.
        QRect buttons;
        for (auto* b : bar.windowButtons())
            buttons |= b->geometry();
        const QRect area = bar.titleArea();
        if (direction == Qt::RightToLeft) {
            QVERIFY(buttons.right() < 200);
            // Corner points are inclusive, so (799, 55) is the last pixel of an 800 by 56 bar, and
            // the area starts one pixel right of the buttons.
            QCOMPARE(area, QRect(QPoint(buttons.right() + 1, 0), QPoint(799, 55)));
        } else {
            QVERIFY(buttons.left() > 600);
            // A width of `buttons.left()` covers pixels 0 to left - 1 and so ends just before the
            // first button.
            QCOMPARE(area, QRect(0, 0, buttons.left(), 56));
        }

        // The middle of the bar drags the window in either direction.
        const QPoint middle(400, 20);
        QTest::mousePress(&bar, Qt::LeftButton, {}, middle);
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(10, 2)),
                         bar.mapToGlobal(QPointF(middle + QPoint(10, 2))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, middle);
        QCOMPARE(window->calls, QStringList{QStringLiteral("drag")});

        // A double click maximises, a second one restores; not on the buttons' side.
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, middle);
        QVERIFY(window->maximized);
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, middle);
        QVERIFY(!window->maximized);
        // The double click before this recorded a "maximize", which would make the last check
        // fail.
        window->calls.clear();
        // Sent to the bar itself at a point over the buttons, so the bar has to turn it down by
        // position.
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, buttons.center());
        QVERIFY(!window->calls.contains(QStringLiteral("maximize")));
    }

    void narrowBarOnlyShowsTheTitle() {
        Registry registry;
        auto window = std::make_shared<FakeWindowControl>();
        // With the second argument false the bar has no buttons at all, not merely hidden ones,
        // and a press and move on its title starts no drag.
        GlobalTitleBar bar(registry, false, Qt::black, Qt::white, window);
        bar.resize(400, 56);
        bar.show();
        QVERIFY(bar.windowButtons().isEmpty());
        QVERIFY(bar.findChildren<QAbstractButton*>().isEmpty());
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(120, 22), bar.mapToGlobal(QPointF(120, 22)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QVERIFY(window->calls.isEmpty());
    }
};

TOLVANE_TEST_MAIN(GlobalTitleBarTest)
#include "tst_global_title_bar.moc"
