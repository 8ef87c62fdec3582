#include "app/startup_activities.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/session/auth_state.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "shared/widgets/emoji_plate.h"
#include "support/api_fixture.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// Which of the pages under [begin, begin + length) the process has in memory.
std::vector<bool> residency(const void* begin, std::size_t length) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = std::uintptr_t(begin) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(begin) + length;
    std::vector<unsigned char> pages((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0)
        return {};
    std::vector<bool> resident;
    for (unsigned char p : pages)
        resident.push_back(p & 1);
    return resident;
}

class Filled final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x12, 0x34, 0x56)); }
};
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

    // The first frame's memory: fails where the window's store is no longer prepared while the
    // window is hidden (the first frame would then fault its pages in on the UI thread again,
    // without a word). At the show, before anything is painted, every page under the store's
    // image is in memory, and the frame paints as it would have anyway.
    void theFirstFrameFindsItsMemoryPresent() {
        QTemporaryDir dir;
        StartupActivities activities(dir.filePath(QStringLiteral("store.db")));
        Filled window;
        window.resize(900, 700);
        QVERIFY(activities.prepareFirstFrame(&window));
        window.show();
        const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        QVERIFY(image && !image->isNull());
        QCOMPARE(image->size(), window.size() * window.devicePixelRatio());
        const std::vector<bool> resident = residency(image->constBits(), std::size_t(image->sizeInBytes()));
        QVERIFY(!resident.empty());
        QVERIFY(std::all_of(resident.cbegin(), resident.cend(), [](bool r) { return r; }));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.grab().toImage().pixelColor(450, 350), QColor(0x12, 0x34, 0x56));

        // A shown window is left alone, and a window that goes unshown waits for its thread.
        QVERIFY(!activities.prepareFirstFrame(&window));
        auto unshown = std::make_unique<Filled>();
        unshown->resize(600, 400);
        QVERIFY(activities.prepareFirstFrame(unshown.get()));
        unshown.reset();
    }

    // The first workspace opening made ready: fails where the start no longer does the opening's
    // one-time work ahead (the click would pay for it again, without a word). Nothing is done
    // before the workspace list has delivered; then the steps run on their own and leave
    // nothing behind but what they drew.
    void theFirstOpeningIsMadeReadyOnceTheListIsThere() {
        TestStore store;
        ApiFixture api;
        StateHolder<AuthState> auth;
        Registry registry;
        auto* db = new AppDatabase(DatabaseConnection::atPath(store.filePath() + QStringLiteral(".view")));
        registry.override(databaseProvider, db);
        auto* sync = new FakeSyncService;
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override(workspaceMembersProvider, new MembersNotifier(db, api.api.get(), sync, &auth));
        auto* list = new WorkspaceNotifier(db, sync);
        registry.override(workspaceListProvider, list);
        QWidget root;
        // A size no other window of this program has, so that no picture drawn before is found.
        QFont font = root.font();
        font.setPointSizeF(12.75);
        root.setFont(font);
        root.show();
        const int before = emojiPicturesDrawn();
        StartupActivities::prepareFirstOpen(registry, &root);
        QVERIFY(!root.findChild<QWidget*>(QStringLiteral("firstOpenSteps")));
        // The first load finds the store empty and makes the default workspace.
        TestSupport::run(list->loadWorkspaces());
        QVERIFY(!list->state().isEmpty());
        QTRY_VERIFY(root.findChild<QWidget*>(QStringLiteral("firstOpenSteps")));
        QTRY_VERIFY(!root.findChild<QWidget*>(QStringLiteral("firstOpenSteps")));
        // Each chip's emoji at two fonts, the members button's and the header's.
        QVERIFY(emojiPicturesDrawn() >= before + 2 * workspaceTabCount + 2);
        db->finishPendingWork();
    }
};

TOLVANE_TEST_MAIN(StartupActivitiesTest)
#include "tst_startup_activities.moc"
