#include "core/services/single_instance.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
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
                _acquired = _instance->acquire();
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
        QVERIFY(!second.acquire());
        // True only once the running instance has answered that it came forward.
        QVERIFY(second.askRunningInstanceToShow());
        QCOMPARE(first.shown(), 1);

        // Another store folder is another instance.
        SingleInstance elsewhere(home.path());
        QVERIFY(elsewhere.acquire());

        // Once the first has ended, the next start runs.
        first.stop();
        SingleInstance next(home.documents());
        QVERIFY(next.acquire());
    }

    // A running instance that never answers (its loop is busy) leaves the later start with
    // false after a bounded wait, not blocked for ever.
    void unansweredRequestEndsInTime() {
        TestHome home;
        SingleInstance first(home.documents());
        QVERIFY(first.acquire());
        SingleInstance second(home.documents());
        QVERIFY(!second.acquire());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!second.askRunningInstanceToShow());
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
        QVERIFY(first->acquire());

        struct stat status {};
        QCOMPARE(::lstat(path.constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(S_IRWXU));

        int shown = 0;
        connect(first.get(), &SingleInstance::showRequested, this, [&shown] { ++shown; });
        std::atomic<bool> answered{false};
        std::thread later([&] {
            SingleInstance second(home.documents());
            answered = !second.acquire() && second.askRunningInstanceToShow();
        });
        QTRY_VERIFY(answered || shown == 1);
        later.join();
        QVERIFY(answered);
        QCOMPARE(shown, 1);

        first.reset();
        QVERIFY(!QFile::exists(QFile::decodeName(path)));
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
