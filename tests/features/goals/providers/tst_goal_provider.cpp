/*
 * Tests the goal book and goal notifiers, and the holder that gathers a workspace's goals, against
 * a test store with a fake sync service and clock. Each test builds its own Fixture, writes rows
 * directly into the store and then loads them through the notifiers, so a row is unknown to them
 * until a load. The activity log is the exception: it is shared by all tests, which therefore look
 * at its last entry or compare its size before and after a step.
 */
#include "core/managers/user_activity_logger.h"
#include "features/goals/providers/goal_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on the first call and never deleted, so it outlives every notifier that holds its
    // address.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");

struct Fixture {
    // The notifiers are created in the body, when the store, sync service and filter they point to
    // are already constructed.
    Fixture() {
        books = std::make_unique<GoalBooksNotifier>(
            &store.db(), &sync, &filter, [] { return QStringLiteral("u1"); }, &testLog());
        goals = std::make_unique<GoalsNotifier>(
            &store.db(), &sync, &filter, [] { return QStringLiteral("u1"); }, &testLog());
    }
    void book(const QString& id, const QString& workspaceId = ws, std::optional<QString> serverId = {}) {
        GoalBooksCompanion row;
        row.id = id;
        // The owner is neither the signed-in u1 nor a member used in the filter test, so a book
        // can only pass the filter through its goals.
        row.userId = QStringLiteral("owner");
        row.serverId = serverId;
        row.workspaceId = workspaceId;
        row.title = QStringLiteral("Book ") + id;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(store->insertRow(row));
    }
    void goal(const QString& id, const QString& bookId, const QString& userId,
              std::optional<QString> serverId = {}, bool completed = false) {
        GoalsCompanion row;
        row.id = id;
        row.userId = userId;
        row.serverId = serverId;
        row.goalBookId = bookId;
        row.description = QStringLiteral("Goal ") + id;
        row.completed = completed;
        row.needsPush = false;
        row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(store->insertRow(row));
    }
    QStringList bookIds() const { return books->state().keys(); }

    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    // No value means no member filter: books and goals of all members are listed.
    SelectedUserIdHolder filter{std::nullopt};
    // Declared after the store, sync service and filter, so both notifiers are destroyed before
    // the objects they point to.
    std::unique_ptr<GoalBooksNotifier> books;
    std::unique_ptr<GoalsNotifier> goals;
};

// Needs a last log entry that carries metadata. Call it right after the step under test, since any
// later entry takes its place.
QJsonObject lastMetadata() {
    return QJsonDocument::fromJson(testLog().buffer().constLast().metadata->toUtf8()).object();
}
} // namespace

class GoalProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test, because the log is shared and not part of Fixture.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    // Alice has a goal in "a" only and Bob has goals in "a" and "b", so filtering by Alice leaves
    // just "a". "empty" has no goals to match, and "other" belongs to ws_2 and is not listed even
    // without a filter.
    void theMemberFilterShowsOnlyBooksHoldingTheMembersGoals() {
        Fixture f;
        f.book(QStringLiteral("a"));
        f.book(QStringLiteral("b"));
        f.book(QStringLiteral("empty"));
        f.book(QStringLiteral("other"), QStringLiteral("ws_2"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("alice"));
        f.goal(QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("bob"));
        f.goal(QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("bob"));
        TestSupport::run(f.books->loadGoalBooks(ws));
        QCOMPARE(f.bookIds(), (QStringList{"a", "b", "empty"}));

        f.filter.set(QStringLiteral("alice"));
        // Setting the filter starts a reload that gives the test nothing to await, so the result
        // is polled.
        QTRY_COMPARE(f.bookIds(), (QStringList{"a"}));
        TestSupport::run(f.goals->loadGoals(QStringLiteral("a")));
        QCOMPARE(f.goals->goalsOf(QStringLiteral("a")).size(), 1);
        QCOMPARE(f.goals->goalsOf(QStringLiteral("a")).first().id, QStringLiteral("1"));
        // A book added under the filter, without a goal of that member, stays hidden.
        const QString added = TestSupport::run(f.books->addGoalBook(ws, QStringLiteral("New")));
        // The new book is hidden but stored: the filter affects the listing, not the write.
        QVERIFY(TestSupport::run(f.store->getById<GoalBook>(added)));
        QCOMPARE(f.bookIds(), (QStringList{"a"}));
        // Changing the filter reloads the last book's goals too.
        f.filter.set(std::nullopt);
        QTRY_COMPARE(f.goals->goalsOf(QStringLiteral("a")).size(), 2);
        // The four are "a", "b", "empty" and the book added under the filter; "other" stays out as
        // part of ws_2.
        QTRY_COMPARE(f.bookIds().size(), 4);
    }

    void aLoadAskedForWhileOneRunsRunsAfterIt() {
        Fixture f;
        f.book(QStringLiteral("a"));
        f.book(QStringLiteral("b"), QStringLiteral("ws_2"));
        // Started but not awaited, so that the next request meets a load in progress.
        auto running = f.books->loadGoalBooks(ws);
        TestSupport::run(f.books->loadGoalBooks(QStringLiteral("ws_2")));
        // The second call has finished while the holder is still loading: it only left its request
        // behind. Awaiting the first call then covers both loads.
        QVERIFY(f.books->isLoading());
        TestSupport::run(std::move(running));
        // The holder lists the workspace loaded last.
        QCOMPARE(f.bookIds(), (QStringList{"b"}));
        QCOMPARE(f.books->lastWorkspaceId(), QStringLiteral("ws_2"));
        QVERIFY(!f.books->isLoading());
    }

    void changesFollowTheOrderAndWorkOffline() {
        Fixture f;
        const QString bookId = TestSupport::run(f.books->addGoalBook(ws, QStringLiteral("Health")));
        const GoalBook stored = *TestSupport::run(f.store->getById<GoalBook>(bookId));
        QCOMPARE(stored.userId, QStringLiteral("u1"));
        // A new book is marked for pushing and has no server id, which is how a book made offline
        // looks.
        QVERIFY(stored.needsPush);
        QVERIFY(!stored.serverId);
        QVERIFY(!stored.updatedAt);
        QCOMPARE(f.books->book(bookId)->title, QStringLiteral("Health"));
        // The sync follows the add without being part of the awaited call, hence the polling.
        QTRY_COMPARE(f.sync.syncCalls, 1);
        QCOMPARE(testLog().buffer().constLast().feature, QStringLiteral("goal_books"));

        const QString first = TestSupport::run(f.goals->addGoal(bookId, QStringLiteral("Run")));
        // Moves the clock on so that the two goals are created at different times.
        f.clock.advanceSecs(1);
        const QString second = TestSupport::run(f.goals->addGoal(bookId, QStringLiteral("Swim")));
        // Ids are plain numbers in creation order.
        QVERIFY(first.toLongLong() > 0);
        QVERIFY(second.toLongLong() > first.toLongLong());
        QCOMPARE(f.goals->goalsOf(bookId).size(), 2);

        // Never synced: renaming and ticking are still saved locally.
        TestSupport::run(f.books->updateGoalBookTitle(bookId, QStringLiteral("Fitness")));
        QCOMPARE(TestSupport::run(f.store->getById<GoalBook>(bookId))->title, QStringLiteral("Fitness"));
        QCOMPARE(lastMetadata().value(QStringLiteral("newTitle")).toString(), QStringLiteral("Fitness"));
        TestSupport::run(f.goals->toggleGoalCompletion(bookId, first));
        QVERIFY(TestSupport::run(f.store->getById<Goal>(first))->completed);
        QCOMPARE(lastMetadata().value(QStringLiteral("completed")).toBool(), true);
        TestSupport::run(f.goals->toggleGoalCompletion(bookId, first));
        QVERIFY(!TestSupport::run(f.store->getById<Goal>(first))->completed);
        QCOMPARE(lastMetadata().value(QStringLiteral("completed")).toBool(), false);
        TestSupport::run(f.goals->updateGoalDescription(bookId, second, QStringLiteral("Swim 1 km")));
        QCOMPARE(f.goals->goalsOf(bookId).at(1).description, QStringLiteral("Swim 1 km"));
        QCOMPARE(testLog().buffer().constLast().action, QStringLiteral("update_description"));

        // Unknown ids write and log nothing.
        const qsizetype logged = testLog().buffer().size();
        TestSupport::run(f.goals->toggleGoalCompletion(bookId, QStringLiteral("nope")));
        TestSupport::run(f.books->updateGoalBookTitle(QStringLiteral("nope"), QStringLiteral("x")));
        QCOMPARE(testLog().buffer().size(), logged);
    }

    void deletingAllGoalsDeletesSyncedOnesOnTheServer() {
        Fixture f;
        f.book(QStringLiteral("a"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("u1"), QStringLiteral("s1"));
        f.goal(QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("u1"));
        f.goal(QStringLiteral("3"), QStringLiteral("a"), QStringLiteral("u1"), QStringLiteral("s3"));
        TestSupport::run(f.goals->loadGoals(QStringLiteral("a")));
        TestSupport::run(f.goals->deleteAllForGoalBook(QStringLiteral("a")));
        // Goals 1 and 3 have server ids and are deleted there, in that order; goal 2 was never
        // synced and needs no server call. The count logged below is still 3, as it covers every
        // goal removed.
        QCOMPARE(f.sync.deletes, (QStringList{"Goal/s1", "Goal/s3"}));
        QVERIFY(TestSupport::run(f.store->getGoals(QStringLiteral("a"))).isEmpty());
        // The book keeps its key with an empty list, so it still counts as loaded.
        QVERIFY(f.goals->state().contains(QStringLiteral("a")));
        QVERIFY(f.goals->goalsOf(QStringLiteral("a")).isEmpty());
        QCOMPARE(lastMetadata().value(QStringLiteral("count")).toInt(), 3);
        QCOMPARE(testLog().buffer().constLast().action, QStringLiteral("delete_all"));
    }

    void aBookThatIsNotListedIsNotDeleted() {
        Fixture f;
        f.book(QStringLiteral("a"), ws, QStringLiteral("srv-a"));
        f.book(QStringLiteral("elsewhere"), QStringLiteral("ws_2"));
        TestSupport::run(f.books->loadGoalBooks(ws));
        const qsizetype logged = testLog().buffer().size();
        // "elsewhere" exists in the store, but only ws_1 was loaded. The deletion goes by the
        // loaded list, so it returns false and leaves store, log and server alone.
        QVERIFY(!TestSupport::run(f.books->deleteGoalBook(QStringLiteral("elsewhere"))));
        QVERIFY(TestSupport::run(f.store->getById<GoalBook>(QStringLiteral("elsewhere"))));
        QCOMPARE(testLog().buffer().size(), logged);
        QVERIFY(f.sync.deletes.isEmpty());

        QVERIFY(TestSupport::run(f.books->deleteGoalBook(QStringLiteral("a"))));
        QCOMPARE(f.sync.deletes, (QStringList{"GoalBook/srv-a"}));
        QVERIFY(!TestSupport::run(f.store->getById<GoalBook>(QStringLiteral("a"))));
        QVERIFY(f.bookIds().isEmpty());
        // The log entry still names the book, although its row is gone by now.
        QCOMPARE(lastMetadata().value(QStringLiteral("title")).toString(), QStringLiteral("Book a"));
    }

    void theWorkspaceGoalsGatherTheLoadedBooks() {
        Fixture f;
        f.book(QStringLiteral("a"));
        f.book(QStringLiteral("b"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("u1"));
        f.goal(QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("u1"), {}, true);
        // Built before anything is loaded, so the checks below also show that it follows later
        // changes of both notifiers.
        WorkspaceGoalsHolder gathered(f.books.get(), f.goals.get(), ws);
        QVERIFY(gathered.state().isEmpty());
        TestSupport::run(f.books->loadGoalBooks(ws));
        TestSupport::run(f.goals->loadGoals(QStringLiteral("a")));
        // Both books are listed by now, but only the goals of "a" are loaded, so one goal is
        // gathered.
        QCOMPARE(gathered.state().size(), 1);
        TestSupport::run(f.goals->loadGoals(QStringLiteral("b")));
        QCOMPARE(gathered.state().size(), 2);
        QVERIFY(gathered.state().at(1).completed);
        // Created after the loads, so it is empty because no listed book belongs to ws_2, not
        // because data is still to come.
        WorkspaceGoalsHolder other(f.books.get(), f.goals.get(), QStringLiteral("ws_2"));
        QVERIFY(other.state().isEmpty());
    }
};

TOLVANE_TEST_MAIN(GoalProviderTest)
#include "tst_goal_provider.moc"
