#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>

class SnackBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneBarPerWindowReplacedAndHidden() {
        QWidget window;
        window.resize(800, 600);
        auto* child = new QWidget(&window);
        window.show();
        QVERIFY(!SnackBar::current(child));

        SnackBar* first =
            SnackBar::show(child, QStringLiteral("<b>Saved</b>"), QColor(0x2E, 0x7D, 0x32), 60'000);
        QCOMPARE(SnackBar::current(&window), first);
        QCOMPARE(first->text(), QStringLiteral("<b>Saved</b>"));
        QCOMPARE(first->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        // Bottom centre of the window.
        QVERIFY(qAbs(first->geometry().center().x() - window.width() / 2) <= 1);
        QVERIFY(first->geometry().bottom() < window.height());

        SnackBar* second = SnackBar::show(&window, QStringLiteral("Failed"), Qt::red, 60'000);
        QCOMPARE(second, first);
        QCOMPARE(second->text(), QStringLiteral("Failed"));
        QCOMPARE(second->color(), QColor(Qt::red));

        SnackBar::hideCurrent(child);
        QVERIFY(!SnackBar::current(&window));
    }

    // The action runs once, from its button, while its message shows; the next message comes
    // without it. The text and the button both fit in the bar.
    void anActionRunsOnceAndGoesWithItsMessage() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        int runs = 0;
        SnackBar* bar = SnackBar::showWithAction(&window, QStringLiteral("Template applied"),
                                                 QStringLiteral("Undo"), [&runs] { ++runs; });
        QPushButton* undo = bar->actionButton();
        QVERIFY(undo && undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        // The button lies over the bar, in the window.
        QVERIFY(bar->geometry().contains(undo->geometry()));
        QLabel* label = bar->findChild<QLabel*>();
        QVERIFY(!QRect(label->mapTo(&window, QPoint()), label->size()).intersects(undo->geometry()));
        undo->click();
        QCOMPARE(runs, 1);
        QVERIFY(!SnackBar::current(&window));

        bar = SnackBar::showWithAction(&window, QStringLiteral("Template applied"), QStringLiteral("Undo"),
                                       [&runs] { ++runs; });
        SnackBar::show(&window, QStringLiteral("Page saved"));
        QVERIFY(!bar->actionButton());
        QCOMPARE(runs, 1);
    }

    // A control under the message stays usable while the message shows: a click on the message
    // reaches the "+" under it, with and without an action beside the text; the action takes its
    // own clicks.
    void clicksPassThroughTheMessage_data() {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("message") << false;
        QTest::newRow("message with an action") << true;
    }
    void clicksPassThroughTheMessage() {
        QFETCH(bool, withAction);
        QWidget window;
        window.resize(600, 500);
        auto* add = new QPushButton(QStringLiteral("+"), &window);
        add->setGeometry(270, 430, 60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int adds = 0;
        int undos = 0;
        connect(add, &QPushButton::clicked, &window, [&adds] { ++adds; });
        SnackBar* bar = withAction ? SnackBar::showWithAction(&window, QStringLiteral("Event saved"),
                                                              QStringLiteral("Undo"), [&undos] { ++undos; })
                                   : SnackBar::show(&window, QStringLiteral("Event saved"));
        QVERIFY(bar->geometry().intersects(add->geometry()));
        const QPoint onBoth = (bar->geometry() & add->geometry()).center();
        QVERIFY(!withAction || !bar->actionButton()->geometry().contains(onBoth));
        QCOMPARE(window.childAt(onBoth), add);
        // Through the window, as the system delivers a click: the toolkit finds the widget under it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onBoth);
        QCOMPARE(adds, 1);
        QVERIFY(SnackBar::current(&window));
        if (withAction) {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              bar->actionButton()->geometry().center());
            QCOMPARE(undos, 1);
            QCOMPARE(adds, 1);
        }
    }

    void goesAwayAfterItsDuration() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        SnackBar::show(&window, QStringLiteral("Bye"), Qt::darkGray, 30);
        QVERIFY(SnackBar::current(&window));
        QTRY_VERIFY(!SnackBar::current(&window));
    }
};

TOLVANE_TEST_MAIN(SnackBarTest)
#include "tst_snack_bar.moc"
