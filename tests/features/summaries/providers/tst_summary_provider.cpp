/*
 * Tests SummariesNotifier against a real test database, with a fake sync service, a settable
 * member filter and the fixed user "u1". Rows get in either through the notifier or by seeding
 * straight into the store, which the notifier sees only when it loads. The checks then compare
 * three places: the stored row, the notifier's state per workspace, and the deletes recorded by
 * the sync service. One activity log is shared by all the tests and must be initialised before the
 * first of them.
 */
#include "core/managers/user_activity_logger.h"
#include "features/summaries/providers/summary_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and kept until the process ends, so it outlives each fixture whose
    // notifier points to it.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");

// Wires a notifier to its collaborators by pointer. The user id comes from a callback, which is
// why added rows belong to "u1".
struct Fixture {
    Fixture() {
        notifier = std::make_unique<SummariesNotifier>(
            &store.db(), &sync, &filter, [] { return QStringLiteral("u1"); }, &testLog());
    }
    // Inserts a row directly, with needsPush false as if nothing were waiting to be sent. Without
    // a serverId it stands for a summary the server doesn't know. Id "1" gets the title "Summary
    // 1".
    void seed(const QString& id, const QString& userId, std::optional<QString> serverId = {},
              const QString& importance = QStringLiteral("Standard")) {
        SummariesCompanion row;
        row.id = id;
        row.userId = userId;
        row.serverId = serverId;
        row.workspaceId = ws;
        row.title = QStringLiteral("Summary ") + id;
        row.importance = importance;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(store->insertRow(row));
    }

    // Pins the clock to 7 March 2025, 09:30, before the other members are constructed.
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    SelectedUserIdHolder filter{std::nullopt};
    // Declared last so that it is destroyed first: it holds pointers to the store, sync service
    // and filter above.
    std::unique_ptr<SummariesNotifier> notifier;
};
} // namespace

class SummaryProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The log gets an in-memory store, so its
    // entries stay out of any file.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    void importanceRoundTripsUnchanged_data() {
        QTest::addColumn<QString>("importance");
        QTest::newRow("spotlight") << QStringLiteral("Spotlight");
        QTest::newRow("side quest") << QStringLiteral("Side Quest");
        QTest::newRow("standard") << QStringLiteral("Standard");
        // A value outside the three known ones must pass through add, read and update without
        // being replaced by a default.
        QTest::newRow("unknown") << QStringLiteral("Legendary");
    }
    void importanceRoundTripsUnchanged() {
        QFETCH(QString, importance);
        Fixture f;
        const QString id =
            TestSupport::run(f.notifier->addSummary({QStringLiteral("Week"), importance, QString(), ws}));
        const Summary row = *TestSupport::run(f.store->getById<Summary>(id));
        QCOMPARE(row.importance, importance);
        QCOMPARE(row.description, QString());
        // A new summary waits to be pushed, has no server id and no update time; the edit below is
        // what sets updatedAt.
        QVERIFY(row.needsPush);
        QVERIFY(!row.serverId);
        QVERIFY(!row.updatedAt);
        QCOMPARE(row.userId, QStringLiteral("u1"));
        // toLongLong gives 0 for text that isn't a number, so this checks that the id is numeric
        // as well as positive.
        QVERIFY(id.toLongLong() > 0);
        QCOMPARE(f.notifier->summariesFor(ws).constFirst().importance, importance);
        // An edit writes every column; a never-synced summary is saved locally all the same.
        TestSupport::run(
            f.notifier->updateSummary(id, {QStringLiteral("Week 2"), importance, QStringLiteral("d"), ws}));
        QCOMPARE(TestSupport::run(f.store->getById<Summary>(id))->importance, importance);
        QCOMPARE(f.notifier->summariesFor(ws).constFirst().title, QStringLiteral("Week 2"));
        QVERIFY(TestSupport::run(f.store->getById<Summary>(id))->updatedAt);
    }

    // The filter acts when rows are loaded, and changing it reloads what was loaded before. With
    // "bob" only row 2 of the two comes back; with no filter both do.
    void theMemberFilterNarrowsAndReloads() {
        Fixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("alice"));
        f.seed(QStringLiteral("2"), QStringLiteral("bob"));
        // A change before any load loads nothing.
        f.filter.set(QStringLiteral("bob"));
        TestSupport::settle(f.store.db());
        QVERIFY(f.notifier->state().isEmpty());
        TestSupport::run(f.notifier->loadSummaries(ws));
        QCOMPARE(f.notifier->summariesFor(ws).size(), 1);
        QCOMPARE(f.notifier->summariesFor(ws).first().id, QStringLiteral("2"));
        f.filter.set(std::nullopt);
        // The reload is started by the filter change and not awaited here, so the count is retried
        // until it reaches 2.
        QTRY_COMPARE(f.notifier->summariesFor(ws).size(), 2);
        TestSupport::run(f.notifier->loadSummaries(QStringLiteral("ws_empty")));
        // A loaded workspace without rows still has an entry, which sets it apart from one that
        // was not loaded. Loading it leaves the two summaries of the first workspace in place.
        QVERIFY(f.notifier->state().contains(QStringLiteral("ws_empty")));
        QCOMPARE(f.notifier->summariesFor(ws).size(), 2);
    }

    void deletesReachTheServerOnlyWhenSynced() {
        Fixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("u1"));
        f.seed(QStringLiteral("2"), QStringLiteral("u1"), QStringLiteral("srv-2"));
        TestSupport::run(f.notifier->deleteSummary(ws, QStringLiteral("1")));
        // Row 1 has no server id, so its deletion stays local. Row 2 is reported under its server
        // id, as "Summary/srv-2", not under its local id.
        QVERIFY(f.sync.deletes.isEmpty());
        TestSupport::run(f.notifier->deleteSummary(ws, QStringLiteral("2")));
        QCOMPARE(f.sync.deletes, (QStringList{"Summary/srv-2"}));
        QVERIFY(f.notifier->summariesFor(ws).isEmpty());
        QCOMPARE(testLog().buffer().constLast().screen, QStringLiteral("SummaryList"));
        // An unknown id updates nothing.
        TestSupport::run(f.notifier->updateSummary(
            QStringLiteral("x"), {QStringLiteral("t"), QStringLiteral("Standard"), {}, ws}));
        // The update must not turn into an insert: no row "x" may appear.
        QVERIFY(!TestSupport::run(f.store->getById<Summary>(QStringLiteral("x"))));
    }
};

TOLVANE_TEST_MAIN(SummaryProviderTest)
#include "tst_summary_provider.moc"
