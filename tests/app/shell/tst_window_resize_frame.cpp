/*
 * Checks how a frameless window is resized by its sides and where menus open within it. The free
 * functions are called directly with fixed rectangles: a point gives edges, edges give a cursor,
 * and a button's rectangle gives a menu position. The last test puts a WindowResizeFrame on a live
 * window and sends it mouse presses, which have to reach a FakeWindowControl as resize requests
 * for the right edges.
 */
#include "app/shell/window_resize_frame.h"
#include "core/utils/window_edges.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QWidget>
#include <QWindow>

// QTest keeps column values in its own typed storage, so Qt::Edges has to be a known metatype
// before it can be a column.
Q_DECLARE_METATYPE(Qt::Edges)

class WindowResizeFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void edgesUnderThePointer_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<Qt::Edges>("edges");
        // The band covers positions 0 to m - 1, so m itself already belongs to the middle. The
        // "top right" row, with y = 2, needs a band of at least 3.
        const int m = WindowResizeFrame::kMargin;
        QTest::newRow("middle") << QPoint(400, 300) << Qt::Edges();
        QTest::newRow("left") << QPoint(0, 300) << Qt::Edges(Qt::LeftEdge);
        QTest::newRow("just inside the left band") << QPoint(m - 1, 300) << Qt::Edges(Qt::LeftEdge);
        QTest::newRow("just past the left band") << QPoint(m, 300) << Qt::Edges();
        QTest::newRow("right") << QPoint(799, 300) << Qt::Edges(Qt::RightEdge);
        QTest::newRow("top") << QPoint(400, 0) << Qt::Edges(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(400, 599) << Qt::Edges(Qt::BottomEdge);
        QTest::newRow("top left") << QPoint(1, 1) << (Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("top right") << QPoint(798, 2) << (Qt::TopEdge | Qt::RightEdge);
        QTest::newRow("bottom left") << QPoint(0, 599) << (Qt::BottomEdge | Qt::LeftEdge);
        QTest::newRow("bottom right") << QPoint(799, 598) << (Qt::BottomEdge | Qt::RightEdge);
        // In a width of 800 the last column is 799. A point at 800 is outside and gives no edge,
        // however close it is.
        QTest::newRow("outside") << QPoint(800, 300) << Qt::Edges();
        QTest::newRow("above") << QPoint(400, -1) << Qt::Edges();
    }

    void edgesUnderThePointer() {
        QFETCH(QPoint, pos);
        QFETCH(Qt::Edges, edges);
        QCOMPARE(resizeEdgesAt(QSize(800, 600), pos, WindowResizeFrame::kMargin), edges);
    }

    // A row's drop-down (an alarm's menu) opens inside the window whichever side the button is on.
    void dropDownsOpenInsideTheWindow_data() {
        // Left to right, the menu's right side lines up with the button's: 860 + 32 - 160 = 732.
        // Its top is at the button's bottom, 300 + 32 = 332.
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("expected");
        // Window 100,100 to 899,699; menus 160 x 90.
        QTest::newRow("end of a row") << QRect(860, 300, 32, 32) << false << QPoint(892 - 160, 332);
        // Lining up the right sides would give 136 - 160 = -24, so the menu is moved to the
        // window's left side at 100.
        QTest::newRow("start of a row") << QRect(104, 300, 32, 32) << false << QPoint(100, 332);
        QTest::newRow("rtl, start edge") << QRect(104, 300, 32, 32) << true << QPoint(104, 332);
        // Right to left, the left sides line up. From 860 the menu would reach 1020, past the
        // window's end at 900, so it starts at 740.
        QTest::newRow("rtl, near the right") << QRect(860, 300, 32, 32) << true << QPoint(900 - 160, 332);
        // Below the button the menu would end at 682 + 90 = 772, past 700, so it opens above: 650
        // - 90 = 560.
        QTest::newRow("bottom row opens upwards")
            << QRect(860, 650, 32, 32) << false << QPoint(892 - 160, 560);
    }
    void dropDownsOpenInsideTheWindow() {
        QFETCH(QRect, anchor);
        QFETCH(bool, rtl);
        QFETCH(QPoint, expected);
        const QRect window(100, 100, 800, 600);
        const QPoint at = popupPositionInside(anchor, QSize(160, 90), window, rtl);
        QCOMPARE(at, expected);
        QVERIFY(window.contains(QRect(at, QSize(160, 90))));
    }

    // The F diagonal runs from top left to bottom right, the B diagonal from bottom left to top
    // right.
    void cursorShowsTheEdges() {
        QCOMPARE(cursorForEdges(Qt::LeftEdge), Qt::SizeHorCursor);
        QCOMPARE(cursorForEdges(Qt::BottomEdge), Qt::SizeVerCursor);
        QCOMPARE(cursorForEdges(Qt::TopEdge | Qt::LeftEdge), Qt::SizeFDiagCursor);
        QCOMPARE(cursorForEdges(Qt::BottomEdge | Qt::LeftEdge), Qt::SizeBDiagCursor);
        QCOMPARE(cursorForEdges({}), Qt::ArrowCursor);
    }

    // The window's own sides resize it in either reading direction, whatever widget lies under
    // the edge; presses inside go to the widgets; a maximised window does not resize.
    void pressOnAnEdgeResizesTheWindow_data() {
        // Only the direction varies. The expected edges are the same in both rows, because they
        // are physical sides that are not mirrored.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void pressOnAnEdgeResizesTheWindow() {
        QFETCH(Qt::LayoutDirection, direction);
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.setLayoutDirection(direction);
        window.resize(800, 600);
        auto* child = new QWidget(&window);
        // The child covers the whole window, so the frame has to catch edge presses before the
        // widget under them does.
        child->setGeometry(window.rect());
        window.show();
        // The presses go to windowHandle(), which exists only once the window has been created
        // natively.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto control = std::make_shared<FakeWindowControl>();
        WindowResizeFrame frame(&window, control);

        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 300));
        QCOMPARE(control->resizedFrom, Qt::Edges(Qt::LeftEdge));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 300));
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(798, 598));
        QCOMPARE(control->resizedFrom, Qt::BottomEdge | Qt::RightEdge);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(798, 598));
        // Two presses, two requests: the releases add none.
        QCOMPARE(control->calls.size(), 2);

        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(control->calls.size(), 2);

        control->maximized = true;
        // The same point that started a resize above. Only the maximised state differs, and the
        // count stays at 2.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(1, 300));
        QCOMPARE(control->calls.size(), 2);
    }
};

TOLVANE_TEST_MAIN(WindowResizeFrameTest)
#include "tst_window_resize_frame.moc"
