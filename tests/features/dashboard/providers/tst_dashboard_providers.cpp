/*
 * Checks that the holders behind the dashboard pick the right goals, notes and summaries out of a
 * store and follow later changes. Small builders fill the rows, and each store test inserts them
 * before it builds a holder and waits for the load. The goal figures come from a chain: the
 * metrics holder reads the goals holder, which reads the store. Later inserts and filter changes
 * arrive asynchronously, so those checks poll with the QTRY macros.
 */
#include "features/dashboard/providers/dashboard_providers.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

namespace {
const QString ws = QStringLiteral("ws_1");

GoalBooksCompanion book(const QString& id, const QString& workspaceId) {
    GoalBooksCompanion c;
    c.id = id;
    c.userId = QStringLiteral("u1");
    c.workspaceId = workspaceId;
    c.title = id;
    c.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    return c;
}

GoalsCompanion goal(const QString& id, const QString& bookId, bool completed) {
    GoalsCompanion c;
    c.id = id;
    c.userId = QStringLiteral("u1");
    c.goalBookId = bookId;
    c.description = id;
    c.completed = completed;
    c.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    return c;
}

NotesCompanion note(const QString& id, int day, const QString& userId = QStringLiteral("u1")) {
    NotesCompanion c;
    c.id = id;
    c.userId = userId;
    c.workspaceId = ws;
    c.title = id;
    c.content = QString();
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime(QDateTime(QDate(2025, 3, day), QTime(8, 0)));
    return c;
}

SummariesCompanion summary(const QString& id) {
    SummariesCompanion c;
    c.id = id;
    c.userId = QStringLiteral("u1");
    c.workspaceId = ws;
    c.title = id;
    c.importance = QStringLiteral("Spotlight");
    c.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    return c;
}
} // namespace

class DashboardProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goalsFollowTheWorkspacesBooksInOrder() {
        TestStore store;
        SelectedUserIdHolder filter{std::nullopt};
        TestSupport::run(store->insertRow(book("b1", ws)));
        TestSupport::run(store->insertRow(book("b2", ws)));
        TestSupport::run(store->insertRow(book("b3", "ws_other")));
        TestSupport::run(store->insertRow(book("b4", ws))); // a book without goals adds none
        // Goals go in out of book order, and g31 belongs to a book of another workspace, so the
        // expected list can come neither from plain insertion order nor from an unfiltered read.
        TestSupport::run(store->insertRow(goal("g21", "b2", true)));
        TestSupport::run(store->insertRow(goal("g11", "b1", false)));
        TestSupport::run(store->insertRow(goal("g31", "b3", true)));
        TestSupport::run(store->insertRow(goal("g12", "b1", true)));
        // The holders take pointers to the store, the filter and each other. Declared last, they
        // are destroyed first, while what they point to still exists.
        DashboardGoalsHolder goals(&store.db(), &filter, ws);
        WorkspaceMetricsHolder metrics(&goals);
        QTRY_VERIFY(goals.isLoaded());
        QStringList ids;
        for (const WorkspaceGoal& g : goals.state())
            ids << g.id;
        QCOMPARE(ids, (QStringList{"g11", "g12", "g21"}));
        // Done goals come first, then the total: g12 and g21 are done out of g11, g12 and g21.
        QCOMPARE(metrics.state(), (WorkspaceMetrics{2, 3}));
        QCOMPARE(metrics.state().completionRatio(), 2.0 / 3.0);
        // A change in the store shows without a reload by hand.
        TestSupport::run(store->insertRow(goal("g22", "b2", true)));
        QTRY_COMPARE(metrics.state(), (WorkspaceMetrics{3, 4}));
    }

    void withoutGoalsTheRatioIsZero() {
        // No goals means a total of 0, where a plain division would give NaN instead of 0.
        QCOMPARE(WorkspaceMetrics{}.completionRatio(), 0.0);
        QCOMPARE((WorkspaceMetrics{4, 4}.completionRatio()), 1.0);
    }

    void listsCountAndCutTheWorkspacesRecords() {
        FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        TestStore store;
        SelectedUserIdHolder filter{std::nullopt};
        for (int day = 1; day <= 5; ++day)
            TestSupport::run(store->insertRow(note(QStringLiteral("n%1").arg(day), day)));
        // Dated 9 March, after n1 to n5, so this note must lead the recent list as long as no
        // member is selected.
        TestSupport::run(store->insertRow(note("n_other_user", 9, "u2")));
        for (int i = 0; i < 7; ++i)
            TestSupport::run(store->insertRow(summary(QStringLiteral("s%1").arg(i))));
        DashboardListsHolder lists(&store.db(), &filter, ws);
        QTRY_VERIFY(lists.isLoaded());
        // The count covers all six notes although the recent list is cut to three: the cut must
        // not reach the count.
        QCOMPARE(lists.state().notesCount, 6);
        QCOMPARE(lists.state().recentNotes.size(), 3);
        QCOMPARE(lists.state().recentNotes.first().id, QStringLiteral("n_other_user"));
        QCOMPARE(lists.state().summaries.size(), 5);
        // All seven summaries share one creation time, so s0 in front shows how ties are ordered,
        // not which is newest.
        QCOMPARE(lists.state().summaries.first().id, QStringLiteral("s0"));
        // The member filter narrows every count.
        filter.set(QStringLiteral("u1"));
        QTRY_COMPARE(lists.state().notesCount, 5);
        // With u2's note filtered out, the lead passes to n5 of 5 March, so the recent list is
        // narrowed along with the count.
        QCOMPARE(lists.state().recentNotes.first().id, QStringLiteral("n5"));
    }
};

TOLVANE_TEST_MAIN(DashboardProvidersTest)
#include "tst_dashboard_providers.moc"
