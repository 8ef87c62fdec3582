/*
 * Checks when the application is told to save its pending work. One table maps lifecycle states to
 * flushes and another maps Qt's application states to lifecycle states, so together they settle
 * which system events cause a flush. The last test covers the child widget and the flush on
 * quitting.
 */
#include "app/app_lifecycle_observer.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(LifecycleState)

class AppLifecycleObserverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flushOnlyWhenPausedOrDetached_data() {
        QTest::addColumn<LifecycleState>("state");
        QTest::addColumn<int>("flushes");
        QTest::newRow("resumed") << LifecycleState::Resumed << 0;
        QTest::newRow("inactive") << LifecycleState::Inactive << 0;
        QTest::newRow("hidden") << LifecycleState::Hidden << 0;
        QTest::newRow("paused") << LifecycleState::Paused << 1;
        QTest::newRow("detached") << LifecycleState::Detached << 1;
    }

    void flushOnlyWhenPausedOrDetached() {
        QFETCH(LifecycleState, state);
        QFETCH(int, flushes);
        int calls = 0;
        // The observer becomes the widget's parent, so the widget is deleted with it.
        AppLifecycleObserver observer(new QWidget, [&calls] { ++calls; });
        observer.lifecycleChanged(state);
        QCOMPARE(calls, flushes);
    }

    void qtStates_data() {
        QTest::addColumn<Qt::ApplicationState>("qt");
        QTest::addColumn<LifecycleState>("state");
        QTest::newRow("active") << Qt::ApplicationActive << LifecycleState::Resumed;
        QTest::newRow("inactive") << Qt::ApplicationInactive << LifecycleState::Inactive;
        // Hidden windows count as Paused, not as Hidden, and therefore flush.
        QTest::newRow("all windows hidden") << Qt::ApplicationHidden << LifecycleState::Paused;
        QTest::newRow("suspended") << Qt::ApplicationSuspended << LifecycleState::Paused;
    }

    void qtStates() {
        QFETCH(Qt::ApplicationState, qt);
        QFETCH(LifecycleState, state);
        QCOMPARE(lifecycleStateFor(qt), state);
    }

    void showsItsChildAndFlushesOnQuit() {
        int calls = 0;
        auto* child = new QWidget;
        AppLifecycleObserver observer(child, [&calls] { ++calls; });
        QCOMPARE(observer.child(), child);
        QCOMPARE(child->parentWidget(), &observer);
        // Code outside QCoreApplication cannot emit this signal directly, so it is invoked by
        // name. The slots run, but the application does not quit.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
        QCOMPARE(calls, 1);
    }
};

TOLVANE_TEST_MAIN(AppLifecycleObserverTest)
#include "tst_app_lifecycle_observer.moc"
