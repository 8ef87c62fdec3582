/*
 * Tests the list of notes as a user meets it: its messages, card texts, columns, selection,
 * opening and deleting. Notes are seeded into the fixture's store before or after the list is
 * opened, and the checks wait where the list catches up in its own time. Navigation and the delete
 * question are replaced by callbacks that record what they were given, so a test reads the outcome
 * from string lists. The selected note is read from the same registry the list was built with.
 */
#include "../../settings/screens/screenshot.h"
#include "../note_view_fixture.h"
#include "features/notes/widgets/notes_list.h"
#include "shared/widgets/tap_gestures.h"
#include "support/answered.h"
#include "support/settle.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Call open() before touching the list, which is null until then. Both callbacks write into this
// fixture, so it has to outlive their calls.
struct ListFixture : NoteViewFixture {
    void open() {
        list = new NotesList(registry, &window);
        list->setNavigate([this](const QString& location) { pushed << location; });
        list->setDeleteConfirmation([this](QWidget*, const QString& heading, const QString& message) {
            deleteQuestions << heading + QStringLiteral(": ") + message;
            // The answer is read when the question is asked, so a test can change confirmDelete
            // between two clicks on the same list.
            return answered(confirmDelete);
        });
        layout->addWidget(list);
        window.show();
    }
    NotesList* list = nullptr;
    QStringList pushed;
    QStringList deleteQuestions;
    bool confirmDelete = true;
};
} // namespace

class NotesListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEmptyWorkspaceSaysHowToAdd() {
        ListFixture f;
        f.open();
        QTRY_VERIFY(f.list->messageLabel()->isVisible());
        QCOMPARE(f.list->messageLabel()->text(),
                 QStringLiteral("No notes for this period.\nTap + to add one."));
        QVERIFY(!f.list->deleteButton()->isVisible());
        // The list is a Tab stop of its own, named for a screen reader.
        QCOMPARE(f.list->scrollArea()->accessibleName(), QStringLiteral("Notes"));
        f.list->addButton()->click();
        QCOMPARE(f.pushed, QStringList{QStringLiteral("/workspace/ws_1/note/add")});

