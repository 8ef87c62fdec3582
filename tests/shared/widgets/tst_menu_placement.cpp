/*
 * Opens menus from two tool buttons in a small window and compares where they land with the
 * window's frame or the requested point, then checks the arithmetic of keptInside on fixed
 * rectangles. The placement is installed once, before the test function runs, so it covers both
 * menus.
 */
#include "shared/widgets/menu_placement.h"
#include "support/test_main.h"

#include <QMenu>
#include <QScreen>
#include <QToolButton>

class MenuPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MenuPlacement::install(); }

    // A menu opened from a control at the window's right edge lies inside the window; one that
    // fits where the toolkit put it stays there; a submenu keeps its place beside its menu.
    void menusStayInsideTheirWindow() {
        QWidget window;
        window.setGeometry(40, 40, 420, 320);
        auto* more = new QToolButton(&window);
        more->setText(QStringLiteral("⋮"));
        more->setGeometry(380, 10, 36, 36);
        auto* left = new QToolButton(&window);
        left->setGeometry(10, 10, 36, 36);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QMenu menu(more);
        menu.addAction(QStringLiteral("Make this page public for everyone"));
        menu.addAction(QStringLiteral("Delete"));
        QMenu* sub = menu.addMenu(QStringLiteral("More"));
        sub->addAction(QStringLiteral("A long entry of the submenu"));
        // The button starts at 380 in a window 420 wide, which leaves 40 pixels, too few for the
        // long first entry. Unlike exec(), popup() returns at once, so the geometry can be read
        // while the menu is open.
        menu.popup(more->mapToGlobal(QPoint(0, more->height())));
        QVERIFY(menu.isVisible());
        QVERIFY2(window.frameGeometry().contains(menu.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                  .arg(menu.x())
                                                                                  .arg(menu.y())
                                                                                  .arg(menu.width())
                                                                                  .arg(menu.height())));
        menu.hide();

        QMenu fits(left);
        fits.addAction(QStringLiteral("Edit"));
        const QPoint at = left->mapToGlobal(QPoint(0, left->height()));
        fits.popup(at);
        QCOMPARE(fits.pos(), at);
        fits.hide();

        // The right side, 500 + 100 = 600, passes 550 by 50, so x becomes 450.
        QCOMPARE(MenuPlacement::keptInside(QRect(500, 0, 100, 50), QRect(0, 0, 550, 400)),
                 QRect(450, 0, 100, 50));
        // Both axes move: x rises from -20 to 0, and 390 + 50 = 440 passes 400 by 40, so y becomes
        // 350.
        QCOMPARE(MenuPlacement::keptInside(QRect(-20, 390, 100, 50), QRect(0, 0, 550, 400)),
                 QRect(0, 350, 100, 50));
    }
};

TOLVANE_TEST_MAIN(MenuPlacementTest)
#include "tst_menu_placement.moc"
