#include "core/services/single_instance.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartOnTheSameStoreIsRefusedAndShowsTheFirst() {
        TestHome home;
        auto first = std::make_unique<SingleInstance>(home.documents());
        QVERIFY(first->acquire());
        QVERIFY(QFile::exists(first->lockPath()));
        QSignalSpy shown(first.get(), &SingleInstance::showRequested);

        SingleInstance second(home.documents());
        QVERIFY(!second.acquire());
        QVERIFY(second.askRunningInstanceToShow());
        QTRY_COMPARE(shown.size(), 1);

        // Another store folder is another instance.
        SingleInstance elsewhere(home.path());
        QVERIFY(elsewhere.acquire());

        // Once the first has ended, the next start runs.
        first.reset();
        SingleInstance next(home.documents());
        QVERIFY(next.acquire());
    }

    void lockOfAnEndedProcessIsTakenOver() {
        TestHome home;
        const QString path = QDir(home.documents()).filePath(QStringLiteral("tolvane.lock"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A process id that no process has, the host of this machine.
            f.write("2147483646\nTolvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        SingleInstance instance(home.documents());
        QVERIFY(instance.acquire());
    }
};

TOLVANE_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