        // Taking the workspace away has to change the message and hide the add button at once: the
        // two checks that follow do not wait.
        f.registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
        QCOMPARE(f.list->messageLabel()->text(), QStringLiteral("No workspace selected"));
        QVERIFY(!f.list->addButton()->isVisible());
    }

    // Headings, list items and line breaks become single spaces in the excerpt, while an inline
    // tag such as <b> goes without a trace. A note with no markup shows its text unchanged.
    void cardsShowTitleAndTextWithoutTags() {
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("From the server"),
               QStringLiteral("<p>Hello <b>world</b></p>"), QString());
        f.seed(QStringLiteral("2"), QStringLiteral("Local"), QStringLiteral("plain text"), QString());
        f.seed(QStringLiteral("3"), QStringLiteral("Lines"),
               QStringLiteral("<h1>Plan</h1><ul><li>Tickets</li><li>Hotel</li></ul><p>See<br/>you</p>"),
               QString());
        f.open();
        QTRY_COMPARE(f.list->visibleCards().size(), 3);
        // The lines of a note stay apart in its card.
        QCOMPARE(f.list->cardFor(QStringLiteral("3"))->excerpt(),
                 QStringLiteral("Plan Tickets Hotel See you"));
        QCOMPARE(f.list->cardFor(QStringLiteral("1"))->excerpt(), QStringLiteral("Hello world"));
        QCOMPARE(f.list->cardFor(QStringLiteral("2"))->excerpt(), QStringLiteral("plain text"));
        saveScreenshot(&f.window, QStringLiteral("notes_list"));
    }

    // The widths sit on both sides of each step: 499 still gives one column and 500 gives two, 899
    // still gives two and 900 goes straight to four.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("499") << 499 << 1;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("900") << 900 << 4;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        ListFixture f;
        for (int i = 1; i <= 5; ++i)
            f.seed(QString::number(i), QStringLiteral("Note ") + QString::number(i), QStringLiteral("x"),
                   QString());
        f.open();
        f.window.resize(width, 700);
        QTRY_COMPARE(f.list->columnCount(), columns);
        QTRY_VERIFY(f.list->cardFor(QStringLiteral("1")));
        // Only the rows in view have cards.
        QVERIFY(f.list->visibleCards().size() >= qMin(5, columns));
        NoteCard* card = f.list->cardFor(QStringLiteral("1"));
        // The height follows the card's actual width, rounded to a whole pixel: a card 200 wide is
        // 220 high.
        QCOMPARE(card->height(), qRound(card->width() * 1.1));
    }

    // One running sequence in which each step starts from the selection the step before it left,
    // so the order of the taps matters.
    void tapSelectsDoubleTapOpensAndDeleteClearsTheSelection() {
        ListFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("x"), QString());
        f.seed(QStringLiteral("2"), QStringLiteral("Two"), QStringLiteral("y"), QString());
        f.open();
        QTRY_COMPARE(f.list->visibleCards().size(), 2);
        SelectedNoteIdHolder* selected = f.registry.read(selectedNoteIdProvider);
        // The card's signals are emitted directly, which leaves the recognition of taps and double
        // taps out of this test.
        Q_EMIT f.list->cardFor(QStringLiteral("1"))->tapped();
        QCOMPARE(selected->state(), std::optional<QString>(QStringLiteral("1")));
        QVERIFY(f.list->cardFor(QStringLiteral("1"))->isSelected());
        QVERIFY(f.list->deleteButton()->isVisible());
        Q_EMIT f.list->cardFor(QStringLiteral("2"))->tapped();
        QCOMPARE(selected->state(), std::optional<QString>(QStringLiteral("2")));
        // A tap on the note already selected clears the selection, whereas the tap before it moved
        // the selection from note 1 to note 2.
        Q_EMIT f.list->cardFor(QStringLiteral("2"))->tapped();
        QCOMPARE(selected->state(), std::nullopt);
        Q_EMIT f.list->cardFor(QStringLiteral("2"))->doubleTapped();
        QCOMPARE(f.pushed, QStringList{QStringLiteral("/workspace/ws_1/note/2")});

        // Delete asks first; kept, the note and its selection stay.
        Q_EMIT f.list->cardFor(QStringLiteral("1"))->tapped();
        f.confirmDelete = false;
        f.list->deleteButton()->click();
        QCOMPARE(f.deleteQuestions.size(), 1);
        QVERIFY(f.deleteQuestions.first().startsWith(
            QStringLiteral("Delete Note: Are you sure you want to delete \"")));
        QCOMPARE(selected->state(), std::optional<QString>(QStringLiteral("1")));
        // That nothing was deleted cannot be waited for as a change, so the database is settled
        // before the row and the recorded deletes are looked at.
        TestSupport::settle(*f.db());
        QVERIFY(f.row(QStringLiteral("1")));
        QVERIFY(f.sync->deletes.isEmpty());
        f.confirmDelete = true;
        f.list->deleteButton()->click();
        QCOMPARE(selected->state(), std::nullopt);
        QVERIFY(!f.list->deleteButton()->isVisible());
        QTRY_COMPARE(f.list->visibleCards().size(), 1);
        QVERIFY(!f.row(QStringLiteral("1")));
        // Delete was clicked twice but confirmed once, so exactly one delete is recorded. It names
        // srv-1, not the local id 1.
        QCOMPARE(f.sync->deletes, QStringList{QStringLiteral("Note/srv-1")});
    }

    // A note written under the list (a pull's commit, another screen) shows without being asked.
    void aStoredNoteShowsInTheList() {
        ListFixture f;
        f.open();
        // Waiting for the empty message first makes sure the list has already shown its empty
        // state when the note is stored, so the card can only come from a later update.
        QTRY_VERIFY(f.list->messageLabel()->isVisible());
        f.seed(QStringLiteral("1"), QStringLiteral("Pulled"), QStringLiteral("x"), QString());
        QTRY_COMPARE(f.list->visibleCards().size(), 1);
    }
};

TOLVANE_TEST_MAIN(NotesListTest)
#include "tst_notes_list.moc"
