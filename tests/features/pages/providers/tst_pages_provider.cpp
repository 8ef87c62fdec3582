/*
 * Drives the pages holder against a temporary store, a fake sync service and a member filter, and
 * checks the stored row, the list held in state, or both. Each test builds its own Fixture, so
 * rows and state do not carry over. The activity log is shared by the whole run, so log checks
 * compare with a count taken at the start of the test. TestSupport::run finishes a task, while
 * effects that may come later, such as a sync request or a reload, are awaited with QTRY_COMPARE
 * or settle().
 */
#include "core/managers/user_activity_logger.h"
#include "features/pages/providers/pages_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and not deleted, so the pointer handed to the holders stays valid until
    // the process ends.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");

// The defaults describe a private page of u1 that has no server id; passing a serverId makes it a
// synced one. Cover and emoji are filled in so that a test can see whether a change keeps them.
PagesCompanion storedPage(const QString& id, std::optional<QString> serverId = {}, bool isPublic = false,
                          std::optional<QString> token = {}, std::optional<QString> templateId = {},
                          const QString& workspaceId = ws,
                          std::optional<QString> userId = QStringLiteral("u1")) {
    PagesCompanion row;
    row.id = id;
    row.userId = userId;
    row.serverId = serverId;
    row.workspaceId = workspaceId;
    row.title = QStringLiteral("Stored ") + id;
    row.htmlContent = QStringLiteral("<p>") + id + QStringLiteral("</p>");
    row.isPublic = isPublic;
    row.publicToken = token;
    row.communityVisible = false;
    row.coverImage = std::optional<QString>(QStringLiteral("cover.png"));
    row.emoji = std::optional<QString>(QStringLiteral("📚"));
    row.templateId = templateId;
    row.needsPush = false;
    row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
    return row;
}

QStringList pageActions() {
    QStringList out;
    // The buffer also holds entries from earlier tests, so the list is useful only together with
    // its size from before the step, as in mid(before).
    for (const ActivityLogEntry& entry : testLog().buffer()) {
        if (entry.feature == QLatin1String("pages"))
            out << entry.action;
    }
    return out;
}

struct Fixture {
    Fixture() {
        // The holder is given pointers to the members below, and the lambda plays a signed-in user
        // u1.
        notifier = std::make_unique<PagesNotifier>(
            &store.db(), &sync, &filter, [] { return std::optional<QString>(QStringLiteral("u1")); },
            &testLog());
    }
    Page row(const QString& id) { return *TestSupport::run(store->getById<Page>(id)); }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    // With no value the filter lets the pages of all members through.
    SelectedUserIdHolder filter{std::nullopt};
    // Declared last so that it is destroyed first: the holder points at the store, the sync fake
    // and the filter, which must outlive it.
    std::unique_ptr<PagesNotifier> notifier;
};
} // namespace

class PagesProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the log has its in-memory store before any
    // holder writes to it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void loadsOneWorkspaceAtATime() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"))));
        TestSupport::run(f.store->insertRow(
            storedPage(QStringLiteral("pag_2"), {}, false, {}, {}, QStringLiteral("ws_2"))));
        TestSupport::run(f.notifier->loadPages(ws));
        QCOMPARE(f.notifier->pagesFor(ws).size(), 1);
        // A workspace gets a key in the state only once it has been loaded, so a missing key means
        // "not asked for" rather than "empty".
        QVERIFY(!f.notifier->state().contains(QStringLiteral("ws_2")));
        // A load asked for while one runs is run after it, whatever its workspace.
        auto running = f.notifier->loadPages(ws);
        // This call comes back without loading, because the first load is still under way. It
        // leaves ws_2 to that load, so finishing the first task brings in both workspaces.
        TestSupport::run(f.notifier->loadPages(QStringLiteral("ws_2")));
        QVERIFY(!f.notifier->state().contains(QStringLiteral("ws_2")));
        TestSupport::run(std::move(running));
        QCOMPARE(f.notifier->pagesFor(QStringLiteral("ws_2")).size(), 1);
        QVERIFY(!f.notifier->isLoading());
    }

    void memberFilterReloadsTheCurrentWorkspace() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"))));
        TestSupport::run(f.store->insertRow(
            storedPage(QStringLiteral("pag_2"), {}, false, {}, {}, ws, QStringLiteral("u2"))));
        // Nothing loaded yet: a filter change loads nothing.
        f.filter.set(QStringLiteral("u2"));
        // Waits for pending work before the check that nothing happened. Without the wait the test
        // would pass even if a reload were still on its way.
        TestSupport::settle(f.store.db());
        QVERIFY(f.notifier->state().isEmpty());
        TestSupport::run(f.notifier->loadPages(ws));
        QCOMPARE(f.notifier->pagesFor(ws).size(), 1);
        QCOMPARE(f.notifier->pagesFor(ws).first().id, QStringLiteral("pag_2"));
        f.filter.set(std::nullopt);
        // Setting the filter starts the reload but gives the test no task to wait for, so the list
        // is polled until both members' pages are in it.
        QTRY_COMPARE(f.notifier->pagesFor(ws).size(), 2);
    }

    void addStoresANewPageWithoutServerFields() {
        Fixture f;
        const QString first =
            TestSupport::run(f.notifier->addPage(ws, QStringLiteral("Home"), QStringLiteral("<p>x</p>"), true,
                                                 false, QStringLiteral("dashboard")));
        const QString second = TestSupport::run(f.notifier->addPage(
            ws, QStringLiteral("Other"), QStringLiteral("<p></p>"), false, true, std::nullopt));
        QVERIFY(first.startsWith(QStringLiteral("pag_")));
        // Two pages made within the same millisecond still get two ids.
        QVERIFY(first != second);
        const Page row = f.row(first);
        QCOMPARE(row.userId, QStringLiteral("u1"));
        QVERIFY(row.isPublic);
        // The page is public from the start but has no token yet, since a token comes from the
        // server.
        QVERIFY(!(row.publicToken));
        QVERIFY(!(row.coverImage));
        QVERIFY(!(row.emoji));
        // Creating a page does not count as an update; the update test below expects this field to
        // be set after a change.
        QVERIFY(!row.updatedAt.has_value());
        QCOMPARE(row.templateId, QStringLiteral("dashboard"));
        QVERIFY(row.needsPush);
        QCOMPARE(f.notifier->pagesFor(ws).size(), 2);
        // Each added page asks for one sync, and the request may come after addPage has finished,
        // hence the polling.
        QTRY_COMPARE(f.sync.syncCalls, 2);
    }

    void updateKeepsWhatIsNotGiven() {
        Fixture f;
        TestSupport::run(
            f.store->insertRow(storedPage(QStringLiteral("pag_1"), QStringLiteral("s1"), true,
                                          QStringLiteral("tok"), QStringLiteral("meeting_notes"))));
        // The public flag is passed outright, while an empty field in PageChanges means "leave as
        // it is". Only the title has a value here, so the rest of the row must come through
        // unchanged.
        TestSupport::run(f.notifier->updatePage(
            QStringLiteral("pag_1"), ws, true,
            PageChanges{QStringLiteral("New"), std::nullopt, std::nullopt, std::nullopt}));
        Page row = f.row(QStringLiteral("pag_1"));
        QCOMPARE(row.title, QStringLiteral("New"));
        QCOMPARE(row.htmlContent, QStringLiteral("<p>pag_1</p>"));
        QCOMPARE(row.publicToken, QStringLiteral("tok"));
        QCOMPARE(row.communityVisible, false);
        // The template id is never cleared by an update.
        QCOMPARE(row.templateId, QStringLiteral("meeting_notes"));
        QCOMPARE(row.coverImage, QStringLiteral("cover.png"));
        QCOMPARE(row.emoji, QStringLiteral("📚"));
        QCOMPARE(row.serverId, QStringLiteral("s1"));
        QVERIFY(row.needsPush);
        QVERIFY(row.updatedAt.has_value());
        // The same second that storedPage() wrote, so an update must not move the creation time.
        QCOMPARE(row.createdAt.toStoredSeconds(), 1600000000);
    }

    void publicTokenIsKeptOnlyWhilePublic() {
        Fixture f;
        TestSupport::run(f.store->insertRow(
            storedPage(QStringLiteral("pag_1"), QStringLiteral("s1"), true, QStringLiteral("tok"))));
        // Turning the page private drops "tok", and turning it public again does not bring it
        // back, so an old link is not revived. No load comes first: the holder finds the row in
        // the store.
        TestSupport::run(f.notifier->togglePublic(ws, QStringLiteral("pag_1")));
        QVERIFY(!f.row(QStringLiteral("pag_1")).isPublic);
        QVERIFY(!(f.row(QStringLiteral("pag_1")).publicToken));
        TestSupport::run(f.notifier->togglePublic(ws, QStringLiteral("pag_1")));
        QVERIFY(f.row(QStringLiteral("pag_1")).isPublic);
        // The server assigns a new token at the next sync.
        QVERIFY(!(f.row(QStringLiteral("pag_1")).publicToken));
    }

    void pagesNeverSyncedCanStillBeChanged() {
        // Offline or signed out, the change is kept locally and pushed later as a creation.
        Fixture f;
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"))));
        TestSupport::run(f.notifier->togglePublic(ws, QStringLiteral("pag_1")));
        QVERIFY(f.row(QStringLiteral("pag_1")).isPublic);
        QVERIFY(f.row(QStringLiteral("pag_1")).needsPush);
        // loadPages was not called in this test, so the change itself has to bring the held list
        // up to date.
        QVERIFY(f.notifier->pagesFor(ws).first().isPublic);
    }

    void togglePublicLogsUpdateThenToggle() {
        Fixture f;
        const qsizetype before = pageActions().size();
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"), QStringLiteral("s1"))));
        TestSupport::run(f.notifier->togglePublic(ws, QStringLiteral("pag_1")));
        // The toggle goes through the ordinary update, which logs its own entry first. Waiting for
        // before + 2 makes sure both are in the buffer before their order is compared.
        QTRY_COMPARE(pageActions().size(), before + 2);
        QCOMPARE(pageActions().mid(before),
                 (QStringList{QStringLiteral("update"), QStringLiteral("toggle_public")}));
    }

    void unknownIdsDoNothing() {
        Fixture f;
        const qsizetype before = pageActions().size();
        TestSupport::run(f.notifier->togglePublic(ws, QStringLiteral("pag_missing")));
        TestSupport::run(f.notifier->deletePage(ws, QStringLiteral("pag_missing")));
        TestSupport::run(f.notifier->updatePage(QStringLiteral("pag_missing"), ws, true));
        // Lets late work finish first, so that the unchanged log and the sync count of 0 mean that
        // nothing was started.
        TestSupport::settle(f.store.db());
        QCOMPARE(pageActions().size(), before);
        QCOMPARE(f.sync.syncCalls, 0);
    }

    void deleteAsksTheServerOnlyForSyncedPages() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"), QStringLiteral("s1"))));
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_2"))));
        TestSupport::run(f.notifier->loadPages(ws));
        TestSupport::run(f.notifier->deletePage(ws, QStringLiteral("pag_1")));
        TestSupport::run(f.notifier->deletePage(ws, QStringLiteral("pag_2")));
        // The server is asked by type and server id, "Page/s1". The second page has no server id,
        // so there is nothing to ask for and just its local row goes.
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("Page/s1")});
        // Asks the store directly instead of using Fixture::row(), which may be used only for rows
        // that exist.
        QVERIFY(!TestSupport::run(f.store->getById<Page>(QStringLiteral("pag_1"))));
        QVERIFY(!TestSupport::run(f.store->getById<Page>(QStringLiteral("pag_2"))));
        QVERIFY(f.notifier->pagesFor(ws).isEmpty());
    }

    void findsStoredPagesOfTheWorkspaceOnly() {
        Fixture f;
        TestSupport::run(f.store->insertRow(storedPage(QStringLiteral("pag_1"))));
        QVERIFY(TestSupport::run(f.notifier->findPage(ws, QStringLiteral("pag_1"))));
        // The id is stored, but under ws_1, so a lookup through another workspace must come back
        // empty.
        QVERIFY(!TestSupport::run(f.notifier->findPage(QStringLiteral("ws_other"), QStringLiteral("pag_1"))));
    }
};

TOLVANE_TEST_MAIN(PagesProviderTest)
#include "tst_pages_provider.moc"
