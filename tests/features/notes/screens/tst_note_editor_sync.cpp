// The note editor against the sync: a pull that changes the open note never overwrites unsaved
// text (nor is the pulled text lost), automatic saves write only the note and sync once per pause,
// a note that cannot be read is never turned into a new one, and a failed save says so plainly.
#include "../note_view_fixture.h"
#include "core/sync/sync_status_text.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/quill_paper.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/snack_bar.h"
#include "support/answered.h"
#include "support/disk_faults.h"
#include "support/settle.h"
#include "support/ui/pull_from_elsewhere.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kDelta = QStringLiteral("[{\"insert\":\"buy milk\\n\"}]");

struct EditorFixture : NoteViewFixture {
    EditorFixture() {
        TestSupport::run(db()->customStatement(QStringLiteral(
            "INSERT INTO workspaces (id, server_id, name, icon, color, created_at, needs_push) "
            "VALUES ('ws_1', 'srv-ws', 'Home', 'home', '#000000', 1, 0)")));
        seed(QStringLiteral("1"), QStringLiteral("Groceries"), QStringLiteral("buy milk"), kDelta);
    }

    void open() {
        page = new NoteAddEditPage(registry, QStringLiteral("ws_1"), QStringLiteral("1"), &window);
        page->setBackStep([this] { ++backSteps; });
        page->setDiscardConfirmation([](QWidget*) { return answered(false); });
        layout->addWidget(page);
        window.show();
        QTRY_VERIFY(!page->isLoading());
        // Short pauses: the tests wait for the saves, not for the time a writer takes.
        page->autoSaveTimer()->setInterval(20);
    }

    void type(const QString& text) {
        page->editor()->setFocus();
        QTextCursor cursor = page->editor()->textCursor();
        cursor.movePosition(QTextCursor::End);
        page->editor()->setTextCursor(cursor);
        QTest::keyClicks(page->editor(), text);
    }

    // Another device changed the note on the server; this is the pull that brings it.
    PullReport pull(const QString& body) {
        return pullFromElsewhere(*this, QStringLiteral("notes"),
                                 QJsonObject{{"server_id", "srv-1"},
                                             {"id", "1"},
                                             {"workspace", "srv-ws"},
                                             {"title", "Groceries"},
                                             {"note", QStringLiteral("<p>%1</p>").arg(body)},
                                             {"created_at", "2020-09-13T12:26:40Z"},
                                             {"updated_at", "2025-03-07T09:00:00Z"}},
                                 QStringLiteral("2025-03-07T09:00:01Z"), false);
    }

    QString editorText() const { return page->editor()->document()->toPlainText(); }

    NoteAddEditPage* page = nullptr;
    int backSteps = 0;
};
} // namespace

class NoteEditorSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPullNeverOverwritesUnsavedTextNorIsItLost() {
        EditorFixture f;
        f.open();
        f.page->autoSaveTimer()->setInterval(60000);
        f.type(QStringLiteral(" and eggs"));
        QVERIFY(f.page->hasUnsavedChanges());

