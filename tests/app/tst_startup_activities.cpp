#include "app/startup_activities.h"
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

class StartupActivitiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The start heap's pre-fault: fails where the kernel no longer makes the pages present (the
    // start would then fault them in one at a time again, without a word). The range's pages are
    // in memory afterwards, those outside it are not, and what the range held is what it holds.
    // The range is longer than the pieces the kernel is asked for at a time, and starts and ends
    // inside one.
    void theRangeIsMadePresentAndKeepsItsContent() {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t length = 256 * page;
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        auto* bytes = static_cast<char*>(mapping);
        std::memcpy(bytes + 10 * page + 5, "kept", 4);
        // From inside the eleventh page to inside the two hundredth.
        QVERIFY(StartupActivities::makePagesPresent(bytes + 10 * page + 100, 190 * page - 200));

        const std::vector<bool> resident = residency(mapping, length);
        QCOMPARE(resident.size(), std::size_t(256));
        for (std::size_t i = 0; i < resident.size(); ++i)
            QVERIFY2(resident[i] == (i >= 10 && i < 200), qPrintable(QString::number(i)));
        QCOMPARE(QByteArray(bytes + 10 * page + 5, 4), QByteArray("kept"));
        QVERIFY(std::all_of(bytes + 11 * page, bytes + 200 * page, [](char c) { return c == 0; }));
        munmap(mapping, length);
    }
};

TOLVANE_TEST_MAIN(StartupActivitiesTest)
#include "tst_startup_activities.moc"
