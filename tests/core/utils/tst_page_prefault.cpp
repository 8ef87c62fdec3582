#include "core/utils/page_prefault.h"
#include "support/test_main.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// Which of the mapping's pages the process has in memory.
std::vector<bool> residency(void* mapping, std::size_t length) {
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((length + page - 1) / page);
    if (mincore(mapping, length, pages.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char p : pages)
        resident.push_back(p & 1);
    return resident;
}
} // namespace

class PagePrefaultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The range's pages are in memory afterwards, those outside it are not, and what the range
    // held is what it holds. The range is longer than the pieces the kernel is asked to map at a
    // time, and starts and ends inside one.
    void theRangeIsMadePresentAndKeepsItsContent() {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t length = 256 * page;
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        auto* bytes = static_cast<char*>(mapping);
        std::memcpy(bytes + 10 * page + 5, "kept", 4);
        // From inside the eleventh page to inside the two hundredth.
        makePagesPresent(bytes + 10 * page + 100, 190 * page - 200);

        const std::vector<bool> resident = residency(mapping, length);
        QCOMPARE(resident.size(), std::size_t(256));
        for (std::size_t i = 0; i < resident.size(); ++i)
            QVERIFY2(resident[i] == (i >= 10 && i < 200), qPrintable(QString::number(i)));
        QCOMPARE(QByteArray(bytes + 10 * page + 5, 4), QByteArray("kept"));
        QVERIFY(std::all_of(bytes + 11 * page, bytes + 200 * page, [](char c) { return c == 0; }));
        munmap(mapping, length);
    }

    void nothingHappensForAnEmptyOrUnmappedRange() {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        void* mapping = mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        makePagesPresent(mapping, 0);
        QCOMPARE(residency(mapping, 4 * page), std::vector<bool>(4, false));
        munmap(mapping, 4 * page);
        // No longer mapped: the kernel refuses and nothing is read.
        makePagesPresent(mapping, 4 * page);
    }
};

TOLVANE_TEST_MAIN(PagePrefaultTest)
#include "tst_page_prefault.moc"
