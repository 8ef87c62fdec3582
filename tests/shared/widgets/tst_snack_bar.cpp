#include "shared/widgets/snack_bar.h"
#include "support/test_main.h"

#include <QLabel>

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
