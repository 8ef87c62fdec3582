#include "core/services/single_instance.h"
#include "support/disk_faults.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {
// The running instance on a thread of its own, so it answers a later start while this thread
// waits for the answer, as two processes would.
class RunningInstance {
public:
    explicit RunningInstance(const QString& folder) {
        _thread.start();
        _context.moveToThread(&_thread);
        QMetaObject::invokeMethod(
            &_context,
            [this, folder] {
                _instance = std::make_unique<SingleInstance>(folder);
                _acquired = _instance->start() == SingleInstance::Start::Running;
                QObject::connect(_instance.get(), &SingleInstance::showRequested, _instance.get(),
                                 [this] { ++_shown; });
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningInstance() { stop(); }

    bool acquired() const { return _acquired; }
    int shown() const { return _shown; }
    QString lockPath() const { return _instance ? _instance->lockPath() : QString(); }

    void stop() {
        if (!_thread.isRunning())
            return;
        QMetaObject::invokeMethod(
            &_context, [this] { _instance.reset(); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    // Its window is gone; it ends `ms` later, by itself.
    void closeAndEndAfter(int ms) {
        QMetaObject::invokeMethod(
            &_context,
            [this, ms] {
                _instance->markClosing();
                QTimer::singleShot(ms, &_context, [this] { _instance.reset(); });
            },
            Qt::BlockingQueuedConnection);
    }
    bool ended() {
        bool gone = false;
        QMetaObject::invokeMethod(
            &_context, [this, &gone] { gone = !_instance; }, Qt::BlockingQueuedConnection);
        return gone;
    }

private:
    QThread _thread;
    QObject _context;
    std::unique_ptr<SingleInstance> _instance;
    bool _acquired = false;
    std::atomic<int> _shown{0};
};
} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartOnTheSameStoreIsRefusedAndShowsTheFirst() {
        TestHome home;
        RunningInstance first(home.documents());
        QVERIFY(first.acquired());
        QVERIFY(QFile::exists(first.lockPath()));

        SingleInstance second(home.documents());
        // Shown only once the running instance has answered that it came forward.
        QCOMPARE(second.start(), SingleInstance::Start::Shown);
        QCOMPARE(first.shown(), 1);

        // Another store folder is another instance.
        SingleInstance elsewhere(home.path());
        QCOMPARE(elsewhere.start(), SingleInstance::Start::Running);

        // Once the first has ended, the next start runs.
        first.stop();
        SingleInstance next(home.documents());
        QCOMPARE(next.start(), SingleInstance::Start::Running);
    }

    // The running instance is closing (its window is gone, it finishes its work): a later start
    // brings no window forward and is not told that it did not respond; it waits for the end and
    // runs. One that does not end within the wait is told so as it is.
    void aClosingInstanceIsWaitedForAndReplaced() {
        TestHome home;
        RunningInstance first(home.documents());
        QVERIFY(first.acquired());
        first.closeAndEndAfter(300);
        SingleInstance second(home.documents());
        QCOMPARE(second.start(), SingleInstance::Start::Running);
        QVERIFY(first.ended());
        QCOMPARE(first.shown(), 0);
    }
    void aClosingInstanceThatDoesNotEndIsToldAsSuch() {
        TestHome home;
        RunningInstance first(home.documents());
        QVERIFY(first.acquired());
        first.closeAndEndAfter(3'600'000);
        SingleInstance second(home.documents(), nullptr, 200);
        QCOMPARE(second.start(), SingleInstance::Start::StillClosing);
        QCOMPARE(first.shown(), 0);
        QVERIFY(!first.ended());
    }

    // A lock file that cannot be made is not another instance: the start says why.
    void aFolderThatCannotBeWrittenNamesItsCause_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("disk full") << true;
        QTest::newRow("read-only") << false;
    }
    void aFolderThatCannotBeWrittenNamesItsCause() {
        QFETCH(bool, full);
#ifndef Q_OS_LINUX
        QSKIP("The disk faults exist on Linux only");
#endif
        TestHome home;
        SingleInstance instance(home.documents());
        SingleInstance::Start start = SingleInstance::Start::Running;
        {
            const UnwritableFolder fault(home.documents(), full);
            start = instance.start();
        }
        QCOMPARE(start, SingleInstance::Start::Unwritable);
        QCOMPARE(instance.writeFailure().diskFull, full);
        QVERIFY(!instance.writeFailure().error.isEmpty());
        // With room again, the start runs.
        QCOMPARE(instance.start(), SingleInstance::Start::Running);
    }

    // A running instance that never answers (its loop is busy) leaves the later start with
    // false after a bounded wait, not blocked for ever.
    void unansweredRequestEndsInTime() {
        TestHome home;
        SingleInstance first(home.documents());
        QCOMPARE(first.start(), SingleInstance::Start::Running);
        SingleInstance second(home.documents());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(second.start(), SingleInstance::Start::NoAnswer);
        QVERIFY(clock.elapsed() < 10'000);
    }

    // The socket replaces one a crashed instance left, only its user may reach it, a later start
    // is answered over it, and it goes with the instance.
    void socketIsTheUsersAloneAndGoesWithTheInstance() {
        TestHome home;
        auto first = std::make_unique<SingleInstance>(home.documents());
        const QByteArray path = QFile::encodeName(first->socketPath());
        {
            QFile stale(first->socketPath());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        QCOMPARE(first->start(), SingleInstance::Start::Running);

        struct stat status {};
        QCOMPARE(::lstat(path.constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(S_IRWXU));

        int shown = 0;
        connect(first.get(), &SingleInstance::showRequested, this, [&shown] { ++shown; });
        std::atomic<bool> answered{false};
        std::thread later([&] {
            SingleInstance second(home.documents());
            answered = second.start() == SingleInstance::Start::Shown;
        });
        QTRY_VERIFY(answered || shown == 1);
        later.join();
        QVERIFY(answered);
        QCOMPARE(shown, 1);

        first.reset();
        QVERIFY(!QFile::exists(QFile::decodeName(path)));
        SingleInstance next(home.documents());
        QCOMPARE(next.start(), SingleInstance::Start::Running);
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
        QCOMPARE(instance.start(), SingleInstance::Start::Running);
    }
};

TOLVANE_TEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
