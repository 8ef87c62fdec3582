/*
 * Checks that readStoreBeginningAhead brings a file's first megabyte into the system's page cache,
 * leaves its second half out, and creates nothing where no file exists. One helper writes a file
 * and asks the kernel to drop its pages; the other counts the pages still resident, before and
 * after the call. No database is opened: plain bytes under a store's file name are enough.
 */
#include "core/database/database_connection.h"
#include "support/test_main.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// How many of the file's pages in [from, to) the system has in its cache.
int cachedPages(const QString& path, qint64 from, qint64 to) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const qint64 length = QFileInfo(path).size();
    // Mapping reads no page in, so counting does not disturb what is counted, and the mapping
    // outlives the descriptor closed next.
    void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(size_t((length + page - 1) / page));
    const int ok = mincore(map, size_t(length), pages.data());
    munmap(map, size_t(length));
    if (ok != 0)
        return -1;
    int count = 0;
    // Only the lowest bit of each mincore byte is defined; it says whether that page is resident.
    for (qint64 i = from / page; i < to / page; ++i)
        count += pages[size_t(i)] & 1;
    return count;
}

// Writes the file through and has the system drop it from its cache.
bool writeUncached(const QString& path, qint64 length) {
    // Dirty pages cannot be dropped, so the data must reach the disk before the kernel is asked to
    // forget it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(length, 'x')) != length || !file.flush())
        return false;
    ::fdatasync(file.handle());
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
    return true;
}
} // namespace

class StoreReadAheadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The store's first megabyte comes into the cache without being read; the rest stays out.
    void theBeginningOfTheFileIsReadAhead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tolvane_db.db"));
        constexpr qint64 kMb = 1 << 20;
        QVERIFY(writeUncached(path, 4 * kMb));
        if (cachedPages(path, 0, 4 * kMb) > 0)
            QSKIP("this file system keeps the file cached after it is dropped");
        readStoreBeginningAhead(path);
        // With 4096-byte pages this is 256.
        const int wanted = int(kMb / sysconf(_SC_PAGESIZE));
        // The pages may still be arriving after the call returns, so they are polled for.
        QDeadlineTimer deadline(5000);
        while (cachedPages(path, 0, kMb) < wanted && !deadline.hasExpired())
            QThread::msleep(5);
        QCOMPARE(cachedPages(path, 0, kMb), wanted);
        QCOMPARE(cachedPages(path, 2 * kMb, 4 * kMb), 0);
    }

    void aMissingFileIsLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tolvane_db.db"));
        readStoreBeginningAhead(path);
        QVERIFY(!QFile::exists(path));
    }
};

TOLVANE_TEST_MAIN(StoreReadAheadTest)
#include "tst_store_read_ahead.moc"
