/*
 * Qt Test checks for the preview screen of a page, the list of a workspace's pages and the cards
 * in that list. ListFixture puts a list or preview into the window of PageViewFixture and records
 * where the list navigates and which deletes it asks about. Screens load asynchronously, so open()
 * and preview() wait for the loading to end before a test compares anything. Actions are started
 * through buttons, menu entries or direct calls, and their results are read back from the snack
 * bar, the clipboard, the recorded lists and the stored rows. Two tests need no fixture: one
 * paints a lone card, the other reads animation lengths.
 */
#include "../../settings/screens/screenshot.h"
#include "../page_view_fixture.h"
#include "core/sync/sync_service.h"
#include "features/pages/screens/page_list_screen.h"
#include "features/pages/screens/page_preview_screen.h"
#include "features/pages/widgets/page_card.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/snack_bar.h"
#include "support/answered.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {
// The screens get the window as parent, which owns them, so the fixture deletes none. The list
// pointer stays null until open() has run, while preview() works without it. Both string lists
// grow for the whole test and are compared complete, order included.
struct ListFixture : PageViewFixture {
    void open() {
        list = new PageListScreen(registry, QStringLiteral("ws_1"), &window);
        list->setNavigate([this](const QString& location) { pushed << location; });
        // deleteAnswer is read when the list asks, not when this callback is set, so one test can
        // refuse a delete and accept the next. The title is recorded either way, which shows that
        // the question was put.
        list->setDeleteConfirmation([this](QWidget*, const QString& title) {
            asked << title;
            return answered(deleteAnswer);
        });
        layout->addWidget(list);
        window.show();
        QTRY_VERIFY(!list->isLoading());
    }
    QString snack() {
        // With no bar on the window this gives an empty text, so QTRY_COMPARE can poll it while
        // the message is still to come.
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }
    // Takes a page id, given HTML or neither. Each call adds another screen to the same layout,
    // and earlier ones stay beside it, so a test can hold several at once.
    PagePreviewScreen* preview(std::optional<QString> id, std::optional<QString> html = std::nullopt) {
        auto* screen =
            new PagePreviewScreen(registry, QStringLiteral("ws_1"), std::move(id), std::move(html), &window);
        layout->addWidget(screen);
        window.show();
        // QVERIFY expands to a plain return and cannot be used in a method that returns a value. A
        // timeout therefore only warns here, and the caller's comparison of shown() is what fails.
        if (!QTest::qWaitFor([screen] { return screen->shown() != PagePreviewScreen::Shown::Loading; }))
            qWarning("the preview did not load");
        return screen;
    }

    PageListScreen* list = nullptr;
    QStringList pushed;
    QStringList asked;
    bool deleteAnswer = false;
};
} // namespace

class PagePreviewAndListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewStates_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("shown");
        // The rows mark the boundary of Empty: a paragraph without text still counts as content,
        // while a source of nothing but spaces and line breaks does not.
        QTest::newRow("empty paragraph is content")
            << QStringLiteral("<p></p>") << int(PagePreviewScreen::Shown::Content);
        QTest::newRow("blank") << QStringLiteral("  \n ") << int(PagePreviewScreen::Shown::Empty);
        QTest::newRow("markup") << QStringLiteral("<h1>{{workspace_name}}</h1>")
                                << int(PagePreviewScreen::Shown::Content);
    }
    void previewStates() {
        QFETCH(QString, html);
        QFETCH(int, shown);
        ListFixture f;
        f.seed(QStringLiteral("pag_1"), html);
        TestSupport::run(f.pages()->loadPages(QStringLiteral("ws_1")));
        PagePreviewScreen* screen = f.preview(QStringLiteral("pag_1"));
        QCOMPARE(int(screen->shown()), shown);
        if (screen->shown() == PagePreviewScreen::Shown::Empty)
            QCOMPARE(screen->messageLabel()->text(), QStringLiteral("This page has no content."));
    }

    void previewFillsPlaceholdersAndTakesTheBackground() {
        ListFixture f;
        NotesCompanion note;
        note.id = QStringLiteral("n1");
        note.workspaceId = QStringLiteral("ws_1");
        note.title = QStringLiteral("n");
        note.content = QString();
        note.deltaJson = QStringLiteral("[]");
        note.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
        TestSupport::run(f.db()->insertRow(note));
        // The row alone is not enough here: the notes are also loaded through their notifier
        // before the preview opens, because the count is expected to be 1.
        TestSupport::run(f.registry.read(notesProvider)->loadNotes(QStringLiteral("ws_1")));
        f.seed(
            QStringLiteral("pag_1"),
            QStringLiteral(
                "<style>body { background-color: red; }</style><h1>{{workspace_name}} {{current_date}}</h1>"
                "<p>{{total_notes}} {{today_focus_time}} {{active_goals}}</p>"),
            true, QStringLiteral("tok"));
        PagePreviewScreen* screen = f.preview(QStringLiteral("pag_1"));
        QCOMPARE(screen->shown(), PagePreviewScreen::Shown::Content);
        QVERIFY(screen->filledHtml().contains(QStringLiteral("<h1>Home Mar 7, 2026</h1>")));
        // The three placeholders become 1, 0h 0m and 0: one note was inserted above, and the test
        // adds no focus time and no goal. The date in the line before is a literal, so it relies
        // on the fixture's today being 7 March 2026.
        QVERIFY(screen->filledHtml().contains(QStringLiteral("<p>1 0h 0m 0</p>")));
        // The CSS name red is expected as F44336, not as pure FF0000, and the same colour has to
        // reach the widget's own Window role. The result is dereferenced, so it must hold a value
        // whenever the body sets a colour.
        QCOMPARE(screen->backgroundColor()->rgba(), QRgb(0xFFF44336));
        QCOMPARE(screen->palette().color(QPalette::Window), QColor(0xF4, 0x43, 0x36));
        // A public page shares its own address.
        QVERIFY(screen->shareButton()->isVisible());
        screen->_sharePublicLink();
        QVERIFY2(f.clipboard->text().endsWith(QStringLiteral("/community/page/tok")),
                 qPrintable(f.clipboard->text()));
        QCOMPARE(f.snack(), QStringLiteral("Link copied to clipboard!"));
        saveScreenshot(&f.window, QStringLiteral("page_preview"));
    }

    void previewNotFoundCases() {
        ListFixture f;
        QCOMPARE(f.preview(QStringLiteral("pag_missing"))->shown(), PagePreviewScreen::Shown::NotFound);
        // Neither an id nor HTML leaves nothing to show, which has to end as NotFound and not stay
        // in Loading.
        QCOMPARE(f.preview(std::nullopt)->shown(), PagePreviewScreen::Shown::NotFound);
        // Given HTML is shown at once, without the share action.
        PagePreviewScreen* given = f.preview(std::nullopt, QStringLiteral("<p>given</p>"));
        QCOMPARE(given->shown(), PagePreviewScreen::Shown::Content);
        // isHidden() is true only for a widget that was itself hidden, while a negated isVisible()
        // would also pass when merely a parent is not shown.
        QVERIFY(given->shareButton()->isHidden());
        // A workspace that is not listed.
        auto* other = new PagePreviewScreen(f.registry, QStringLiteral("ws_gone"), std::nullopt,
                                            QStringLiteral("<p>x</p>"));
        // HTML was given, yet the unknown workspace decides the outcome. The state is read without
        // waiting, so it has to be settled when the constructor returns.
        QCOMPARE(other->shown(), PagePreviewScreen::Shown::WorkspaceNotFound);
        // This screen was built without a parent, so no window deletes it.
        delete other;
        // A public page the server has not given an address yet offers no share.
        f.seed(QStringLiteral("pag_3"), QStringLiteral("<p>soon public</p>"), true);
        PagePreviewScreen* unsent = f.preview(QStringLiteral("pag_3"));
        QCOMPARE(unsent->shown(), PagePreviewScreen::Shown::Content);
        QVERIFY(unsent->shareButton()->isHidden());
        // Emptied first, so a text left there earlier cannot pass for a new link. The call then
        // goes round the hidden button: the method itself has to leave the clipboard alone when
        // there is no address.
        f.clipboard->setText(QString());
        unsent->_sharePublicLink();
        QVERIFY(f.clipboard->text().isEmpty());
        // A stored page whose workspace was never loaded in this run is still shown.
        f.seed(QStringLiteral("pag_2"), QStringLiteral("<p>stored</p>"));
        QCOMPARE(f.preview(QStringLiteral("pag_2"))->shown(), PagePreviewScreen::Shown::Content);
    }

    void listShowsEmptyStateAndOpensTheEditor() {
        ListFixture f;
        f.open();
        // A workspace without pages is expected in state 1; the tests that seed pages expect 2.
        QCOMPARE(f.list->shownState(), 1);
        f.list->createFirstButton()->click();
        f.list->addButton()->click();
        QCOMPARE(f.pushed, (QStringList{QStringLiteral("/workspace/ws_1/page/add"),
                                        QStringLiteral("/workspace/ws_1/page/add")}));
        saveScreenshot(&f.window, QStringLiteral("pages_tab_empty"));
    }

    void cardsOpenToggleAndDelete() {
        ListFixture f;
        f.seed(QStringLiteral("pag_1"), QStringLiteral("<h1>One</h1>"), false, {},
               QStringLiteral("dashboard"));
        f.seed(QStringLiteral("pag_2"), QString());
        f.open();
        QCOMPARE(f.list->shownState(), 2);
        PageCard* card = f.list->cardFor(QStringLiteral("pag_1"));
        QVERIFY(card);
        QCOMPARE(card->accessibleName(), QStringLiteral("Page pag_1, Page is now private"));
        // The click leads to the page and the menu entry to its editor. Navigation only fills the
        // recorded list, so the card stays on screen for the next step.
        QTest::mouseClick(card, Qt::LeftButton);
        card->runMenuEntry(QStringLiteral("edit"));
        QCOMPARE(f.pushed, (QStringList{QStringLiteral("/workspace/ws_1/page/pag_1"),
                                        QStringLiteral("/workspace/ws_1/page/pag_1/edit")}));
        card->runMenuEntry(QStringLiteral("togglePublic"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Page is now public"));
        // The card is looked up again after the toggle, so the check does not depend on the
        // earlier widget surviving an update of the list.
        QTRY_VERIFY(f.list->cardFor(QStringLiteral("pag_1"))->page().isPublic);
        QVERIFY(f.row(QStringLiteral("pag_1")).isPublic);
        saveScreenshot(&f.window, QStringLiteral("pages_tab"));

        // A refused delete deletes nothing; a confirmed one says so.
        f.list->cardFor(QStringLiteral("pag_1"))->runMenuEntry(QStringLiteral("delete"));
        // Waiting for the question comes first; without it the row could be found simply because
        // the delete had not got that far.
        QTRY_COMPARE(f.asked, QStringList{QStringLiteral("Page pag_1")});
        QVERIFY(TestSupport::run(f.db()->getById<Page>(QStringLiteral("pag_1"))));
        f.deleteAnswer = true;
        f.list->cardFor(QStringLiteral("pag_1"))->runMenuEntry(QStringLiteral("delete"));
        QTRY_COMPARE(f.snack(), QStringLiteral("Page deleted"));
        QVERIFY(!TestSupport::run(f.db()->getById<Page>(QStringLiteral("pag_1"))));
        QTRY_VERIFY(!f.list->cardFor(QStringLiteral("pag_1")));
    }

    // What a sync brought (another device's change, a copy kept beside a page) shows at once.
    void aSyncShowsWhatItBrought() {
        ListFixture f;
        f.seed(QStringLiteral("pag_1"));
        f.open();
        TestSupport::run(
            f.db()->customStatement(QStringLiteral("UPDATE pages SET title = 'Renamed' WHERE id = 'pag_1'")));
        f.seed(QStringLiteral("pag_2"), QStringLiteral("<p>theirs</p>"), false, {}, {},
               QStringLiteral("Page pag_1 (from another device)"));
        // The rename was written before the second page, so a list that already shows pag_2 has to
        // know the new title as well. That is why the next comparison does not wait.
        QTRY_VERIFY(f.list->cardFor(QStringLiteral("pag_2")));
        QCOMPARE(f.list->cardFor(QStringLiteral("pag_1"))->page().title, QStringLiteral("Renamed"));
    }

    // A card's title starts where the language's lines start: at the right in Arabic.
    void theCardTitleStartsWhereLinesStart_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void theCardTitleStartsWhereLinesStart() {
        QFETCH(bool, rightToLeft);
        PageModel page;
        page.id = QStringLiteral("pag_1");
        page.title = QStringLiteral("Plan");
        PageCard card(
            page, {}, {}, {}, {},
            PageCard::Colors{QColor(0x5B, 0x4E, 0xE8), QColor(0x3F, 0x35, 0xB5), QColor(0x80, 0x80, 0x80)});
        // As in the application: the whole application turns, the card with it.
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The direction belongs to the whole process, and a failing QVERIFY leaves the function
        // early. The guard resets it on every way out, so later tests do not run from right to
        // left.
        const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
        card.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        card.resize(400, PageCard::kHeight);
        const QImage image = card.grab().toImage();
        // The title is the only pure white in the band above the chip.
        int left = image.width();
        // The start values are crossed on purpose: if no white pixel is found, right stays -1 and
        // left stays at the image width, and the check that right is greater than left fails.
        int right = -1;
        for (int y = PageCard::kHeight - 80; y < PageCard::kHeight - 48; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limit of 240 passes over the blended edges of the letters. In an image 400
                // wide, a right-to-left title must then begin beyond 200 and end beyond 360, and a
                // left-to-right one must begin before 40 and end before 200.
                if (c.red() > 240 && c.green() > 240 && c.blue() > 240) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY(right > left);
        if (rightToLeft)
            QVERIFY2(left > image.width() / 2 && right > image.width() - 40,
                     qPrintable(QString::number(left)));
        else
            QVERIFY2(right < image.width() / 2 && left < 40, qPrintable(QString::number(right)));
    }

    void entryAnimationLengths() {
        // The expected values fit 250 ms plus 40 ms for each position, held at position 6: 250 + 6
        // × 40 = 490, and position 40 gets the same 490.
        QCOMPARE(PageListScreen::revealDurationMs(0), 250);
        QCOMPARE(PageListScreen::revealDurationMs(1), 290);
        QCOMPARE(PageListScreen::revealDurationMs(6), 490);
        QCOMPARE(PageListScreen::revealDurationMs(40), 490);
    }

    void manyPagesBuildOnlyVisibleCardsAndDrawEachOnce() {
        ListFixture f;
        for (int i = 0; i < 500; ++i)
            f.seed(QStringLiteral("pag_%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("<h2>Page %1</h2><p>text</p>").arg(i));
        f.open();
        QCOMPARE(f.list->shownState(), 2);
        // The bound is far below the 500 seeded pages, so a list that builds a card for every page
        // fails here.
        QVERIFY(f.list->visibleCards().size() < 12);
        QScrollBar* bar = f.list->scrollArea()->verticalScrollBar();
        const auto pass = [&] {
            for (int step = 0; step <= 20; ++step) {
                // Runs from top to bottom in ten steps and back in ten: step 10 gives the maximum,
                // step 15 gives 20 - 15 = 5 and so half of it. Multiplying before the integer
                // division matters, since a step below 10 divided first would give 0.
                bar->setValue(bar->maximum() * (step <= 10 ? step : 20 - step) / 10);
                QCoreApplication::processEvents();
                f.window.repaint();
            }
        };
        pass();
        // The counter is static and shared by all cards, so the second pass is judged by whether
        // it moves. Requiring more than 20 makes sure there were drawings that could have been
        // repeated.
        const int drawn = PageThumbnails::renderCount();
        QVERIFY(drawn > 20);
        // Scrolling over pages already drawn draws nothing again.
        pass();
        QCOMPARE(PageThumbnails::renderCount(), drawn);
        QVERIFY(f.list->visibleCards().size() < 12);
    }
};

TOLVANE_TEST_MAIN(PagePreviewAndListTest)
#include "tst_page_preview_and_list.moc"
