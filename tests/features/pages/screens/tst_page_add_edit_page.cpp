/*
 * Drives the page editor through its widgets and its save step, then looks at the stored rows, the
 * snack bar and the steps back. EditorFixture adds an open() to the shared page fixture that loads
 * the list, builds the editor, replaces its ways out with counters and waits for the form. Nothing
 * really navigates: leaving shows up as backSteps and the discard question as questions, with
 * discardAnswer as the reply. A typical test types or clicks, then calls _savePage() or
 * requestBack() and compares.
 */
#include "../../settings/screens/screenshot.h"
#include "../page_view_fixture.h"
#include "core/providers/title_bar_provider.h"
#include "features/pages/screens/page_add_edit_page.h"
#include "features/pages/widgets/html_source_field.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"
#include "support/answered.h"
#include "support/ui/chip_actions.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace {
struct EditorFixture : PageViewFixture {
    // No id opens a new page. With loadFirst false the pages holder stays empty, so the editor has
    // to fetch the page from the store by itself.
    void open(std::optional<QString> id, bool loadFirst = true) {
        if (loadFirst)
            TestSupport::run(pages()->loadPages(QStringLiteral("ws_1")));
        editor = new PageAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        // Both hooks are set before the window is shown, so no request to leave can slip past the
        // counters. They capture the fixture, which must stay where it is while the editor lives.
        editor->setBackStep([this] { ++backSteps; });
        editor->setDiscardConfirmation([this](QWidget*) {
            ++questions;
            // The answer is read when the question is asked, so a test can change discardAnswer
            // between two requests.
            return answered(discardAnswer);
        });
        layout->addWidget(editor);
        window.show();
        // The form is filled by a task that ends later; touching the fields before that could have
        // typed text overwritten by the load.
        QTRY_VERIFY(!editor->isLoading());
    }
    QString snack() {
        // No bar gives an empty string, so comparing with QString() checks that no message is
        // shown.
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }

    PageAddEditPage* editor = nullptr;
    int backSteps = 0;
    int questions = 0;
    bool discardAnswer = false;
};
} // namespace

class PageAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createsAPageTrimmedWithTheChosenTemplate() {
        EditorFixture f;
        f.open(std::nullopt);
        // The title is polled because it may reach the title bar only after the editor has been
        // shown.
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Page"));
        QVERIFY(f.editor->templates().size() >= 3);
        // The templates, which come in after the form, follow the title in the Tab order.
        QWidget* next = f.editor->titleField()->lineEdit()->nextInFocusChain();
        // The focus chain also holds widgets that Tab does not stop at, so those are skipped until
        // one accepts Tab focus.
        while (!(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QCOMPARE(next, f.editor->templateChip(f.editor->templates().constFirst().id));
        f.editor->sourceField()->setText(QStringLiteral("typed"));
        // A template replaces what was typed as one step that Ctrl+Z takes back, and says so.
        QTest::mouseClick(f.editor->templateChip(QStringLiteral("dashboard")), Qt::LeftButton);
        QVERIFY(f.editor->sourceField()->text().startsWith(QStringLiteral("<h1>Dashboard</h1>")));
        QVERIFY(f.editor->templateChip(QStringLiteral("dashboard"))->isChecked());
        QCOMPARE(f.snack(), QStringLiteral("Template applied"));
        f.editor->sourceField()->editor()->undo();
        QCOMPARE(f.editor->sourceField()->text(), QStringLiteral("typed"));
        f.editor->sourceField()->editor()->redo();
        QVERIFY(f.editor->sourceField()->text().startsWith(QStringLiteral("<h1>Dashboard</h1>")));
        // No title: nothing is saved.
        TestSupport::run(f.editor->_savePage());
        QCOMPARE(f.snack(), QStringLiteral("Please enter a page title"));
        // Surrounding blanks are cut from both fields on saving: "  Board  " is stored as "Board",
        // and the HTML loses its leading spaces and closing line feeds.
        f.editor->titleField()->setText(QStringLiteral("  Board  "));
        f.editor->sourceField()->setText(QStringLiteral("  <p>x</p>\n\n"));
        TestSupport::run(f.editor->_savePage());
        QCOMPARE(f.snack(), QStringLiteral("Page saved"));
        // A successful save leaves the editor by itself, without a call to requestBack().
        QTRY_COMPARE(f.backSteps, 1);
        const QList<Page> rows = TestSupport::run(f.db()->getByWorkspace<Page>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, QStringLiteral("Board"));
        QCOMPARE(rows.first().htmlContent, QStringLiteral("<p>x</p>"));
        // The HTML was replaced by hand after the template was chosen, yet the choice is still
        // saved with the page.
        QCOMPARE(rows.first().templateId, QStringLiteral("dashboard"));
        QVERIFY(!f.editor->isDirty());
    }

    // A template over typed HTML offers Undo in its message; Undo brings the typed HTML and
    // the earlier choice back, and that is what is saved.
    void aTemplateOverTypedHtmlOffersUndo() {
        EditorFixture f;
        f.open(std::nullopt);
        const QString typed = QStringLiteral("<h2>Mine</h2>\n<p>typed by hand</p>");
        f.editor->sourceField()->setText(typed);
        QTest::mouseClick(f.editor->templateChip(QStringLiteral("dashboard")), Qt::LeftButton);
        QVERIFY(f.editor->sourceField()->text().startsWith(QStringLiteral("<h1>Dashboard</h1>")));
        // Fetched before the click, as the bar is gone once Undo has been pressed.
        QPushButton* undo = SnackBar::current(&f.window)->actionButton();
        QVERIFY(undo && undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(f.editor->sourceField()->text(), typed);
        // Undo takes back the choice along with the text. If only the HTML returned, the page
        // would be saved with the id of a template it does not show.
        QVERIFY(!f.editor->selectedTemplateId());
        QVERIFY(!f.editor->templateChip(QStringLiteral("dashboard"))->isChecked());
        QCOMPARE(f.snack(), QString());
        f.editor->titleField()->setText(QStringLiteral("Mine"));
        TestSupport::run(f.editor->_savePage());
        const QList<Page> rows = TestSupport::run(f.db()->getByWorkspace<Page>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().htmlContent, typed);
        QVERIFY(!rows.first().templateId);

        // Over an empty page there is nothing to bring back.
        EditorFixture empty;
        empty.open(std::nullopt);
        // The source field is still empty here, so the template is applied without any message at
        // all, unlike over typed HTML.
        QTest::mouseClick(empty.editor->templateChip(QStringLiteral("dashboard")), Qt::LeftButton);
        QVERIFY(!SnackBar::current(&empty.window));
    }

    // However a chip is flipped, the template shown as chosen is the one the page uses: a chip
    // chooses its template, another chip takes over, and flipping the chosen chip drops it.
    void templateChipsChooseAndDropTheTemplate_data() { addChipActionRows(); }
    void templateChipsChooseAndDropTheTemplate() {
        // Each row is one way of flipping a chip, and the whole sequence of choose, switch and
        // drop has to hold for each of them.
        QFETCH(ChipAction, action);
        EditorFixture f;
        f.open(std::nullopt);
        const QString first = f.editor->templates().at(0).id;
        const QString second = f.editor->templates().at(1).id;
        // Goes through all the templates, so two chips left checked at once would show up as two
        // ids instead of passing unnoticed.
        const auto checkedChips = [&f] {
            QStringList out;
            for (const PageTemplateInfo& info : f.editor->templates())
                if (f.editor->templateChip(info.id)->isChecked())
                    out << info.id;
            return out;
        };
        actOnChip(f.editor->templateChip(first), action);
        QCOMPARE(f.editor->selectedTemplateId(), std::optional<QString>(first));
        QCOMPARE(checkedChips(), QStringList{first});
        QCOMPARE(f.editor->sourceField()->text(), f.editor->templates().at(0).html);
        actOnChip(f.editor->templateChip(second), action);
        QCOMPARE(f.editor->selectedTemplateId(), std::optional<QString>(second));
        QCOMPARE(checkedChips(), QStringList{second});
        // Kept for the last comparison: dropping the chosen template clears the choice but leaves
        // its HTML in the field, so work based on it is not lost.
        const QString applied = f.editor->sourceField()->text();
        actOnChip(f.editor->templateChip(second), action);
        QCOMPARE(f.editor->selectedTemplateId(), std::nullopt);
        QCOMPARE(checkedChips(), QStringList());
        QCOMPARE(f.editor->sourceField()->text(), applied);
    }

    // Shown as the navigator shows it (the focus given to the page as a whole), a new page
    // starts in its title: the first Space writes into it instead of pressing Back.
    void aNewPageShownByTheNavigatorStartsInItsTitle() {
        EditorFixture f;
        TestSupport::run(f.pages()->loadPages(QStringLiteral("ws_1")));
        f.window.show();
        // Qt reports a focus widget only for an active window, so the focus checks below would be
        // meaningless without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* page = new PageAddEditPage(f.registry, QStringLiteral("ws_1"), std::nullopt);
        page->setBackStep([&f] { ++f.backSteps; });
        f.layout->addWidget(page);
        page->show();
        // The focus goes to the page itself, and the page has to pass it on to the title's line
        // edit.
        page->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->titleField()->lineEdit()));
        // The keys go to whichever widget has the focus, and the text contains a space. On a
        // focused Back button that space would press it, which the backSteps check below would
        // show.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("My page"));
        QCOMPARE(page->titleField()->text(), QStringLiteral("My page"));
        QCOMPARE(f.backSteps, 0);
    }

