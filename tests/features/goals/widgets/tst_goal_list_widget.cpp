/*
 * Drives a GoalListWidget inside a shown window, on the registry and database of the goal fixture,
 * and checks its card grid, goal tiles, selection, deletion and message texts. Tests seed rows
 * with book() and goal() and then call open(), which builds the tab and shows the window.
 * Navigation and the delete question are replaced by callbacks that record their arguments, so
 * routes and questions can be compared as lists. Effects that pass through the database or the
 * event loop are awaited with the QTRY macros, while selection changes are checked at once.
 */
#include "../../settings/screens/screenshot.h"
#include "../goal_view_fixture.h"
#include "core/utils/card_grid_rules.h"
#include "features/goals/widgets/goal_list_widget.h"
#include "support/answered.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The tab is built in open() and not in a constructor, so a test can seed rows or clear the
// workspace before the widget exists. The window is its parent and deletes it.
struct TabFixture : GoalViewFixture {
    void open() {
        tab = new GoalListWidget(registry, &window);
        tab->setNavigate([this](const QString& location) { pushed << location; });
        // The lambda reads confirmDelete when the question is asked, so a test may still change
        // the answer after open(). Heading and message are joined into one string per question.
        tab->setDeleteConfirmation([this](QWidget*, const QString& heading, const QString& message) {
            deleteQuestions << heading + QStringLiteral(": ") + message;
            return answered(confirmDelete);
        });
        layout->addWidget(tab);
        window.show();
    }
    // Null until open() has run.
    GoalListWidget* tab = nullptr;
    QStringList pushed;
    QStringList deleteQuestions;
    bool confirmDelete = true;
};
} // namespace

class GoalListWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The widths stand on both sides of each limit: 499 still gives one column and 500 two, 899
    // still two and 900 four. No width in between gives three.
    void theGridHasOneTwoOrFourColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("499") << 499 << 1;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("900") << 900 << 4;
    }
    void theGridHasOneTwoOrFourColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        TabFixture f;
        f.book(QStringLiteral("a"));
        f.open();
        f.window.resize(width, 700);
        QTRY_COMPARE(f.tab->visibleCards().size(), 1);
        // The tab holds a single card, yet four columns are expected at 900, so the count follows
        // the width and not the number of cards.
        QTRY_COMPARE(f.tab->columnCount(), columns);
        GoalBookCard* card = f.tab->visibleCards().first();
        QCOMPARE(card->height(), cardCellHeight(card->width()));
    }

    void booksShowTheirGoalsAndTicksToggleThem() {
        TabFixture f;
        f.book(QStringLiteral("a"), QStringLiteral("Health"));
        f.book(QStringLiteral("b"), QStringLiteral("Empty book"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Run"));
        // One row covers two cases: the missing title shows as "Untitled", and the completed flag
        // strikes the text out.
        f.goal(QStringLiteral("2"), QStringLiteral("a"), QString(), true);
        f.open();
        QTRY_COMPARE(f.tab->visibleCards().size(), 2);
        GoalBookCard* health = f.tab->cardFor(QStringLiteral("a"));
        QTRY_COMPARE(health->goalTiles().size(), 2);
        QCOMPARE(health->goalTiles().at(1)->textLabel()->fullText(), QStringLiteral("Untitled"));
        QVERIFY(health->goalTiles().at(1)->textLabel()->font().strikeOut());
        QVERIFY(f.tab->cardFor(QStringLiteral("b"))->emptyLabel()->isVisible());
        QCOMPARE(f.tab->cardFor(QStringLiteral("b"))->emptyLabel()->text(), QStringLiteral("No goals yet"));
        saveScreenshot(&f.window, QStringLiteral("goals_tab"));
        QTest::mouseClick(health->goalTiles().at(0)->tickButton(), Qt::LeftButton);
        // The click is followed in two steps, first the stored row and then the tile. The card is
        // looked up again by its id, so the check does not rely on the earlier pointer outliving a
        // reload.
        QTRY_VERIFY(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("1")))->completed);
        QTRY_VERIFY(f.tab->cardFor(QStringLiteral("a"))->goalTiles().size() == 2 &&
                    f.tab->cardFor(QStringLiteral("a"))->goalTiles().at(0)->goal().completed);
    }

    void selectingOpeningAndAdding() {
        TabFixture f;
        f.book(QStringLiteral("a"));
        f.book(QStringLiteral("b"));
        f.open();
        QTRY_COMPARE(f.tab->visibleCards().size(), 2);
        QVERIFY(!f.tab->deleteButton()->isVisible());
        f.tab->toggleSelection(QStringLiteral("a"));
        QVERIFY(f.tab->deleteButton()->isVisible());
        QVERIFY(f.tab->cardFor(QStringLiteral("a"))->isSelected());
        // At most one book is selected: choosing b releases a, and toggling b a second time clears
        // the selection and hides the delete button.
        f.tab->toggleSelection(QStringLiteral("b"));
        QVERIFY(!f.tab->cardFor(QStringLiteral("a"))->isSelected());
        f.tab->toggleSelection(QStringLiteral("b"));
        QVERIFY(!f.tab->deleteButton()->isVisible());
        Q_EMIT f.tab->cardFor(QStringLiteral("a"))->doubleTapped();
        QTest::mouseClick(f.tab->addButton(), Qt::LeftButton);
        QCOMPARE(f.pushed, (QStringList{"/workspace/ws_1/goal/a", "/workspace/ws_1/goal/add"}));
        // A selection left from another workspace offers no delete.
        f.registry.read(selectedGoalBookIdProvider)->set(QStringLiteral("elsewhere"));
        QVERIFY(!f.tab->deleteButton()->isVisible());
    }

    void deletingABookDeletesItsGoalsAfterIt() {
        TabFixture f;
        // The book and goal 1 carry server ids, goal 2 has none. That is why the sync list further
        // down holds two entries for three deleted rows, with the book before its goal.
        f.book(QStringLiteral("a"), QString(), QStringLiteral("ws_1"), QStringLiteral("srv-a"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Run"), false,
               QStringLiteral("srv-1"));
        f.goal(QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("Swim"));
        f.open();
        QTRY_COMPARE(f.tab->visibleCards().size(), 1);
        f.tab->toggleSelection(QStringLiteral("a"));
        f.tab->deleteSelected();
        QCOMPARE(f.deleteQuestions, QStringList{QStringLiteral(
                                        "Delete Goal Book: Are you sure you want to delete \"Book a\"?")});
        // The selection must be gone as soon as deleteSelected() returns; the rows themselves are
        // awaited afterwards.
        QVERIFY(!f.registry.read(selectedGoalBookIdProvider)->state());
        // The goals go last, so once they are gone the book can be checked without another wait.
        QTRY_VERIFY(TestSupport::run(f.db()->getGoals(QStringLiteral("a"))).isEmpty());
        QCOMPARE(f.sync->deletes, (QStringList{"GoalBook/srv-a", "Goal/srv-1"}));
        QVERIFY(!TestSupport::run(f.db()->getById<GoalBook>(QStringLiteral("a"))));
        QTRY_VERIFY(f.tab->messageLabel()->isVisible());
        QCOMPARE(f.tab->messageLabel()->text(),
                 QStringLiteral("No goal books for this period.\nTap + to add one."));

        // A book that the tab does not list keeps its goals.
        f.book(QStringLiteral("other"), QString(), QStringLiteral("ws_2"));
        f.goal(QStringLiteral("3"), QStringLiteral("other"), QStringLiteral("Keep"));
        // Called directly, past selection and question, with a book of ws_2 while the tab shows
        // ws_1. Both the book and its goal must survive.
        TestSupport::run(f.tab->deleteBookWithGoals(QStringLiteral("other")));
        QVERIFY(TestSupport::run(f.db()->getById<GoalBook>(QStringLiteral("other"))));
        QCOMPARE(TestSupport::run(f.db()->getGoals(QStringLiteral("other"))).size(), 1);
    }

    void noWorkspaceShowsOnlyTheText() {
        TabFixture f;
        // Cleared before open(), so the tab never sees a workspace and the checks below need no
        // waiting.
        f.registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
        f.open();
        QVERIFY(f.tab->messageLabel()->isVisible());
        QCOMPARE(f.tab->messageLabel()->text(), QStringLiteral("No workspace selected"));
        QVERIFY(!f.tab->actionRow()->isVisible());
    }
};

TOLVANE_TEST_MAIN(GoalListWidgetTest)
#include "tst_goal_list_widget.moc"
