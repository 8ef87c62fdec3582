#include "app/app_startup.h"
#include "support/test_main.h"

class AppStartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowIsFramelessResizableAndNeverSmallerThan800By600() {
        AppStartup startup;
        TestSupport::run(startup.setUpWindow());
        QWidget* window = startup.window();
        QVERIFY(window);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        window->resize(500, 400);
        QCOMPARE(window->size(), QSize(800, 600));
    }
};

TOLVANE_TEST_MAIN(AppStartupTest)
#include "tst_app_startup.moc"