    void blankHtmlIsStoredAsAnEmptyParagraph() {
        EditorFixture f;
        f.open(std::nullopt);
        f.editor->titleField()->setText(QStringLiteral("T"));
        // After trimming, nothing is left of this text, and an empty paragraph is stored in place
        // of an empty string.
        f.editor->sourceField()->setText(QStringLiteral("  \n\t "));
        TestSupport::run(f.editor->_savePage());
        QCOMPARE(TestSupport::run(f.db()->getByWorkspace<Page>(QStringLiteral("ws_1"))).first().htmlContent,
                 QStringLiteral("<p></p>"));
    }

    void aLoadedPageIsCleanAndLeavesAtOnce() {
        EditorFixture f;
        // The page is seeded as public and with a token, because the link box needs both before it
        // shows a link.
        f.seed(QStringLiteral("pag_1"), QStringLiteral("<p>a</p>"), true, QStringLiteral("tok"),
               QStringLiteral("meeting_notes"));
        f.open(QStringLiteral("pag_1"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Edit Page"));
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Page pag_1"));
        QVERIFY(f.editor->isPublic());
        QVERIFY(!f.editor->isDirty());
        QVERIFY(f.editor->linkBox()->isVisible());
        QCOMPARE(f.editor->linkLabel()->text(), QStringLiteral("http://127.0.0.1:8765/community/page/tok"));
        f.editor->copyLink();
        QCOMPARE(f.clipboard->text(), QStringLiteral("http://127.0.0.1:8765/community/page/tok"));
        QCOMPARE(f.snack(), QStringLiteral("Link copied to clipboard!"));
        f.editor->requestBack();
        // Filling the form from a stored page must not count as an edit, or leaving an untouched
        // page would raise the question.
        QCOMPARE(f.questions, 0);
        QCOMPARE(f.backSteps, 1);
    }

    void typedChangesAskBeforeLeaving() {
        EditorFixture f;
        f.seed(QStringLiteral("pag_1"));
        f.open(QStringLiteral("pag_1"));
        QTest::keyClicks(f.editor->sourceField()->editor(), QStringLiteral("x"));
        QVERIFY(f.editor->isDirty());
        // Answering no keeps the editor open and its changes unsaved, so the next request asks
        // again: two questions in all, but one step back.
        f.discardAnswer = false;
        f.editor->requestBack();
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.backSteps, 0);
        f.discardAnswer = true;
        f.editor->requestBack();
        QCOMPARE(f.questions, 2);
        QCOMPARE(f.backSteps, 1);
    }

    void sharingSwitchesAreChangesToo() {
        // Changing only the sharing must neither be lost silently nor leave without asking.
        EditorFixture f;
        f.seed(QStringLiteral("pag_1"), QStringLiteral("<p>a</p>"), false, {}, QStringLiteral("dashboard"));
        f.open(QStringLiteral("pag_1"));
        QVERIFY(!f.editor->communityBox()->isVisible());
        f.editor->publicSwitch()->click();
        QVERIFY(f.editor->isPublic());
        QVERIFY(f.editor->isDirty());
        QVERIFY(f.editor->communityBox()->isVisible());
        // Public without a token yet: no link.
        QVERIFY(!f.editor->linkBox()->isVisible());
        // One click turns the community flag off, so it was on as soon as the page became public.
        f.editor->communitySwitch()->click();
        QVERIFY(!f.editor->communityVisible());
        // Off and on again: the community flag is back on.
        f.editor->publicSwitch()->click();
        // The pair of clicks ends in public again. Going public sets the community flag anew, so
        // the earlier choice to turn it off is not remembered.
        f.editor->publicSwitch()->click();
        QVERIFY(f.editor->communityVisible());
        // discardAnswer is still false, so the editor stays open and the test can go on with it.
        f.editor->requestBack();
        QCOMPARE(f.questions, 1);
        // Deselecting the template keeps the stored id.
        QTest::mouseClick(f.editor->templateChip(QStringLiteral("dashboard")), Qt::LeftButton);
        QVERIFY(!(f.editor->selectedTemplateId()));
        TestSupport::run(f.editor->_savePage());
        const Page row = f.row(QStringLiteral("pag_1"));
        QVERIFY(row.isPublic);
        // The editor has no template chosen, but an update does not clear a stored template id, so
        // the row keeps its own.
        QCOMPARE(row.templateId, QStringLiteral("dashboard"));
        QCOMPARE(row.htmlContent, QStringLiteral("<p>a</p>"));
    }

    void anUnloadedPageIsReadFromTheStore() {
        EditorFixture f;
        f.seed(QStringLiteral("pag_1"), QStringLiteral("<p>stored</p>"));
        // The list has not been loaded, so the page can come only from the store.
        f.open(QStringLiteral("pag_1"), false);
        QVERIFY(!f.editor->isNotFound());
        QCOMPARE(f.editor->sourceField()->text(), QStringLiteral("<p>stored</p>"));
        f.editor->titleField()->setText(QStringLiteral("Renamed"));
        TestSupport::run(f.editor->_savePage());
        // Saved over the same page, not as a new one.
        const QList<Page> rows = TestSupport::run(f.db()->getByWorkspace<Page>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, QStringLiteral("Renamed"));
    }

    void anUnknownPageIsNotFound() {
        EditorFixture f;
        f.open(QStringLiteral("pag_missing"));
        QVERIFY(f.editor->isNotFound());
        // Saving here must not turn into creating a page: the editor was opened with an id, and
        // that page does not exist.
        TestSupport::run(f.editor->_savePage());
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Page>(QStringLiteral("ws_1"))).isEmpty());
        // The first button found in the not-found view is the one that leads back, and it leaves
        // without a question.
        auto* back = f.editor->findChild<QPushButton*>();
        QVERIFY(back);
        back->click();
        QCOMPARE(f.backSteps, 1);
    }

    void leavingDuringASaveDoesNotAsk() {
        EditorFixture f;
        f.open(std::nullopt);
        f.editor->titleField()->setText(QStringLiteral("T"));
        // The task is kept instead of being run to its end, which holds the editor in the middle
        // of the save for the checks below.
        auto saving = f.editor->_savePage();
        QVERIFY(f.editor->isSaving());
        QVERIFY(!f.editor->saveButton()->isEnabled());
        f.editor->requestBack();
        // The typed title would normally raise the question, but it is already being saved, so the
        // editor leaves at once.
        QCOMPARE(f.questions, 0);
        QCOMPARE(f.backSteps, 1);
        // Runs the save to its end while the fixture is still alive, since the task works with the
        // editor and the store.
        TestSupport::run(std::move(saving));
    }

    void gutterFollowsTheTextAndTheScroll() {
        EditorFixture f;
        f.open(std::nullopt);
        HtmlSourceField* field = f.editor->sourceField();
        QCOMPARE(field->lineNumberCount(), 1);
        QCOMPARE(field->gutter()->width(), 40);
        field->setText(QStringLiteral("<p>x</p>\n").repeated(150));
        // The 150 line feeds make 151 lines, the last one empty. Three digits widen the gutter
        // from 40 to 48.
        QCOMPARE(field->lineNumberCount(), 151);
        QCOMPARE(field->gutter()->width(), 48);
        saveScreenshot(&f.window, QStringLiteral("page_editor_source"));
        QScrollBar* fieldBar = field->editor()->verticalScrollBar();
        QScrollBar* gutterBar = field->gutter()->verticalScrollBar();
        // The scroll range is known only after the text has been laid out. Until then the bar
        // would clamp 100 to its smaller maximum, and the offsets compared below would be wrong.
        QTRY_VERIFY(fieldBar->maximum() > 100);
        fieldBar->setValue(100);
        // The gutter has a scroll bar of its own, which must take over the same offset, or the
        // numbers would drift away from their lines.
        QCOMPARE(gutterBar->value(), 100);
        QCOMPARE(field->_lastEditorOffset, 100.0);
    }
};

TOLVANE_TEST_MAIN(PageAddEditPageTest)
#include "tst_page_add_edit_page.moc"