        const PullReport report = f.pull(QStringLiteral("bread from the other device"));
        QCOMPARE(report.copies.size(), 1);
        TestSupport::settle(*f.db());
        // The editor keeps what was typed; the pulled text is a note of its own.
        QVERIFY2(f.editorText().contains(QStringLiteral("buy milk and eggs")), qPrintable(f.editorText()));
        // The record itself holds the server's version until the typed text is saved over it.
        QCOMPARE(f.row(QStringLiteral("1"))->content, QStringLiteral("<p>bread from the other device</p>"));
        QList<Note> copies;
        for (const Note& n : f.rows()) {
            if (n.id != QLatin1String("1"))
                copies << n;
        }
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().title, QStringLiteral("Groceries (from another device)"));
        QVERIFY(copies.first().content.contains(QStringLiteral("bread from the other device")));
        QVERIFY(copies.first().needsPush);
        QVERIFY(!copies.first().serverId);

        // The typed text reaches the note itself.
        f.page->autoSaveTimer()->setInterval(20);
        f.type(QStringLiteral("!"));
        QTRY_VERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("buy milk and eggs!")));
        QVERIFY(f.row(QStringLiteral("1"))->needsPush);
        QCOMPARE(f.rows().size(), 2);
        QVERIFY(f.sync->unsavedInEditor().isEmpty());
    }

    void withoutUnsavedChangesThePulledTextIsShown() {
        EditorFixture f;
        f.open();
        const PullReport report = f.pull(QStringLiteral("bread from the other device"));
        QCOMPARE(report.copies.size(), 0);
        QCOMPARE(report.written, 1);
        QTRY_VERIFY2(f.editorText().contains(QStringLiteral("bread from the other device")),
                     qPrintable(f.editorText()));
        QVERIFY(!f.page->hasUnsavedChanges());
        QCOMPARE(f.rows().size(), 1);
    }

    void automaticSavesWriteOnlyTheNoteAndSyncOncePerPause() {
        EditorFixture f;
        TestSupport::run(f.notes()->loadNotes(QStringLiteral("ws_1")));
        f.open();
        int published = 0;
        QObject::connect(f.notes(), &HolderBase::changed, f.notes(), [&] { ++published; });
        f.type(QStringLiteral(" and eggs"));
        QTRY_COMPARE(f.page->autoSavesWritten(), 1);
        f.type(QStringLiteral(" and tea"));
        QTRY_COMPARE(f.page->autoSavesWritten(), 2);
        QVERIFY(f.row(QStringLiteral("1"))->deltaJson.contains(QStringLiteral("and tea")));
        // The list changed in place, once per save, never emptied and filled again.
        QCOMPARE(published, 2);
        QCOMPARE(f.notes()->state().value(QStringLiteral("ws_1")).size(), 1);
        QVERIFY(f.notes()
                    ->state()
                    .value(QStringLiteral("ws_1"))
                    .first()
                    .content.contains(QStringLiteral("and tea")));
        // No sync while writing; one when the writer pauses or leaves.
        QCOMPARE(f.sync->syncCalls, 0);
        QVERIFY(f.page->syncTimer()->isActive());
        QCOMPARE(f.page->syncTimer()->interval(), NoteAddEditPage::kQuietSyncMs);
        TestSupport::run(f.page->leave());
        QCOMPARE(f.sync->syncCalls, 1);
        QCOMPARE(f.backSteps, 1);
        QVERIFY(!f.page->syncTimer()->isActive());
    }

    void aNoteThatCannotBeReadOffersOnlyTheWayBack() {
        EditorFixture f;
        TestSupport::run(f.db()->customStatement(QStringLiteral("ALTER TABLE notes RENAME TO notes_away")));
        f.open();
        QVERIFY(f.page->loadFailed());
        QVERIFY(!f.page->isNotFound());
        QVERIFY(!f.page->hasUnsavedChanges());
        QVERIFY(!TestSupport::run(f.page->_save(false)));
        const QList<QLabel*> labels = f.page->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->isVisible() && l->text() == t().noteLoadFailed(); }));
        QPushButton* back = nullptr;
        for (QPushButton* b : f.page->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->text() == t().tooltipBack())
                back = b;
        }
        QVERIFY(back);
        back->click();
        QCOMPARE(f.backSteps, 1);
        TestSupport::run(f.db()->customStatement(QStringLiteral("ALTER TABLE notes_away RENAME TO notes")));
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.sync->syncCalls, 0);
    }

    // A file-size limit makes SQLite report an I/O error (a full disk reports SQLITE_FULL): either
    // way the user reads that the disk is full, and the change stays on screen.
    void aSaveTheDiskCannotTakeSaysSoInPlainWords() {
        EditorFixture f;
        f.open();
        f.page->autoSaveTimer()->setInterval(60000);
        // A long addition, so that the store's files must grow to take it.
        QTextCursor cursor(f.page->editor()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString(QStringLiteral("a long paragraph ")).repeated(20000));
        qint64 largest = 0;
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            const QString path = f.store.filePath() + QStringLiteral(".view") + suffix;
            largest = qMax(largest, QFileInfo(path).size());
        }
        bool saved = true;
        {
            const FileSizeLimit full(largest + 4096);
            saved = TestSupport::run(f.page->_save(false));
        }
        QVERIFY(!saved);
        SnackBar* bar = SnackBar::current(&f.window);
        QVERIFY(bar);
        // A file that may grow no larger is a disk without room, told as one.
        QCOMPARE(bar->text(), t().storeDiskFullChangeKept());
        QCOMPARE(SyncStatusText::saveFailed(DatabaseError(QStringLiteral("database or disk is full"), 13)),
                 t().storeDiskFullChangeKept());
        QCOMPARE(f.page->saveStatus(), t().error());
        QVERIFY(f.editorText().contains(QStringLiteral("a long paragraph")));
        QVERIFY(f.page->hasUnsavedChanges());
    }
};

TOLVANE_TEST_MAIN(NoteEditorSyncTest)
#include "tst_note_editor_sync.moc"
