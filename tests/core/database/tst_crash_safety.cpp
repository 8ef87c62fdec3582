#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "support/sanitizers.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

// A child process writes rows through the store and prints the id of every row the store has
// acknowledged; it is killed at random moments, during the opening as well as while writing.
// Whatever the moment, the file must stay whole and hold every acknowledged row.

namespace {
constexpr int kTrials = TestSupport::heavyTrialCount(100, 20);
const char* const kChildFlag = "--crash-child";

NotesCompanion note(const QString& id) {
    return TestSupport::plainNote(id, QString(200, QLatin1Char('x')));
}

void acknowledge(const QString& id) {
    std::fputs(qPrintable(id + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Single inserts, with every fifth step a batch of three, until killed.
QCoro::Task<> writeForever(AppDatabase& db, QString trial) {
    for (int i = 0;; ++i) {
        const QString id = trial + QLatin1Char('_') + QString::number(i);
        if (i % 5 == 4) {
            const QStringList ids{id + QStringLiteral("a"), id + QStringLiteral("b"),
                                  id + QStringLiteral("c")};
            // Named, not a temporary inside the co_await: GCC 12 destroys those twice.
            const std::function<void(Batch&)> build = [ids](Batch& b) {
                for (const QString& one : ids)
                    b.insert(note(one));
            };
            co_await db.batch(build);
            for (const QString& one : ids)
                acknowledge(one);
        } else {
            co_await db.insertRow(note(id));
            acknowledge(id);
        }
    }
}

int runChild(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    AppDatabase db(DatabaseConnection::atPath(args.at(2)));
    QCoro::waitFor(writeForever(db, args.at(3)));
    return 0;
}
} // namespace

class CrashSafetyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesAWholeFileWithEveryAcknowledgedRow() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("crash.db"));
        QRandomGenerator random(20261214);
        QSet<QString> acknowledged;
        int killedBeforeFirstRow = 0;

        for (int trial = 0; trial < kTrials; ++trial) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kChildFlag), path, QStringLiteral("t%1").arg(trial)});
            QVERIFY(child.waitForStarted());
            // Kill after a random number of acknowledgements; every tenth trial or so at once,
            // while the child starts and opens the file.
            const int target = random.bounded(10) == 0 ? 0 : int(random.bounded(1, 400));
            int seen = 0;
            QByteArray pending;
            while (seen < target && child.state() == QProcess::Running) {
                if (!child.waitForReadyRead(10'000))
                    break;
                pending += child.readAllStandardOutput();
                seen = int(pending.count('\n'));
            }
            child.kill();
            QVERIFY(child.waitForFinished());
            pending += child.readAllStandardOutput();
            const QList<QByteArray> lines = pending.split('\n');
            // The last piece may be a line cut by the kill; only whole lines were acknowledged.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i)
                acknowledged.insert(QString::fromUtf8(lines.at(i)));
            if (lines.size() <= 1)
                ++killedBeforeFirstRow;

            SqliteConnection raw(path);
            const QList<SqlRow> check = raw.queryOnce(QStringLiteral("PRAGMA integrity_check"));
            QCOMPARE(check.value(0).at(0).toText(), QStringLiteral("ok"));
            QSet<QString> stored;
            for (const SqlRow& r : raw.queryOnce(QStringLiteral("SELECT id FROM notes")))
                stored.insert(r.at(0).toText());
            const QSet<QString> missing = acknowledged - stored;
            QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("trial %1 lost %2")
                                                       .arg(trial)
                                                       .arg(QStringList(missing.values()).join(u' '))));
        }
        qInfo("%d trials, %lld acknowledged rows all present, %d kills before the first row", kTrials,
              qint64(acknowledged.size()), killedBeforeFirstRow);
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 4 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    TestSupport::prepareProcess();
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_safety.moc"
