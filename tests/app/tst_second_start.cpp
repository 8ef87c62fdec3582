#include "support/app_process.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <memory>

// Starts of the built application on one store: a later start brings the running one forward
// and ends by itself; a lock left by a killed instance does not keep the next start out.
namespace {
constexpr int kWaitMs = 30'000;

// The process id written in the store folder's lock file, 0 when there is none.
qint64 lockOwner(const TestHome& home) {
    QFile file(QDir(home.documents()).filePath(QStringLiteral("tolvane.lock")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

bool storeExists(const TestHome& home) {
    return QFile::exists(AppProcess::storePath(home));
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(kWaitMs);
}
} // namespace

class SecondStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!QFile::exists(AppProcess::binary()))
            QSKIP("The application binary is not built");
    }

    void secondStartBringsTheRunningOneForwardAndEnds() {
        TestHome home;
        auto first = AppProcess::start(home, QStringLiteral("first.log"));
        QVERIFY(first->waitForStarted(kWaitMs));
        // Started through: it holds the lock and has opened its store.
        QTRY_VERIFY_WITH_TIMEOUT(lockOwner(home) == first->processId() && storeExists(home), kWaitMs);

        auto second = AppProcess::start(home, QStringLiteral("second.log"));
        QVERIFY(second->waitForStarted(kWaitMs));
        // It ends by itself, successfully, only once the running one answered that it came forward.
        QVERIFY(second->waitForFinished(kWaitMs));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(lockOwner(home), first->processId());
        stop(*first);
    }

    void lockOfAKilledInstanceLetsTheNextStartRun() {
        TestHome home;
        auto first = AppProcess::start(home, QStringLiteral("first.log"));
        QVERIFY(first->waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(lockOwner(home) == first->processId(), kWaitMs);
        const qint64 killed = first->processId();
        stop(*first);
        QCOMPARE(lockOwner(home), killed); // left behind

        auto next = AppProcess::start(home, QStringLiteral("next.log"));
        QVERIFY(next->waitForStarted(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(lockOwner(home) == next->processId() && storeExists(home), kWaitMs);
        QCOMPARE(next->state(), QProcess::Running);
        stop(*next);
    }

    // A running instance that does not answer: the later start neither ends silently nor
    // opens the store; it stays to tell the user (its message waits to be closed).
    void unansweredStartTellsAndKeepsOffTheStore() {
        TestHome home;
        // This test process holds the lock, as a running instance would, without listening.
        QLockFile held(QDir(home.documents()).filePath(QStringLiteral("tolvane.lock")));
        QVERIFY(held.tryLock(0));

        auto second = AppProcess::start(home, QStringLiteral("second.log"));
        QVERIFY(second->waitForStarted(kWaitMs));
        // Longer than it waits for an answer.
        QVERIFY(!second->waitForFinished(8'000));
        QCOMPARE(second->state(), QProcess::Running);
        QVERIFY(!storeExists(home));
        QCOMPARE(lockOwner(home), QCoreApplication::applicationPid());
        stop(*second);
    }
};

TOLVANE_TEST_MAIN(SecondStartTest)
#include "tst_second_start.moc"
