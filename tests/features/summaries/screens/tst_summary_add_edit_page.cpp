/*
 * Tests the summary editor as a widget in a window, from typing and choosing an importance to the
 * row that ends up in the database. The fixture replaces two outside effects, going back and
 * asking whether to discard changes, with counters and a ready answer. A test can thus tell a save
 * that finished (one back step) from one that was refused or failed (none). The rest covers focus,
 * closing the window or moving away with unsaved text, and summaries that are unloaded, unknown or
 * carry an unfamiliar importance.
 */
#include "../../settings/screens/screenshot.h"
#include "../summary_view_fixture.h"
#include "core/providers/title_bar_provider.h"
#include "features/summaries/screens/summary_add_edit_page.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Adds an editor to the shared view fixture and counts its back steps and questions.
struct EditorFixture : SummaryViewFixture {
    // With loadFirst the workspace is already in the provider when the editor is built; without it
    // the editor has to read the summary from the store. An empty id means a new summary.
    void open(std::optional<QString> id, bool loadFirst = true) {
        if (loadFirst)
            TestSupport::run(summaries()->loadSummaries(QStringLiteral("ws_1")));
        editor = new SummaryAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        editor->setBackStep([this] { ++backSteps; });
        // The default answer is false, which means keep the changes. Tests that need agreement
        // install another callback.
        editor->setDiscardConfirmation([this](QWidget*) {
            ++questions;
            return answered(false);
        });
        layout->addWidget(editor);
        window.show();
        // The editor may still be reading its summary, so wait before fields are checked or
        // filled. On a timeout the macro leaves with a bare return, which is why open() returns
        // void.
        QTRY_VERIFY(!editor->isLoading());
    }
    SummaryAddEditPage* editor = nullptr;
    int backSteps = 0;
    int questions = 0;
};
} // namespace

class SummaryAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aNewSummaryStartsStandardAndIsCreated() {
        EditorFixture f;
        f.open(std::nullopt);
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Summary"));
        QCOMPARE(f.editor->importance(), QStringLiteral("Standard"));
        QCOMPARE(f.editor->importanceDropdown()->value(), QVariant(QStringLiteral("Standard")));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Create")));
        // Blank titles save nothing.
        f.editor->titleField()->setText(QStringLiteral("   "));
        TestSupport::run(f.editor->_save());
        // No back step shows that the save was refused.
        QCOMPARE(f.backSteps, 0);
        // The stray spaces here and in the description are trimmed on save, giving "Sprint review"
        // and "Went well" in the row.
        f.editor->titleField()->setText(QStringLiteral(" Sprint review "));
        f.editor->descriptionField()->setText(QStringLiteral("Went well "));
        // Choosing from the menu stores the English value.
        QComboBox* combo = f.editor->importanceDropdown()->comboBox();
        const int sideQuest = combo->findText(QStringLiteral("Side Quest"));
        combo->setCurrentIndex(sideQuest);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT combo->activated(sideQuest);
        QCOMPARE(f.editor->importance(), QStringLiteral("Side Quest"));
        QVERIFY(f.editor->hasUnsavedChanges());
        // Changes are pending, so going back asks once. The fixture's answer is to keep them, and
        // the editor stays.
        f.editor->requestBack();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.backSteps, 0);
        saveScreenshot(&f.window, QStringLiteral("summary_editor"));
        TestSupport::run(f.editor->_save());
        // A successful save goes back by itself, and this is the only back step of the test.
        QCOMPARE(f.backSteps, 1);
        const QList<Summary> rows = TestSupport::run(f.db()->getByWorkspace<Summary>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, QStringLiteral("Sprint review"));
        QCOMPARE(rows.first().importance, QStringLiteral("Side Quest"));
        QCOMPARE(rows.first().description, QStringLiteral("Went well"));
    }

    void theTitleTakesTheFocusSoTypingGoesThere() {
        // Covers a new summary and a stored one, since the editor fills its fields differently for
        // each.
        for (const bool stored : {false, true}) {
            EditorFixture f;
            if (stored)
                f.seed(QStringLiteral("s1"), QStringLiteral("Kept"));
            f.open(stored ? std::optional<QString>(QStringLiteral("s1")) : std::nullopt);
            f.window.activateWindow();
            // focusWidget() names the child that holds the focus within this window, even if the
            // window system hasn't made the window active.
            QTRY_COMPARE(f.window.focusWidget(), f.editor->titleField()->lineEdit());
        }
    }

    void closingTheWindowAsksBeforeDroppingChanges() {
        EditorFixture f;
        f.open(std::nullopt);
        // Nothing typed: the window closes without a question.
        QVERIFY(f.window.close());
        QCOMPARE(f.questions, 0);
        f.window.show();
        f.editor->titleField()->setText(QStringLiteral("Half written"));
        // Declined: the window stays, with the text.
        QVERIFY(!f.window.close());
        QCOMPARE(f.questions, 1);
        QVERIFY(f.window.isVisible());
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Half written"));
        // Agreed: it closes.
        f.editor->setDiscardConfirmation([&f](QWidget*) {
            ++f.questions;
            return answered(true);
        });
        // The window closes once the answer is in (from the event loop, never inside the close
        // that asked).
        QVERIFY(!f.window.close());
        QTRY_VERIFY(!f.window.isVisible());
        // One question was declined and one agreed to. The second close, made after the answer,
        // must not add a third.
        QCOMPARE(f.questions, 2);
    }

    void movingAwayAsksOnceAndKeepsTheTyping() {
        EditorFixture f;
        f.open(std::nullopt);
        f.window.activateWindow();
        QTRY_COMPARE(f.window.focusWidget(), f.editor->titleField()->lineEdit());
        f.editor->titleField()->setText(QStringLiteral("Half written"));
        // The control that started the move took the focus; keeping the changes gives it back.
        auto* elsewhere = new QPushButton(&f.window);
        elsewhere->show();
        elsewhere->setFocus();
        // The refusal does two things: mayLeave() yields false, and the focus returns from the
        // button to the title.
        QVERIFY(!TestSupport::run(f.editor->mayLeave()));
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.window.focusWidget(), f.editor->titleField()->lineEdit());
        // Agreed once, the rest of the move does not ask again.
        f.editor->setDiscardConfirmation([&f](QWidget*) {
            ++f.questions;
            return answered(true);
        });
        QVERIFY(TestSupport::run(f.editor->mayLeave()));
        // The second call passes on the earlier agreement, so the total goes from 1 to 2 and not
        // to 3.
        QVERIFY(TestSupport::run(f.editor->mayLeave()));
        QCOMPARE(f.questions, 2);
        // A later move (the editor stayed after all) asks again.
        QCoreApplication::processEvents();
        QVERIFY(TestSupport::run(f.editor->mayLeave()));
        QCOMPARE(f.questions, 3);
    }

    void aFailedSaveIsShownAndTheEditorStaysOpen() {
        EditorFixture f;
        f.open(std::nullopt);
        f.editor->titleField()->setText(QStringLiteral("Lost?"));
        // Without its table the insert fails in the database, which exercises the error path of
        // _save().
        TestSupport::run(f.db()->customStatement(QStringLiteral("DROP TABLE summaries")));
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.backSteps, 0);
        // Both must be reset after the failure, or the user could not try again with the text that
        // is still in the field.
        QVERIFY(!f.editor->isSaving());
        QVERIFY(f.editor->saveButton()->isEnabled());
        QVERIFY(SnackBar::current(&f.window));
        QVERIFY2(
            SnackBar::current(&f.window)->text().startsWith(QStringLiteral("Failed to save: Exception: ")),
            qPrintable(SnackBar::current(&f.window)->text()));
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Lost?"));
    }

    // "Legendary" isn't one of the editor's usual choices. The dropdown must still hold it, and a
    // save that changes only the title must write it back as it was.
    void editingKeepsAnUnknownImportance() {
        EditorFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Imported"), QStringLiteral("Legendary"),
               QStringLiteral("d"));
        f.open(QStringLiteral("1"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Edit Summary"));
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Imported"));
        QCOMPARE(f.editor->importanceDropdown()->value(), QVariant(QStringLiteral("Legendary")));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Update")));
        f.editor->titleField()->setText(QStringLiteral("Imported, read"));
        TestSupport::run(f.editor->_save());
        const Summary row = *TestSupport::run(f.db()->getById<Summary>(QStringLiteral("1")));
        QCOMPARE(row.title, QStringLiteral("Imported, read"));
        QCOMPARE(row.importance, QStringLiteral("Legendary"));
    }

    void anUnloadedSummaryIsReadFromTheStoreAndAnUnknownOneIsNotFound() {
        EditorFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Stored"), QStringLiteral("Spotlight"));
        // The provider hasn't loaded the workspace, so the importance "Spotlight" can only come
        // from the stored row.
        f.open(QStringLiteral("1"), false);
        QVERIFY(!f.editor->isNotFound());
        QCOMPARE(f.editor->importance(), QStringLiteral("Spotlight"));

        EditorFixture g;
        g.open(QStringLiteral("nowhere"));
        QVERIFY(g.editor->isNotFound());
        // Saving an editor whose summary wasn't found must not create one, so the workspace stays
        // empty.
        TestSupport::run(g.editor->_save());
        QVERIFY(TestSupport::run(g.db()->getByWorkspace<Summary>(QStringLiteral("ws_1"))).isEmpty());
    }
};

TOLVANE_TEST_MAIN(SummaryAddEditPageTest)
#include "tst_summary_add_edit_page.moc"
