#include "core/platform/ui/backing_store_prefault.h"
#include "support/test_main.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QWidget>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// How many of the pages under the image the process has in memory.
qsizetype residentPages(const QImage& image) {
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image.constBits()) & ~(page - 1);
    const auto end = quintptr(image.constBits()) + quintptr(image.sizeInBytes());
    std::vector<unsigned char> pages((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0)
        return -1;
    return std::count_if(pages.cbegin(), pages.cend(), [](unsigned char p) { return p & 1; });
}

class Filled final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x12, 0x34, 0x56)); }
};
} // namespace

// The first frame of a large window need not make its backing store present page by page on
// the UI thread: a thread has done it while the window was hidden, and the frame is painted as
// without it.
class BackingStorePrefaultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStoreIsInMemoryBeforeTheFirstFrameAndPaintsAsUsual() {
        Filled window;
        window.resize(900, 700);
        BackingStorePrefault prefault(&window);
        QVERIFY(!window.isVisible());
        // The show waits for the thread: before anything is painted, the store is in memory.
        window.show();
        const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(image && !image->isNull());
        QCOMPARE(image->size(), window.size() * window.devicePixelRatio());
        const qsizetype pages = (image->sizeInBytes() + sysconf(_SC_PAGESIZE) - 1) / sysconf(_SC_PAGESIZE);
        QVERIFY(residentPages(*image) >= pages);
        prefault.afterShow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.grab().toImage().pixelColor(450, 350), QColor(0x12, 0x34, 0x56));
    }

    // A window resized before it shows gets a new store; that one is mapped after the show.
    void aStoreMadeAnewAtTheShowIsMappedToo() {
        Filled window;
        window.resize(400, 300);
        BackingStorePrefault prefault(&window);
        window.resize(1000, 760);
        window.show();
        prefault.afterShow();
        QThreadPool::globalInstance()->waitForDone();
        const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(image && !image->isNull());
        QCOMPARE(image->size(), window.size() * window.devicePixelRatio());
        const qsizetype pages = (image->sizeInBytes() + sysconf(_SC_PAGESIZE) - 1) / sysconf(_SC_PAGESIZE);
        QVERIFY(residentPages(*image) >= pages);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.grab().toImage().pixelColor(900, 700), QColor(0x12, 0x34, 0x56));
    }

    // Only a hidden window is prepared; a shown one, or none, is left alone, and the object
    // may go without ever being asked to wait.
    void aShownWindowOrNoneIsLeftAlone() {
        QWidget shown;
        shown.resize(300, 200);
        shown.show();
        BackingStorePrefault forShown(&shown);
        forShown.afterShow();
        BackingStorePrefault forNone(nullptr);
        forNone.afterShow();
        QWidget hidden;
        hidden.resize(300, 200);
        { BackingStorePrefault goesUnasked(&hidden); }
        QVERIFY(!hidden.isVisible());
    }
};

TOLVANE_TEST_MAIN(BackingStorePrefaultTest)
#include "tst_backing_store_prefault.moc"
