#include "../../settings/screens/screenshot.h"
#include "../note_view_fixture.h"
#include "../widgets/checklist_clicks.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/utils/text_caps.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/notes_list.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/sharing_bottom_sheet.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kStoredDelta = QString::fromUtf8(
    "[{\"insert\":\"Plan\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},{\"insert\":\"buy "
    "milk\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}}]");

// A note of a heading over three checklist items, with the items' states as given.
QString tripDelta(bool alpha, bool bravo, bool charlie) {
    const auto item = [](bool checked) {
        return QJsonObject{
            {QStringLiteral("list"), checked ? QStringLiteral("checked") : QStringLiteral("unchecked")}};
    };
    Delta delta;
    delta.insert(QStringLiteral("Trip"));
    delta.insert(QStringLiteral("\n"), QJsonObject{{QStringLiteral("header"), 1}});
    delta.insert(QStringLiteral("Alpha"));
    delta.insert(QStringLiteral("\n"), item(alpha));
    delta.insert(QStringLiteral("Bravo"));
    delta.insert(QStringLiteral("\n"), item(bravo));
    delta.insert(QStringLiteral("Charlie"));
    delta.insert(QStringLiteral("\n"), item(charlie));
    return delta.normalized().toJson();
}

struct PageFixture : NoteViewFixture {
    void open(std::optional<QString> id) {
        page = new NoteAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        page->setBackStep([this] { ++backSteps; });
        page->setDiscardConfirmation([this](QWidget*) {
            ++asked;
            return answered(answer);
        });
        page->setFileDialogs(&dialogs);
        layout->addWidget(page);
        window.show();
        QTRY_VERIFY(!page->isLoading());
    }
    // The stored note "Groceries" (id "1"), opened.
    void openStoredNote() {
        seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"), kStoredDelta);
        open(QStringLiteral("1"));
    }
    void type(const QString& text) {
        page->editor()->setFocus();
        QTextCursor cursor = page->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        page->editor()->setTextCursor(cursor);
        QTest::keyClicks(page->editor(), text);
    }
    QString snack() {
        SnackBar* bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = home.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    TestHome home;
    FakeFileDialogs dialogs;
    NoteAddEditPage* page = nullptr;
    int backSteps = 0;
    int asked = 0;
    bool answer = false;
};
} // namespace

class NoteAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStoredDeltaIsLoadedWithItsSettings() {
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"),
               kStoredDelta, true, QStringLiteral("tok"));
        f.open(QStringLiteral("1"));
        QVERIFY(f.page->note().has_value());
        QCOMPARE(f.page->titleField()->text(), QStringLiteral("Groceries"));
        QCOMPARE(f.page->paperColor(), QStringLiteral("#FFF9E6"));
        QCOMPARE(f.page->deltaJson(), kStoredDelta);
        // The note opens at its beginning, with its heading look in place.
        QCOMPARE(f.page->editor()->textCursor().position(), 0);
        QCOMPARE(f.page->editor()->document()->begin().blockFormat().headingLevel(), 1);
        QCOMPARE(f.page->editor()->document()->defaultFont().pixelSize(), 16);
        QVERIFY(f.page->isPublicNotifier()->state());
        QCOMPARE(f.page->publicTokenNotifier()->state(), std::optional<QString>(QStringLiteral("tok")));
        QVERIFY(f.page->autoSaveEnabled());
        QCOMPARE(f.page->appBarTitle()->text(), QStringLiteral("Edit Note"));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Edit Note"));
        // A stored title starts the word count; opening writes nothing.
        QTRY_COMPARE(f.page->wordCount(), 3);
        QCOMPARE(f.page->wordCountLabel()->text(), QStringLiteral("3 words"));
        TestSupport::settle(*f.db());
        QVERIFY(!f.page->autoSaveTimer()->isActive());
        saveScreenshot(&f.window, QStringLiteral("note_editor"));
    }

    // The running application has a style sheet of its own; polishing the page under it must
    // not take the paper's title font or text colour away from a note opened for editing.
    void theTitleAndTextKeepTheirLookUnderTheApplicationStyleSheet() {
        qApp->setStyleSheet(QStringLiteral("QToolTip { color: red; } QDialog { color: white; }"));
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"),
               kStoredDelta, false, std::nullopt, QStringLiteral("#FFFFFF"));
        f.open(QStringLiteral("1"));
        TestSupport::settle(*f.db());
        QCOMPARE(f.page->titleField()->font().pixelSize(), 22);
        QVERIFY(f.page->titleField()->font().bold());
        QCOMPARE(f.page->titleField()->palette().color(QPalette::Text), QColor(0x21, 0x21, 0x21));
        QCOMPARE(f.page->editor()->palette().color(QPalette::Text), QColor(0x21, 0x21, 0x21));
        QCOMPARE(f.page->editor()->document()->defaultFont().pixelSize(), 16);
        // On a dark paper the title turns light with the text.
        f.page->setPaperColor(QStringLiteral("#1a1a1a"));
        QCOMPARE(f.page->editor()->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));
        QCOMPARE(f.page->titleField()->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    void legacyRowsFallBackToTheirHtml_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("empty delta, html")
            << "<h2>From the web</h2><p>Hi <b>there</b><script>x()</script></p>"
            << ""
            << "[{\"insert\":\"From the "
               "web\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},{\"insert\":\"Hi "
               "\"},{\"insert\":\"there\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"
            << true;
        QTest::newRow("unreadable delta") << "<p>Kept</p>"
                                          << "{not json"
                                          << "[{\"insert\":\"Kept\\n\"}]" << true;
        QTest::newRow("delta not a list") << "<p>Kept</p>"
                                          << "{\"ops\":[]}"
                                          << "[{\"insert\":\"Kept\\n\"}]" << true;
        QTest::newRow("empty body")
            << "" << kStoredDelta
            << "[{\"insert\":\"⚠️ This note appears empty. Edit and re‑save to restore content.\\n\"}]"
            << false;
        QTest::newRow("empty paragraph")
            << "<p><br/></p>" << kStoredDelta
            << "[{\"insert\":\"⚠️ This note appears empty. Edit and re‑save to restore content.\\n\"}]"
            << false;
    }
    void legacyRowsFallBackToTheirHtml() {
        QFETCH(QString, content);
        QFETCH(QString, delta);
        QFETCH(QString, expected);
        QFETCH(bool, autoSave);
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("T"), content, delta);
        f.open(QStringLiteral("1"));
        QCOMPARE(f.page->deltaJson(), expected);
        QCOMPARE(f.page->autoSaveEnabled(), autoSave);
        // The stored row is never touched by opening.
        QCOMPARE(f.row(QStringLiteral("1"))->content, content);
        if (!autoSave) {
            f.type(QStringLiteral(" more"));
            QVERIFY(!f.page->autoSaveTimer()->isActive());
        }
    }

    void anUnknownNoteIsNotFoundAndNeverCreated() {
        PageFixture f;
        f.open(QStringLiteral("nowhere"));
        QVERIFY(f.page->isNotFound());
        TestSupport::run(f.page->_save(false));
        QVERIFY(f.rows().isEmpty());
    }

    // A new note starts in its title, Enter or Tab go on to the text, Ctrl+Tab leaves the text
    // and Ctrl+S saves.
    void theKeyboardMovesThroughANewNote() {
        PageFixture f;
        f.open(std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->titleField()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Week"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->editor()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("one"));
        QTRY_COMPARE(f.page->wordCountLabel()->text(), QStringLiteral("1 word"));
        // Tab writes into the text; Ctrl+Tab leaves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->editor()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != f.page->editor());
        f.page->editor()->setFocus();
        QTest::keyClick(f.page->editor(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().title, QStringLiteral("Week"));
        QCOMPARE(f.rows().first().content, QStringLiteral("one\t\n"));
    }

    // Opened as the application's navigator opens it (built without a window, then shown and
    // given the focus as a whole), a new note still starts in its title: the first Space
    // writes into it instead of pressing Back.
    void aNewNoteShownByTheNavigatorStartsInItsTitle() {
        PageFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto* page = new NoteAddEditPage(f.registry, QStringLiteral("ws_1"), std::nullopt);
        f.layout->addWidget(page);
        page->show();
        page->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->titleField()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Trip plan"));
        QCOMPARE(page->titleField()->text(), QStringLiteral("Trip plan"));
        QVERIFY(page->isVisible());
    }

    void typingSavesTwoSecondsAfterTheLastChangeAndTheStatusStaysSaved() {
        PageFixture f;
        f.openStoredNote();
        const int syncsBefore = f.sync->syncCalls;
        f.type(QStringLiteral(" and eggs"));
        QVERIFY(f.page->autoSaveTimer()->isActive());
        QCOMPARE(f.page->autoSaveTimer()->interval(), 2000);
        QCOMPARE(f.page->saveStatus(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 1, 4000);
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Saved"));
        const Note row = *f.row(QStringLiteral("1"));
        QVERIFY(row.deltaJson.contains(QStringLiteral("buy milk and eggs")));
        QCOMPARE(row.content, QStringLiteral("Plan\nbuy milk and eggs\n"));
        QCOMPARE(row.paperColor, QStringLiteral("#FFF9E6"));
        // The sync waits for a pause in the writing.
        QCOMPARE(f.sync->syncCalls, syncsBefore);
        QVERIFY(f.page->syncTimer()->isActive());
        // "Saved" stays until the next change: it still shows once the word count and the store
        // have nothing left to do (the quiet pause before the sync is the only timer left).
        QTRY_VERIFY(!f.page->wordCountTimer()->isActive() && !f.page->autoSaveTimer()->isActive());
        TestSupport::settle(*f.db());
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Saved"));
        QCOMPARE(f.backSteps, 0);
        f.type(QStringLiteral("!"));
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Not saved"));
    }

    // A click on a formatting button leaves the keyboard in the text, as in any desktop editor;
    // the buttons are still reached with Tab.
    void toolbarClicksKeepTheTypingInTheText() {
        PageFixture f;
        f.open(std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.type(QStringLiteral("one "));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->editor()));
        const auto buttons =
            f.page->findChild<QWidget*>(QStringLiteral("QuillToolbar"))->findChildren<QToolButton*>();
        QToolButton* visible = nullptr;
        for (QToolButton* b : buttons)
            if (b->isVisible() && !visible)
                visible = b;
        QVERIFY(visible);
        QCOMPARE(visible->focusPolicy(), Qt::TabFocus);
        QTest::mouseClick(visible, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->editor()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("two"));
        QVERIFY(f.page->editor()->toPlainText().contains(QStringLiteral("two")));
        // A click on one of the toolbar's tabs leaves the keyboard in the text too.
        auto* tab = f.page->findChild<QWidget*>(QStringLiteral("QuillToolbar"))->findChild<QPushButton*>();
        QVERIFY(tab);
        QTest::mouseClick(tab, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->editor()));
        // The button above was Bold; Ctrl+B turns it off for what is typed next and on again.
        QTest::keyClick(f.page->editor(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(f.page->editor(), QStringLiteral("off"));
        QTest::keyClick(f.page->editor(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(f.page->editor(), QStringLiteral("on"));
        QCOMPARE(f.page->deltaJson(),
                 QStringLiteral("[{\"insert\":\"one \"},{\"insert\":\"two\",\"attributes\":{\"bold\":true}},"
                                "{\"insert\":\"off\"},{\"insert\":\"on\",\"attributes\":{\"bold\":true}},{"
                                "\"insert\":\"\\n\"}]"));
    }

    void aNewLineLeavesTheHeadingAndTheLinkBehind() {
        PageFixture f;
        f.open(std::nullopt);
        f.type(QStringLiteral("Plan"));
        f.page->controller()->formatSelection(QStringLiteral("header"), 1);
        QTest::keyClick(f.page->editor(), Qt::Key_Return);
        QTest::keyClicks(f.page->editor(), QStringLiteral("text"));
        QCOMPARE(f.page->deltaJson(),
                 QStringLiteral("[{\"insert\":\"Plan\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
                                "{\"insert\":\"text\\n\"}]"));
        QVERIFY(!f.page->editor()->textCursor().charFormat().font().bold());
        // A new line after a link keeps the highlight but not the link.
        f.page->controller()->formatSelection(QStringLiteral("background"), QStringLiteral("#ffeb3b"));
        f.page->controller()->formatSelection(QStringLiteral("link"), QStringLiteral("https://example.org"));
        QTest::keyClicks(f.page->editor(), QStringLiteral("site"));
        QTest::keyClick(f.page->editor(), Qt::Key_Return);
        QTest::keyClicks(f.page->editor(), QStringLiteral("next"));
        QVERIFY2(
            f.page->deltaJson().endsWith(QStringLiteral(
                "{\"insert\":\"next\",\"attributes\":{\"background\":\"#ffeb3b\"}},{\"insert\":\"\\n\"}]")),
            qPrintable(f.page->deltaJson()));
    }

    void cursorMovesAloneWriteNothing() {
        PageFixture f;
        f.openStoredNote();
        QTextCursor cursor = f.page->editor()->textCursor();
        cursor.setPosition(2);
        f.page->editor()->setTextCursor(cursor);
        TestSupport::run(f.page->_save(true));
        QCOMPARE(f.page->autoSavesWritten(), 0);
        QCOMPARE(f.sync->syncCalls, 0);
        // Typing and undoing it is no change either.
        f.type(QStringLiteral("x"));
        f.page->editor()->undo();
        TestSupport::run(f.page->_save(true));
        QCOMPARE(f.page->autoSavesWritten(), 0);
        // The paper colour is.
        f.page->setPaperColor(QStringLiteral("#1a1a1a"));
        TestSupport::run(f.page->_save(true));
        QCOMPARE(f.page->autoSavesWritten(), 1);
        QCOMPARE(f.row(QStringLiteral("1"))->paperColor, QStringLiteral("#1a1a1a"));
    }

    void leavingWithAPendingSaveSavesIt() {
        PageFixture f;
        f.openStoredNote();
        f.type(QStringLiteral(" now"));
        QVERIFY(f.page->autoSaveTimer()->isActive());
        TestSupport::run(f.page->leave());
        QCOMPARE(f.backSteps, 1);
        QCOMPARE(f.asked, 0);
        QVERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("buy milk now")));

        // Closed another way (the page destroyed) with a change still waiting: saved as well.
        PageFixture g;
        g.seed(QStringLiteral("2"), QStringLiteral("Other"), QStringLiteral("Plan buy milk"), kStoredDelta);
        g.open(QStringLiteral("2"));
        g.type(QStringLiteral(" later"));
        delete g.page;
        QTRY_VERIFY(g.row(QStringLiteral("2"))->deltaJson.contains(QStringLiteral("buy milk later")));
    }

    // A save still running when the page goes (its document is being written out on a worker)
    // is not lost, automatic or by hand; and the back button during an automatic save waits for
    // it, then saves what was typed since, without asking.
    void aSaveInFlightIsNeverLost_data() {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("automatic") << true;
        QTest::newRow("by hand") << false;
    }
    void aSaveInFlightIsNeverLost() {
        QFETCH(bool, automatic);
        {
            PageFixture f;
            f.openStoredNote();
            f.type(QStringLiteral(" now"));
            QCoro::Task<bool> running = f.page->_save(automatic);
            delete f.page;
            QTRY_VERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("buy milk now")));
            // The running save ends (written or stopped, depending on how far it had come).
            (void)TestSupport::run(std::move(running));
        }
        if (!automatic)
            return;
        PageFixture f;
        f.openStoredNote();
        f.type(QStringLiteral(" now"));
        QCoro::Task<bool> running = f.page->_save(true);
        f.type(QStringLiteral(" and later"));
        TestSupport::run(f.page->leave());
        QCOMPARE(f.asked, 0);
        QCOMPARE(f.backSteps, 1);
        QVERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("buy milk now and later")));
        QCOMPARE(f.page->autoSavesWritten(), 2);
        QVERIFY(TestSupport::run(std::move(running)));
    }

    void leavingANewNoteWithContentAsks() {
        PageFixture f;
        f.open(std::nullopt);
        QCOMPARE(f.page->appBarTitle()->text(), QStringLiteral("New Note"));
        // Nothing typed: leaves at once.
        TestSupport::run(f.page->leave());
        QCOMPARE(f.backSteps, 1);
        QCOMPARE(f.asked, 0);
        f.type(QStringLiteral("Draft"));
        // A new note is never saved by itself.
        QVERIFY(!f.page->autoSaveTimer()->isActive());
        TestSupport::run(f.page->leave());
        QCOMPARE(f.asked, 1);
        QCOMPARE(f.backSteps, 1);
        f.answer = true;
        TestSupport::run(f.page->leave());
        QCOMPARE(f.asked, 2);
        QCOMPARE(f.backSteps, 2);
        QVERIFY(f.rows().isEmpty());
    }

    void aSaveByHandChecksItsInputAndCreatesTheNote() {
        PageFixture f;
        f.open(std::nullopt);
        // A body of blanks only cannot be saved.
        f.type(QStringLiteral("   "));
        f.page->titleField()->setText(QStringLiteral("T"));
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        QCOMPARE(f.snack(), QStringLiteral("Cannot save empty note – please add some content."));
        f.type(QStringLiteral("one  two"));
        QTest::keyClick(f.page->editor(), Qt::Key_Return);
        f.type(QStringLiteral("three"));
        f.page->titleField()->setText(QStringLiteral("  "));
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        QCOMPARE(f.snack(), QStringLiteral("Please enter a title"));
        QTRY_COMPARE(f.page->wordCount(), 3);
        f.page->titleField()->setText(QStringLiteral(" Week plan "));
        f.page->setPaperColor(QStringLiteral("#F0F8FF"));
        QVERIFY(TestSupport::run(f.page->_save(false)));
        QCOMPARE(f.backSteps, 1);
        const QList<Note> rows = f.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, QStringLiteral("Week plan"));
        QCOMPARE(rows.first().paperColor, QStringLiteral("#F0F8FF"));
        QCOMPARE(rows.first().deltaJson, QString::fromUtf8("[{\"insert\":\"   one  two\\nthree\\n\"}]"));
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Saved"));
    }

    // Nothing longer than a note may be goes into the editor: an import whose file or whose note
    // is too long and a paste are each refused, the user told by how much, and the note stays as
    // it was.
    void aNoteLongerThanANoteMayBeIsRefusedAtEveryDoor() {
        PageFixture f;
        f.openStoredNote();
        const qsizetype cap = TextCaps::madeCap(u"delta_json");
        const QString tooLong = t().noteTooLong(0, cap).section(QLatin1Char(':'), 0, 0);

        // A file of few characters whose formatting makes a note over the cap.
        QByteArray html;
        for (int i = 0; i < 250'000; ++i)
            html += "<b>a</b><i>b</i>";
        f.dialogs.answers.enqueue(f.writeFile(QStringLiteral("dense.html"), html));
        TestSupport::run(f.page->_importHtml());
        QVERIFY2(f.snack().startsWith(tooLong), qPrintable(f.snack()));
        QCOMPARE(f.page->deltaJson(), kStoredDelta);

        // A file too large to hold a note is not read at all.
        const QString huge = f.writeFile(QStringLiteral("huge.md"), "#");
        QVERIFY(QFile::resize(huge, 4 * cap + 1));
        f.dialogs.answers.enqueue(huge);
        TestSupport::run(f.page->_importMarkdown());
        QCOMPARE(f.snack(), t().noteTooLong(4 * cap + 1, cap));
        QCOMPARE(f.page->deltaJson(), kStoredDelta);

        QMimeData pasted;
        pasted.setText(QString(cap + 1, QLatin1Char('p')));
        f.page->editor()->pasteMimeData(&pasted);
        QCOMPARE(f.snack(), t().noteTooLong(cap + 1, cap));
        QCOMPARE(f.page->deltaJson(), kStoredDelta);
    }

    // A note can still grow past its cap after each door let a part in (a paste is measured as
    // text, and the stored form spells each of these characters out in six): its save is refused,
    // the user told by how much, and the stored note stays as it was.
    void aNoteGrownPastItsCapIsNotSaved() {
        PageFixture f;
        f.openStoredNote();
        const qsizetype cap = TextCaps::madeCap(u"delta_json");
        const QString tooLong = t().noteTooLong(0, cap).section(QLatin1Char(':'), 0, 0);
        const QString line = QString(999, QChar(0x0001)) + QLatin1Char('\n');
        QString text;
        for (qsizetype lines = cap / (999 * 6) + 2; lines > 0; --lines)
            text += line;
        QVERIFY(text.size() < cap / 5);
        QElapsedTimer clock;
        clock.start();
        QMimeData pasted;
        pasted.setText(text);
        f.page->editor()->pasteMimeData(&pasted);
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        QVERIFY2(f.snack().startsWith(tooLong), qPrintable(f.snack()));
        QCOMPARE(f.backSteps, 0);
        QCOMPARE(f.rows().first().deltaJson, kStoredDelta);
        qInfo("A note of %lld characters refused in %lld ms", qint64(text.size()), clock.elapsed());
    }

    void aFailedSaveKeepsThePageAndSaysSo() {
        PageFixture f;
        f.openStoredNote();
        TestSupport::run(f.db()->customStatement(QStringLiteral("DROP TABLE notes")));
        f.type(QStringLiteral("!"));
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        QCOMPARE(f.backSteps, 0);
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Error"));
        // In plain words; the statement is in the log only.
        QCOMPARE(f.snack(), t().storeWriteFailedChangeKept());
        QVERIFY(!f.page->isSaving());
        QVERIFY(f.page->saveButton()->isVisible());
        // Read by its word alone, without the emoji shown before it.
        QCOMPARE(f.page->saveButton()->accessibleName(), t().save());
    }

    // A store that refuses its file (here its log was deleted under it) fails every save the
    // same way: the change stays on the page, which says why, for an automatic save too.
    void aStoreThatRefusesItsFileKeepsTheChangeAndSaysWhy() {
        PageFixture f;
        f.openStoredNote();
        // The log of the fixture's store.
        QVERIFY(QFile::remove(f.store.filePath() + QStringLiteral(".view-wal")));
        f.type(QStringLiteral("!"));
        QTRY_COMPARE_WITH_TIMEOUT(f.snack(), t().storeUnusableChangeKept(), 5000);
        QCOMPARE(f.page->saveStatus(), QStringLiteral("Error"));
        QVERIFY(f.page->hasUnsavedChanges());
        QVERIFY(f.page->editor()->toPlainText().contains(QLatin1Char('!')));
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        QCOMPARE(f.snack(), t().storeUnusableChangeKept());
        QVERIFY(f.page->hasUnsavedChanges());
        QCOMPARE(f.backSteps, 0);
    }

    void aTemplateReplacesTheBodyAndIsSaved() {
        PageFixture f;
        f.openStoredNote();
        QStringList offered;
        f.page->setTemplateChooser([&offered](QWidget*, const QStringList& names) {
            offered = names;
            return answered(std::optional<int>());
        });
        TestSupport::run(f.page->_applyTemplate());
        QVERIFY(offered.contains(QStringLiteral("Meeting Notes")));
        QCOMPARE(f.page->deltaJson(), kStoredDelta);
        QCOMPARE(f.snack(), QString());

        f.page->setTemplateChooser([](QWidget*, const QStringList& names) {
            return answered(std::optional<int>(int(names.indexOf(QStringLiteral("Meeting Notes")))));
        });
        TestSupport::run(f.page->_applyTemplate());
        QCOMPARE(f.snack(), QStringLiteral("Template applied"));
        QVERIFY(f.page->deltaJson().startsWith(QString::fromUtf8(
            "[{\"insert\":\"Meeting Notes\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}}")));
        QCOMPARE(f.page->titleField()->text(), QStringLiteral("Groceries"));
        QCOMPARE(f.page->editor()->textCursor().position(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 1, 4000);
        QVERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("Attendees")));
        // One undo brings the old body back.
        f.page->editor()->undo();
        QCOMPARE(f.page->deltaJson(), kStoredDelta);
    }

    // The two reported sequences through the whole page and its store: ticking Bravo stores
    // Bravo alone; in the reopened note, ticking any box leaves the heading above the list as
    // it is and changes that box alone, on screen and in the stored note.
    void tickingBoxesOnThePageStoresThatItemAlone() {
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Trip"), QStringLiteral("Trip Alpha Bravo Charlie"),
               tripDelta(false, false, false));
        f.open(QStringLiteral("1"));
        QVERIFY(clickChecklistBox(f.page->editor(), 2));
        QCOMPARE(f.page->deltaJson(), tripDelta(false, true, false));
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 1, 4000);
        QCOMPARE(f.row(QStringLiteral("1"))->deltaJson, tripDelta(false, true, false));

        delete f.page;
        f.open(QStringLiteral("1"));
        QCOMPARE(f.page->deltaJson(), tripDelta(false, true, false));
        bool ticks[3] = {false, true, false};
        const auto shownTicks = [&f] {
            QList<bool> shown;
            for (QTextBlock block = f.page->editor()->document()->begin().next(); block.isValid();
                 block = block.next())
                shown << (block.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked);
            return shown;
        };
        for (const int item : {0, 2, 1, 0}) {
            QVERIFY(clickChecklistBox(f.page->editor(), item + 1));
            ticks[item] = !ticks[item];
            QCOMPARE(f.page->deltaJson(), tripDelta(ticks[0], ticks[1], ticks[2]));
            QCOMPARE(shownTicks(), (QList<bool>{ticks[0], ticks[1], ticks[2]}));
            const QTextBlock first = f.page->editor()->document()->begin();
            QCOMPARE(first.text(), QStringLiteral("Trip"));
            QCOMPARE(first.blockFormat().headingLevel(), 1);
            QCOMPARE(first.blockFormat().marker(), QTextBlockFormat::MarkerType::NoMarker);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 1, 4000);
        QCOMPARE(f.row(QStringLiteral("1"))->deltaJson, tripDelta(ticks[0], ticks[1], ticks[2]));
    }

    // A template over a note with text offers Undo in its message; Undo brings the note's own
    // document back, and that is what the automatic save stores.
    void aTemplateOverTextOffersUndo() {
        PageFixture f;
        f.openStoredNote();
        f.page->setTemplateChooser([](QWidget*, const QStringList& names) {
            return answered(std::optional<int>(int(names.indexOf(QStringLiteral("Meeting Notes")))));
        });
        TestSupport::run(f.page->_applyTemplate());
        QCOMPARE(f.snack(), QStringLiteral("Template applied"));
        QPushButton* undo = SnackBar::current(&f.window)->actionButton();
        QVERIFY(undo && undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        QVERIFY(f.page->deltaJson() != kStoredDelta);
        // Even once the automatic save has stored the template, Undo still brings the text back.
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 1, 4000);
        QVERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("Attendees")));
        QVERIFY(SnackBar::current(&f.window) && SnackBar::current(&f.window)->actionButton() == undo);
        undo->click();
        QCOMPARE(f.page->deltaJson(), kStoredDelta);
        QCOMPARE(f.snack(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(f.page->autoSavesWritten(), 2, 4000);
        QCOMPARE(f.row(QStringLiteral("1"))->deltaJson, kStoredDelta);
    }

    void importAndExportGoThroughTheFileDialog() {
        PageFixture f;
        f.open(std::nullopt);
        f.page->titleField()->setText(QStringLiteral("Trip: day #1"));
        // Cancelled: nothing happens.
        TestSupport::run(f.page->_importHtml());
        QCOMPARE(f.snack(), QString());
        QCOMPARE(f.dialogs.requests.last().extensions,
                 (QStringList{QStringLiteral("html"), QStringLiteral("htm")}));

        f.dialogs.answers.enqueue(f.writeFile(QStringLiteral("in.md"), "# Heading\n\n- [ ] task\n"));
        TestSupport::run(f.page->_importMarkdown());
        QCOMPARE(f.snack(), QStringLiteral("Import successful"));
        QCOMPARE(f.dialogs.requests.last().extensions,
                 (QStringList{QStringLiteral("md"), QStringLiteral("markdown")}));
        QCOMPARE(f.page->deltaJson(),
                 QString::fromUtf8(
                     "[{\"insert\":\"Heading\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},{"
                     "\"insert\":\"task\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}}]"));

        f.dialogs.answers.enqueue(f.writeFile(QStringLiteral("empty.html"), "<script>only()</script>"));
        TestSupport::run(f.page->_importHtml());
        QCOMPARE(f.snack(), QStringLiteral("Import failed: Invalid HTML"));
        QVERIFY(f.page->deltaJson().contains(QStringLiteral("Heading")));

        f.dialogs.answers.enqueue(f.home.path() + QStringLiteral("/missing.html"));
        TestSupport::run(f.page->_importHtml());
        QVERIFY(f.snack().startsWith(QStringLiteral("Import failed: ")));

        // An unsaved note exports what the editor holds.
        TestSupport::run(f.page->_exportHtml());
        QVERIFY(f.snack().startsWith(QStringLiteral("HTML saved to: ") + f.home.documents() +
                                     QStringLiteral("/Trip_day_1_")));
        TestSupport::run(f.page->_exportMarkdown());
        QVERIFY(f.snack().startsWith(QStringLiteral("Markdown saved to: ")));
        TestSupport::run(f.page->_exportPdf());
        QVERIFY(f.snack().startsWith(QStringLiteral("PDF saved to: ")));
        const QStringList files = QDir(f.home.documents()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        QFile markdown(
            f.home.documents() + QLatin1Char('/') +
            *std::find_if(files.cbegin(), files.cend(), [](const QString& n) { return n.endsWith(".md"); }));
        QVERIFY(markdown.open(QIODevice::ReadOnly));
        QVERIFY(markdown.readAll().contains("- [ ] task"));
        QVERIFY(f.rows().isEmpty());
    }

    void closingTheWindowKeepsAStoredNoteAndAsksForANewOne() {
        {
            PageFixture f;
            f.openStoredNote();
            f.type(QStringLiteral(" and eggs"));
            // The note saves itself as it goes: nothing to ask.
            QVERIFY(f.window.close());
            QCOMPARE(f.asked, 0);
            delete f.page;
            QTRY_VERIFY(f.rows().first().content.contains(QStringLiteral("and eggs")));
        }
        PageFixture f;
        f.open(std::nullopt);
        f.type(QStringLiteral("A thought"));
        QVERIFY(!f.window.close());
        QCOMPARE(f.asked, 1);
        QVERIFY(f.window.isVisible());
    }

    void theSharingSheetFollowsAndChangesTheFlags() {
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"),
               kStoredDelta, true, QStringLiteral("abc123"));
        f.open(QStringLiteral("1"));
        QCOMPARE(f.page->shareButton()->toolTip(), QStringLiteral("Make Private"));
        SharingBottomSheet* sheet = f.page->_showSharingSheet();
        QVERIFY(sheet->publicSwitch()->isChecked());
        QVERIFY(sheet->communitySwitch()->isVisible());
        QVERIFY(sheet->linkBox()->isVisible());
        QVERIFY(sheet->linkLabel()->property("link").toString().endsWith(
            QStringLiteral("/community/note/abc123")));
        sheet->copyButton()->click();
        QCOMPARE(f.clipboard->text(), sheet->linkLabel()->property("link").toString());
        // Said right above the sheet; the whole link is there, with a drawn icon.
        QVERIFY(SnackBar::current(f.page));
        QCOMPARE(SnackBar::current(f.page)->text(), QStringLiteral("Link copied to clipboard!"));
        QVERIFY(!sheet->copyButton()->icon().isNull());
        QTRY_COMPARE(sheet->linkLabel()->text(), sheet->linkLabel()->property("link").toString());

        sheet->communitySwitch()->click();
        QVERIFY(!f.page->communityVisibleNotifier()->state());
        // Switching public off brings the community flag back and hides the rest.
        sheet->publicSwitch()->click();
        QVERIFY(!f.page->isPublicNotifier()->state());
        QVERIFY(f.page->communityVisibleNotifier()->state());
        QVERIFY(!sheet->communitySwitch()->isVisible());
        QVERIFY(!sheet->linkBox()->isVisible());
        // The sheet keeps to the bottom edge of the window as its rows come and go.
        const QWidget* host = f.page->window();
        QCOMPARE(sheet->pos().y() + sheet->height(), host->mapToGlobal(QPoint(0, host->height())).y());
        QCOMPARE(sheet->width(), qMin(host->width(), 560));
        QCOMPARE(f.page->shareButton()->toolTip(), QStringLiteral("Make Public"));
        sheet->closeButton()->click();
        // The change of the flags is a change of the note: the next automatic save writes it.
        QVERIFY(f.page->autoSaveTimer()->isActive());
        TestSupport::run(f.page->_save(true));
        const Note row = *f.row(QStringLiteral("1"));
        QVERIFY(!row.isPublic);
        QCOMPARE(row.publicToken, std::nullopt);
    }

    // A window that reaches past the screen's bottom (as at scale factor 2 on a short screen)
    // keeps the sharing sheet, "Close" and all, on the screen.
    void theSharingSheetStaysOnTheScreen() {
        PageFixture f;
        f.layout->setSizeConstraint(QLayout::SetNoConstraint);
        f.seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"),
               kStoredDelta, true, QStringLiteral("abc123"));
        f.open(QStringLiteral("1"));
        const QRect screen = f.window.screen()->availableGeometry();
        f.window.resize(480, 450);
        f.window.move(screen.left() + 10, screen.bottom() - 200);
        QTRY_VERIFY(f.window.geometry().bottom() > screen.bottom());
        SharingBottomSheet* sheet = f.page->_showSharingSheet();
        const QRect shown(sheet->mapToGlobal(QPoint(0, 0)), sheet->size());
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())));
        const QRect close(sheet->closeButton()->mapToGlobal(QPoint(0, 0)), sheet->closeButton()->size());
        QVERIFY(screen.contains(close));
        sheet->closeButton()->click();
    }

    // The message of a copied link leaves every button of the sheet in view: above the sheet
    // while the window has room for it there, else at the top of the sheet.
    void theLinkCopiedMessageLeavesTheSheetsButtonsInView_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("aboveTheSheet");
        QTest::newRow("tall window") << 900 << true;
        QTest::newRow("the window's least height") << 500 << true;
        QTest::newRow("sheet fills the window") << 200 << false;
    }
    void theLinkCopiedMessageLeavesTheSheetsButtonsInView() {
        QFETCH(int, windowHeight);
        QFETCH(bool, aboveTheSheet);
        PageFixture f;
        // As short as a small screen makes it, whatever the page would rather have.
        f.layout->setSizeConstraint(QLayout::SetNoConstraint);
        f.seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("Plan buy milk"),
               kStoredDelta, true, QStringLiteral("abc123"));
        f.open(QStringLiteral("1"));
        f.window.resize(480, windowHeight);
        QCOMPARE(f.window.height(), windowHeight);
        SharingBottomSheet* sheet = f.page->_showSharingSheet();
        QVERIFY(sheet->linkBox()->isVisible());
        sheet->copyButton()->click();
        SnackBar* bar = SnackBar::current(aboveTheSheet ? static_cast<QWidget*>(f.page) : sheet);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Link copied to clipboard!"));
        const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        QVERIFY(onScreen(bar->window()).contains(onScreen(bar)));
        for (const QWidget* button :
             {static_cast<QWidget*>(sheet->copyButton()), static_cast<QWidget*>(sheet->closeButton())})
            QVERIFY2(!onScreen(bar).intersects(onScreen(button)), button->metaObject()->className());
        if (aboveTheSheet)
            QVERIFY(!onScreen(bar).intersects(onScreen(sheet)));
        // The sheet grows as its rows come and go; the message keeps clear of it.
        sheet->publicSwitch()->click();
        sheet->publicSwitch()->click();
        QVERIFY(!onScreen(bar).intersects(onScreen(sheet->closeButton())));
        sheet->closeButton()->click();
    }

    // Grabs of the editor and the notes tab in a light and a dark palette and in Arabic, for a
    // look under a real display (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        const QString rich = QString::fromUtf8(
            "[{\"insert\":\"Weekly plan\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
            "{\"insert\":\"Write \"},{\"insert\":\"clearly\",\"attributes\":{\"bold\":true}},{\"insert\":\", "
            "keep it \"},"
            "{\"insert\":\"short\",\"attributes\":{\"italic\":true,\"color\":\"#f44336\"}},{\"insert\":\" "
            "and \"},"
            "{\"insert\":\"highlighted\",\"attributes\":{\"background\":\"#ffeb3b\"}},{\"insert\":\".\\n\"},"
            "{\"insert\":\"Goals\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},"
            "{\"insert\":\"Finish the draft\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"ordered\"}},"
            "{\"insert\":\"Review it\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"ordered\"}},"
            "{\"insert\":\"Call the team\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"checked\"}},"
            "{\"insert\":\"Book the room\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}},"
            "{\"insert\":\"A quote worth "
            "keeping.\"},{\"insert\":\"\\n\",\"attributes\":{\"blockquote\":true}},"
            "{\"insert\":\"See \"},{\"insert\":\"the "
            "docs\",\"attributes\":{\"link\":\"https://example.com\"}},{\"insert\":\"\\n\"},"
            "{\"insert\":\"مرحبا بالعالم، هذه "
            "ملاحظة\"},{\"insert\":\"\\n\",\"attributes\":{\"direction\":\"rtl\",\"align\":\"right\"}}]");
        const struct {
            const char* name;
            const char* palette;
            AppLocale locale;
            const char* paper;
            int tab;
        } shots[] = {{"note_light", "dovizedi", AppLocale::en, "#FFF9E6", 0},
                     {"note_dark", "arctic", AppLocale::en, "#1a1a1a", 1},
                     {"note_arabic", "twilight", AppLocale::ar, "#FFFFFF", 2}};
        for (const auto& shot : shots) {
            TestSupport::run(LocaleSettings::current().setLocale(shot.locale));
            QGuiApplication::setLayoutDirection(shot.locale == AppLocale::ar ? Qt::RightToLeft
                                                                             : Qt::LeftToRight);
            PageFixture f;
            TestSupport::run(f.registry.read(allPalettesProvider)->reload());
            f.registry.read(currentPaletteIdProvider)->set(QString::fromLatin1(shot.palette));
            f.window.setPalette(f.registry.read(themeDataProvider)->state().palette);
            f.seed(QStringLiteral("1"), QStringLiteral("Plans"), QStringLiteral("Weekly plan"), rich, true,
                   QStringLiteral("tok"), QString::fromLatin1(shot.paper));
            f.seed(QStringLiteral("2"), QStringLiteral("Shopping"),
                   QStringLiteral("<p>milk, bread, <b>eggs</b></p>"), QString());
            f.open(QStringLiteral("1"));
            f.page->toolbar()->selectTab(shot.tab);
            saveScreenshot(&f.window, QString::fromLatin1(shot.name));
            SharingBottomSheet* sheet = f.page->_showSharingSheet();
            // Screenshots only: the sheet slides in on Qt's own animation timer.
            QTest::qWait(200);
            if (shot.locale == AppLocale::en && shot.tab == 0)
                sheet->grab().save(qEnvironmentVariable("TOLVANE_SCREENSHOTS") +
                                   QStringLiteral("/note_sharing.png"));
            // The window with the sheet over it, as the user sees them once the link is copied.
            sheet->copyButton()->click();
            QPixmap both = f.window.grab();
            QPainter(&both).drawPixmap(f.window.mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))),
                                       sheet->grab());
            both.save(qEnvironmentVariable("TOLVANE_SCREENSHOTS") + QLatin1Char('/') +
                      QString::fromLatin1(shot.name) + QStringLiteral("_link_copied.png"));
            sheet->close();
            delete f.page;
            auto* list = new NotesList(f.registry, &f.window);
            f.layout->addWidget(list);
            QTRY_COMPARE(list->visibleCards().size(), 2);
            saveScreenshot(&f.window, QString::fromLatin1(shot.name) + QStringLiteral("_list"));
        }
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TOLVANE_TEST_MAIN(NoteAddEditPageTest)
#include "tst_note_add_edit_page.moc"
