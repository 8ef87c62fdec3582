#include "shared/widgets/accessible_controls.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// A screen reader asks for a scroll area's children by the count it read a moment before; by then
// a list that got shorter may have hidden the scroll bar. The application crashed when asked for
// a child the area no longer had (seen with a screen reader open while a sync refilled a list).
class AccessibleScrollAreaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AccessibleControls::install(); }

    void childPastTheShownPartsIsNone_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("the hidden scroll bar's") << 1;
        QTest::newRow("far past the end") << 100000;
        QTest::newRow("before the first") << -1;
    }
    void childPastTheShownPartsIsNone() {
        QFETCH(int, index);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* area = new QScrollArea(&host);
        area->setWidgetResizable(true);
        auto* content = new QLabel(QStringLiteral("Packing list"));
        content->setMinimumHeight(2000);
        area->setWidget(content);
        column->addWidget(area);
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(area->verticalScrollBar()->isVisible());

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(area);
        QVERIFY(face);
        QCOMPARE(face->childCount(), 2);
        QAccessibleInterface* viewport = face->child(0);
        QVERIFY(viewport);
        QCOMPARE(viewport->object(), area->viewport());
        QCOMPARE(face->indexOfChild(viewport), 0);
        QVERIFY(face->child(1));

        // The scroll bar goes (as when the list gets shorter), and with it the area's second child.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
        QCOMPARE(face->childCount(), 1);
        QCOMPARE(face->child(index), nullptr);
        QCOMPARE(face->child(0)->object(), area->viewport());
    }
};

TOLVANE_TEST_MAIN(AccessibleScrollAreaTest)
#include "tst_accessible_scroll_area.moc"
