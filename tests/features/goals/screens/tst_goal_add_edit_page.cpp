/*
 * Drives the goal book editor in a window, by mouse, by keys and by direct calls, and checks its
 * tiles and the stored rows. EditorFixture::open loads the notifiers, builds the page and replaces
 * its back step and its two confirmation questions with counters and preset answers, so no dialog
 * blocks a test. Rows have to be seeded before open. Goals are stored asynchronously, so tests
 * poll for a result or await the call before they read the database.
 */
#include "../../settings/screens/screenshot.h"
#include "../goal_view_fixture.h"
#include "core/providers/theme_provider.h"
#include "core/utils/text_caps.h"
#include "features/goals/screens/goal_add_edit_page.h"
#include "features/goals/widgets/goal/add_goal_row.h"
#include "features/goals/widgets/goal/editor_goal_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/screenshot_looks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
struct EditorFixture : GoalViewFixture {
    // Without an id the page opens for a new book. With loadFirst false the notifiers stay empty,
    // so the page has to find the book in the store by itself.
    void open(std::optional<QString> id, bool loadFirst = true) {
        if (loadFirst) {
            TestSupport::run(books()->loadGoalBooks(QStringLiteral("ws_1")));
            for (const GoalBookModel& b : books()->booksOf(QStringLiteral("ws_1")))
                TestSupport::run(goals()->loadGoals(b.id));
        }
        // The window is the parent and owns the page; the fixture only keeps a pointer.
        editor = new GoalAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        editor->setBackStep([this] { ++backSteps; });
        // The answer is read when the question is asked, so a test can change discard or
        // confirmDelete between two steps.
        editor->setDiscardConfirmation([this](QWidget*) {
            ++questions;
            return answered(discard);
        });
        editor->setDeleteConfirmation([this](QWidget*, const QString& heading, const QString& message) {
            deleteQuestions << heading + QStringLiteral(": ") + message;
            return answered(confirmDelete);
        });
        layout->addWidget(editor);
        window.show();
        // Waits for the page's own load, so that tests start with the title and state already
        // filled in.
        QTRY_VERIFY(!editor->isLoading());
    }
    QStringList descriptions() const {
        QStringList out;
        for (EditorGoalTile* tile : editor->goalTiles())
            out << tile->description();
        return out;
    }

    // Null until open() has run.
    GoalAddEditPage* editor = nullptr;
    int backSteps = 0;
    int questions = 0;
    // By default a question about unsaved changes is answered with staying, and one about deletion
    // with yes.
    bool discard = false;
    QStringList deleteQuestions;
    bool confirmDelete = true;
};
} // namespace

class GoalAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCardSideFollowsTheRoom_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("side");
        // 420 is 60% of the height 700, 450 is 90% of the width 500, and 225 is 90% of 250. At 200
        // by 200 the expected side is 200, more than the 180 that 90% would give, so the card
        // stops shrinking in proportion there.
        QTest::newRow("wide") << 1000 << 700 << 420;
        QTest::newRow("narrow tall") << 500 << 800 << 450;
        QTest::newRow("small") << 250 << 250 << 225;
        QTest::newRow("tiny") << 200 << 200 << 200;
    }
    void theCardSideFollowsTheRoom() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, side);
        QCOMPARE(GoalAddEditPage::cardSide(width, height), side);
    }

    void aFirstGoalCreatesAnUntitledBookAndReturnAddsEachGoal() {
        EditorFixture f;
        f.open(std::nullopt);
        // The button reads "Create" while no book exists and "Update" once the first goal has
        // created one, as checked further down.
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Create")));
        // The title field has a visible label.
        auto* label = f.editor->findChild<QLabel*>(QStringLiteral("goalBookTitleLabel"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->buddy(), f.editor->titleField());
        QVERIFY(!f.editor->isAddRowShown());
        QTest::mouseClick(f.editor->addButton(), Qt::LeftButton);
        QVERIFY(f.editor->isAddRowShown());
        QTest::keyClicks(f.editor->addGoalField(), QStringLiteral("Drink water"));
        QTest::keyClick(f.editor->addGoalField(), Qt::Key_Return);
        // The line empties at once for the next goal; the row stays open.
        QCOMPARE(f.editor->addGoalField()->text(), QString());
        QVERIFY(f.editor->isAddRowShown());
        QTRY_COMPARE(f.descriptions(), (QStringList{"Drink water"}));
        const QList<GoalBook> stored =
            TestSupport::run(f.db()->getByWorkspace<GoalBook>(QStringLiteral("ws_1")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().title, QStringLiteral("Untitled"));
        // The page takes over the id of the book it created. Later goals and the save then go to
        // that book instead of making another.
        QCOMPARE(f.editor->currentGoalBookId(), stored.first().id);

        // "+" with a typed goal adds it instead of dropping it.
        QTest::keyClicks(f.editor->addGoalField(), QStringLiteral("Stretch"));
        QTest::mouseClick(f.editor->addButton(), Qt::LeftButton);
        QTRY_COMPARE(f.descriptions(), (QStringList{"Drink water", "Stretch"}));
        QVERIFY(f.editor->isAddRowShown());
        // Goals confirmed while the one before is still being stored follow it, each on its own:
        // the line empties at every Return, so the next one never runs into it.
        for (const char* goal : {"Read", "Sleep early", "Walk"}) {
            QTest::keyClicks(f.editor->addGoalField(), QString::fromUtf8(goal));
            QTest::keyClick(f.editor->addGoalField(), Qt::Key_Return);
            QCOMPARE(f.editor->addGoalField()->text(), QString());
        }
        QTRY_COMPARE(f.descriptions(),
                     (QStringList{"Drink water", "Stretch", "Read", "Sleep early", "Walk"}));
        QCOMPARE(f.editor->addGoalField()->text(), QString());
        QTest::keyClick(f.editor->addGoalField(), Qt::Key_Escape);
        QVERIFY(!f.editor->isAddRowShown());
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Update")));
        saveScreenshot(&f.window, QStringLiteral("goal_editor"));

        // The action button then renames that book.
        f.editor->titleField()->setText(QStringLiteral("Habits"));
        // Calling the save directly gives something to await, so the store can be read on the next
        // lines.
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.backSteps, 1);
        QCOMPARE(TestSupport::run(f.db()->getById<GoalBook>(stored.first().id))->title,
                 QStringLiteral("Habits"));
        // Still one book: the save renamed the existing one and did not add a second.
        QCOMPARE(TestSupport::run(f.db()->getByWorkspace<GoalBook>(QStringLiteral("ws_1"))).size(), 1);
    }

    // The card grows with its goals as far as the window lets it (then its goals scroll), and
    // the new-goal line opened under them shows whole inside the card.
    void theNewGoalLineShowsWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("goalCount");
        QTest::newRow("roomy, a few goals") << QSize(1000, 760) << 4;
        QTest::newRow("small, many goals") << QSize(600, 500) << 12;
    }
    void theNewGoalLineShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(int, goalCount);
        EditorFixture f;
        f.window.resize(window);
        f.book(QStringLiteral("a"), QStringLiteral("Health"));
        for (int i = 0; i < goalCount; ++i)
            f.goal(QString::number(i), QStringLiteral("a"), QStringLiteral("Goal number %1").arg(i));
        f.open(QStringLiteral("a"));
        QTRY_COMPARE(f.editor->goalTiles().size(), goalCount);
        QWidget* card = f.editor->findChild<QWidget*>(QStringLiteral("goalBookCard"));
        QVERIFY(card);
        // Taken before the new-goal line opens, as the baseline for the last check: the card may
        // grow for the line but not shrink.
        const int squareHeight = card->height();
        QTest::mouseClick(f.editor->addButton(), Qt::LeftButton);
        QVERIFY(f.editor->isAddRowShown());
        AddGoalRow* row = f.editor->addGoalRow();
        // A row scrolled out of sight still counts as visible to isVisible(), so the visible
        // region is checked too. It leaves out clipped parts, and only when its bounds equal the
        // row's own rectangle is nothing cut off.
        QTRY_VERIFY(row->isVisible() && !row->visibleRegion().isEmpty());
        QTRY_COMPARE(row->visibleRegion().boundingRect(), row->rect());
        // Whole inside the card, and the card stays inside the page.
        const QRect rowInCard(row->mapTo(card, QPoint()), row->size());
        QVERIFY(card->rect().contains(rowInCard));
        QVERIFY(f.editor->rect().contains(QRect(card->mapTo(f.editor, QPoint()), card->size())));
        QVERIFY(card->height() >= squareHeight);
    }

    void inlineEditingSelectionAndDeletion() {
        EditorFixture f;
        f.book(QStringLiteral("a"), QStringLiteral("Health"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Run"));
        f.goal(QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("Swim"));
        f.open(QStringLiteral("a"));
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Health"));
        QCOMPARE(f.descriptions(), (QStringList{"Run", "Swim"}));

        // A double tap edits without selecting; a blank text leaves the goal as it was.
        f.editor->_enterEditMode(QStringLiteral("1"));
        QVERIFY(f.editor->tileFor(QStringLiteral("1"))->isEditing());
        QVERIFY(!f.editor->selectedGoalId());
        f.editor->tileFor(QStringLiteral("1"))->editField()->setText(QStringLiteral("   "));
        f.editor->tileFor(QStringLiteral("1"))->confirmEdit();
        // The edit closes some time after the confirmation, so the test waits for it before
        // reading the stored text.
        QTRY_VERIFY(!f.editor->editingGoalId());
        QCOMPARE(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("1")))->description,
                 QStringLiteral("Run"));

        // Tapping another goal ends the edit unsaved and selects that goal.
        f.editor->_enterEditMode(QStringLiteral("1"));
        f.editor->tileFor(QStringLiteral("1"))->editField()->setText(QStringLiteral("Typed"));
        // An open edit with changed text counts as unsaved, even though the title is untouched.
        QVERIFY(f.editor->hasUnsavedChanges());
        f.editor->tapGoal(QStringLiteral("2"));
        QVERIFY(!f.editor->editingGoalId());
        QCOMPARE(f.editor->selectedGoalId(), QStringLiteral("2"));
        QCOMPARE(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("1")))->description,
                 QStringLiteral("Run"));

        // Confirming a real text saves it; Enter confirms an inline edit.
        f.editor->_enterEditMode(QStringLiteral("2"));
        QLineEdit* field = f.editor->tileFor(QStringLiteral("2"))->editField();
        // The blanks around the text are there to show that it is trimmed before it is stored.
        field->setText(QStringLiteral(" Swim 1 km "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("2")))->description,
                     QStringLiteral("Swim 1 km"));
        // Store and tile are polled separately, because the tile may catch up later than the row.
        QTRY_COMPARE(f.descriptions(), (QStringList{"Run", "Swim 1 km"}));

        // The trash icon asks; kept, the goal stays selected and stored.
        QVERIFY(f.editor->selectedGoalId());
        QVERIFY(f.editor->deleteButton()->isVisible());
        f.confirmDelete = false;
        f.editor->_deleteSelectedGoal();
        // The question quotes the goal's current text, so it also shows that the edit above has
        // reached the page.
        QCOMPARE(f.deleteQuestions,
                 QStringList{QStringLiteral("Delete Goal: Are you sure you want to delete \"Swim 1 km\"?")});
        QVERIFY(f.editor->selectedGoalId());
        // A declined deletion changes nothing that could be polled for. Letting the database
        // settle gives a wrongly started delete time to show before the row is looked up.
        TestSupport::settle(*f.db());
        QVERIFY(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("2"))));
        // Confirmed, it deletes the selected goal and clears the selection.
        f.confirmDelete = true;
        f.editor->_deleteSelectedGoal();
        // Selection and trash icon go at once, without polling, while the tile disappears only
        // when the deletion is through.
        QVERIFY(!f.editor->selectedGoalId());
        QVERIFY(!f.editor->deleteButton()->isVisible());
        QTRY_COMPARE(f.descriptions(), (QStringList{"Run"}));
    }

    // A goal edited in place holds at most what a new goal holds, so that a paste of 20,000
    // characters saves (and pushes) no more than the cap of a goal's text.
    void anInlineEditHoldsAGoalAtItsCap() {
        EditorFixture f;
        f.book(QStringLiteral("a"), QStringLiteral("Health"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Run"));
        f.open(QStringLiteral("a"));
        // Taken from TextCaps and not written as a number, so the test follows a change of the
        // cap.
        const qsizetype cap = TextCaps::madeCap(u"description");
        f.editor->_enterEditMode(QStringLiteral("1"));
        QLineEdit* field = f.editor->tileFor(QStringLiteral("1"))->editField();
        field->setFocus();
        // Moves the cursor to the end without selecting, so the insertion adds to "Run" instead of
        // replacing it. 20,003 characters are then offered and the field keeps only as many as the
        // cap allows.
        field->end(false);
        field->insert(QString(20'000, QLatin1Char('x')));
        QCOMPARE(field->text().size(), cap);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(TestSupport::run(f.db()->getById<Goal>(QStringLiteral("1")))->description.size(), cap);
    }

    // A goal book of three goals, typed with Return, in a light and a dark palette and in Arabic,
    // for a look under a real display (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("goals"))) {
            // The language is set before the fixture exists, so the page is built with that
            // language's texts.
            enterLanguage(shot.locale);
            // A new fixture for each look starts with an empty store, so every picture shows just
            // the three goals typed below.
            EditorFixture f;
            applyPalette(f.registry, f.window, shot.palette);
            f.open(std::nullopt);
            QTest::keyClicks(f.editor->titleField(), QStringLiteral("Health"));
            QTest::mouseClick(f.editor->addButton(), Qt::LeftButton);
            for (const char* goal : {"Drink water", "Walk 8000 steps", "Sleep by 23:00"}) {
                QTest::keyClicks(f.editor->addGoalField(), QString::fromUtf8(goal));
                QTest::keyClick(f.editor->addGoalField(), Qt::Key_Return);
            }
            QTRY_COMPARE(f.descriptions().size(), 3);
            saveScreenshot(&f.window, shot.name);
        }
        // Later tests compare English button texts such as "Update", so English has to be
        // restored.
        enterLanguage(AppLocale::en);
    }

    void leavingAsksOnlyWithATypedTitle() {
        EditorFixture f;
        f.open(std::nullopt);
        // The title takes the focus, so typing goes there.
        QTRY_COMPARE(f.window.focusWidget(), f.editor->titleField());
        // Nothing has been typed, so the page goes back at once without a question.
        f.editor->requestBack();
        QCOMPARE(f.questions, 0);
        QCOMPARE(f.backSteps, 1);
        f.editor->titleField()->setText(QStringLiteral("Draft"));
        // The question is asked and answered with staying, so the back step count remains at 1.
        f.editor->requestBack();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.backSteps, 1);
        // A blank title saves nothing and asks nothing.
        f.editor->titleField()->setText(QStringLiteral("   "));
        // Blanks alone do not count as a title, so the save ends without creating a book.
        TestSupport::run(f.editor->_save());
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<GoalBook>(QStringLiteral("ws_1"))).isEmpty());
    }

    void anUnloadedBookIsReadFromTheStoreAndAnUnknownOneIsNotFound() {
        EditorFixture f;
        f.book(QStringLiteral("a"), QStringLiteral("Stored"));
        f.goal(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("Run"));
        // The notifiers are left unloaded, so title and goals can only come from the store.
        f.open(QStringLiteral("a"), false);
        QVERIFY(!f.editor->isNotFound());
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Stored"));
        QTRY_COMPARE(f.descriptions(), (QStringList{"Run"}));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Update")));

        EditorFixture g;
        g.book(QStringLiteral("b"), QStringLiteral("Other workspace"), QStringLiteral("ws_2"));
        // The row exists, but in ws_2, while the page is opened for ws_1. The page treats it as
        // not found instead of showing a book of another workspace.
        g.open(QStringLiteral("b"));
        QVERIFY(g.editor->isNotFound());
        // Saving on a page that found no book must not create one in ws_1 in its place.
        TestSupport::run(g.editor->_save());
        QVERIFY(TestSupport::run(g.db()->getByWorkspace<GoalBook>(QStringLiteral("ws_1"))).isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found.
TOLVANE_TEST_MAIN(GoalAddEditPageTest)
#include "tst_goal_add_edit_page.moc"
