/*
 * Exercises WholeFile::write on real files in a temporary folder: a good write replaces the
 * content and sets the permissions, a refused one returns ok false with an error text and leaves
 * the old file alone. The failures are produced by guard objects that limit the file size or close
 * the folder for writing, or by a path whose folder does not exist.
 */
#include "core/utils/whole_file.h"
#include "support/disk_faults.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {
// A file that cannot be opened gives a marker text, so it is not mistaken for an empty one in a
// comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

const QByteArray kOld = QByteArrayLiteral(R"({"value":"ocean"})");
} // namespace

class WholeFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacesTheContentAndAppliesPermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tokens.json"));
        QVERIFY(WholeFile::write(path, kOld));
        const WholeFile::Result result =
            WholeFile::write(path, QByteArray("new"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(result.ok);
        QVERIFY(result.error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    // A write that the disk refuses leaves the good file as it was, says so, and leaves no
    // temporary file behind.
    void aFailingDiskKeepsTheOldFile_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("room");
        QTest::newRow("disk fills part-way") << QStringLiteral("full") << qint64(1024);
        QTest::newRow("disk full before the write") << QStringLiteral("full") << qint64(0);
        QTest::newRow("read-only folder") << QStringLiteral("read-only") << qint64(0);
        QTest::newRow("folder missing") << QStringLiteral("missing") << qint64(0);
    }

    void aFailingDiskKeepsTheOldFile() {
        QFETCH(QString, fault);
        QFETCH(qint64, room);
#ifndef Q_OS_LINUX
        if (fault == QLatin1String("full"))
            QSKIP("The file-size limit exists on Linux only");
#endif
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("palette_id"));
        QVERIFY(WholeFile::write(path, kOld));
        if (fault == QLatin1String("missing"))
            path = dir.filePath(QStringLiteral("gone/palette_id"));
        // 64 KiB is more than the 1,024 bytes of room, so the first row stops part-way.
        const QByteArray big(64 * 1024, 'x');
        WholeFile::Result result;
        {
            // The guards live only for this block, so that the fault covers the one write and not
            // the setup before it or the checks after it.
            std::unique_ptr<FileSizeLimit> full;
            std::unique_ptr<ReadOnlyFolder> readOnly;
            if (fault == QLatin1String("full"))
                full = std::make_unique<FileSizeLimit>(room);
            if (fault == QLatin1String("read-only"))
                readOnly = std::make_unique<ReadOnlyFolder>(dir.path());
            result = WholeFile::write(path, big);
        }
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // The cause in plain words, wherever the disk filled.
        QVERIFY2(!result.error.contains(QStringLiteral("Unknown error")), qPrintable(result.error));
        if (fault == QLatin1String("full"))
            QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        // Named afresh rather than through path, which points into the absent folder in the
        // missing row.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("palette_id"))), kOld);
        // Hidden files are listed too, so a left-over temporary file with a leading dot would also
        // fail the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("palette_id")});
    }
};

TOLVANE_TEST_MAIN(WholeFileTest)
#include "tst_whole_file.moc"
