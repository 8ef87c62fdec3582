/*
 * Checks NotesNotifier over a real temporary store, with a fake sync engine, a fixed clock and a
 * log kept in memory. Tests change the store either through the notifier or behind its back, then
 * compare the published state, the stored row, the count of syncs and the logged events. Writes
 * made behind its back show whether a list was read again or edited in place. The log is shared by
 * the whole run, so tests compare its counts before and after.
 */
#include "core/managers/user_activity_logger.h"
#include "features/notes/providers/note_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <sqlite3.h>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and not deleted, so it outlives every fixture whose notifier holds its
    // address.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
// A row as it would stand after a sync, with needsPush false, so that a flag found set later comes
// from the edit under test. The server id decides the rest: with "srv-1" note 1 is public with the
// token "tok-1", without one the note is private and has no token.
NotesCompanion storedNote(const QString& id, const QString& workspaceId,
                          std::optional<QString> serverId = std::nullopt,
                          std::optional<QString> userId = QStringLiteral("u1")) {
    NotesCompanion row;
    row.id = id;
    row.userId = userId;
    row.serverId = serverId;
    row.workspaceId = workspaceId;
    row.paperColor = QStringLiteral("#FFF9E6");
    row.title = QStringLiteral("Stored ") + id;
    row.content = QStringLiteral("text of ") + id;
    row.deltaJson = QStringLiteral("[{\"insert\":\"text\\n\"}]");
    row.isPublic = serverId.has_value();
    row.publicToken = serverId ? std::optional<QString>(QStringLiteral("tok-") + id) : std::nullopt;
    row.communityVisible = true;
    row.needsPush = false;
    row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
    return row;
}

// What an editor would hand over. The content is derived from the title, so a test can expect
// "plain Edited" for the title "Edited".
NoteFields fields(const QString& workspaceId, const QString& title, bool isPublic = false) {
    return NoteFields{workspaceId,
                      title,
                      QStringLiteral("plain ") + title,
                      QStringLiteral("[{\"insert\":\"plain\\n\"}]"),
                      QStringLiteral("#1a1a1a"),
                      isPublic,
                      false};
}

// Keeps the list's order, so comparing the ids checks the sorting too.
QStringList ids(const QList<NoteModel>& notes) {
    QStringList out;
    for (const NoteModel& note : notes)
        out << note.id;
    return out;
}

struct Fixture {
    // Three notes cover the cases: 1 is synced and belongs to u1, 2 is unsynced and belongs to u2,
    // and 3 lies in another workspace. They are stored before the notifier exists, so its first
    // load can find them.
    Fixture() {
        TestSupport::run(
            store->insertRow(storedNote(QStringLiteral("1"), QStringLiteral("ws"), QStringLiteral("srv-1"))));
        TestSupport::run(store->insertRow(
            storedNote(QStringLiteral("2"), QStringLiteral("ws"), std::nullopt, QStringLiteral("u2"))));
        TestSupport::run(store->insertRow(storedNote(QStringLiteral("3"), QStringLiteral("other"))));
        notes = std::make_unique<NotesNotifier>(
            &store.db(), &sync, &filter, [] { return std::optional<QString>(QStringLiteral("me")); },
            &testLog());
    }
    // Dereferences the optional, so the note must exist. Tests that expect a note to be gone use
    // maybeRow.
    Note row(const QString& id) { return *TestSupport::run(store->getById<Note>(id)); }
    std::optional<Note> maybeRow(const QString& id) { return TestSupport::run(store->getById<Note>(id)); }

    // The notifier holds pointers to store, sync and filter, so it is declared last and destroyed
    // first. The clock is not passed to it, yet its time is the one that new and edited rows get.
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    SelectedUserIdHolder filter;
    std::unique_ptr<NotesNotifier> notes;
};

// Returns the entries of earlier tests as well, so a caller compares the count with one taken
// before its action, or looks at the last entry.
QList<ActivityLogEntry> loggedEvents(const QString& action) {
    QList<ActivityLogEntry> out;
    for (const ActivityLogEntry& entry : testLog().buffer()) {
        if (entry.feature == QLatin1String("notes") && entry.action == action)
            out << entry;
    }
    return out;
}
} // namespace

class NoteProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the log has its store before a notifier writes to it.
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    // A reload keeps the list shown until the new one is read, and a load asked for meanwhile
    // (a commit while the list was read) runs after it instead of being lost.
    void aLoadKeepsTheListShownAndOneAskedMeanwhileRunsAfterIt() {
        Fixture f;
        // The notifier may be loading from its construction on. Waiting here keeps that load from
        // mixing with the ones under test.
        QTRY_VERIFY(!f.notes->isLoading());
        TestSupport::run(f.notes->loadNotes(QStringLiteral("ws")));
        const QList<NoteModel> shown = f.notes->state().value(QStringLiteral("ws"));
        QCOMPARE(ids(shown), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // Made after the first load, so it counts what follows. There are two changes to publish:
        // ws gains note 4 and other gets its list. The repeated load of ws finds nothing new and
        // adds no signal.
        QSignalSpy published(f.notes.get(), &HolderBase::changed);
        // Written past the notifier, so note 4 can appear only through a reload.
        TestSupport::run(f.store->insertRow(storedNote(QStringLiteral("4"), QStringLiteral("ws"))));

        // The task is kept and not awaited: it runs up to its first suspension, which leaves the
        // notifier loading with the old list still in its state.
        QCoro::Task<> running = f.notes->loadNotes(QStringLiteral("ws"));
        QVERIFY(f.notes->isLoading());
        QCOMPARE(f.notes->state().value(QStringLiteral("ws")), shown);
        // Asked while the first one reads: both return, and both are read in the end.
        TestSupport::run(f.notes->loadNotes(QStringLiteral("other")));
        // ws is asked for last, which is why lastLoadedWorkspaceId names it at the end and not
        // other.
        TestSupport::run(f.notes->loadNotes(QStringLiteral("ws")));
        TestSupport::run(std::move(running));
        QVERIFY(!f.notes->isLoading());
        QCOMPARE(ids(f.notes->state().value(QStringLiteral("ws"))),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
        QCOMPARE(ids(f.notes->state().value(QStringLiteral("other"))), QStringList{QStringLiteral("3")});
        // Each published list was a whole one: never the workspace emptied on the way.
        QCOMPARE(published.size(), 2);
        const NoteModel first = f.notes->state().value(QStringLiteral("ws")).first();
        QCOMPARE(first.title, QStringLiteral("Stored 1"));
        QCOMPARE(first.content, QStringLiteral("text of 1"));
        QCOMPARE(first.createdAt, QDateTime::fromSecsSinceEpoch(1'600'000'000));
        QCOMPARE(f.notes->lastLoadedWorkspaceId(), std::optional<QString>(QStringLiteral("ws")));
    }

    // The load only reads: it goes through while another client of the file holds the write
    // lock (a load that asked for the write lock itself would wait for it, then fail).
    void theLoadReadsWhileAnotherClientHoldsTheWriteLock() {
        Fixture f;
        sqlite3* other = nullptr;
        const QByteArray path = QFile::encodeName(f.store.filePath());
        // A connection of its own, because SQLite's write lock is held per connection. The
        // notifier's connection has to meet it as a stranger would.
        QCOMPARE(sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // A failed QCOMPARE returns from the test at once. The guard closes the connection on that
        // way out too, and closing rolls back an open transaction.
        const auto closeOther = qScopeGuard([other] { sqlite3_close(other); });
        // IMMEDIATE takes the write lock now. A plain BEGIN would take none until the first
        // statement that needs it.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        TestSupport::run(f.notes->loadNotes(QStringLiteral("ws")));
        QCOMPARE(ids(f.notes->state().value(QStringLiteral("ws"))),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    void theMemberFilterReloadsTheLastWorkspace() {
        Fixture f;
        TestSupport::run(f.notes->loadNotes(QStringLiteral("ws")));
        // No load is asked for here: the notifier follows the filter itself and reloads in the
        // background, hence the polling.
        f.filter.set(QStringLiteral("u2"));
        QTRY_COMPARE(ids(f.notes->state().value(QStringLiteral("ws"))), QStringList{QStringLiteral("2")});
        // No value means no filter, so the notes of both members return.
        f.filter.set(std::nullopt);
        QTRY_COMPARE(ids(f.notes->state().value(QStringLiteral("ws"))).size(), 2);
        // Just the last loaded workspace is read again. One that was not loaded gets no entry
        // through a filter change.
        QVERIFY(!f.notes->state().contains(QStringLiteral("other")));
    }

    void addWritesTheRowThenReloadsThenSyncsThenLogs() {
        Fixture f;
        // Every published list is recorded with the number of syncs started at that moment.
        QList<QPair<int, int>> publishes;
        connect(f.notes.get(), &HolderBase::changed, this, [&] {
            publishes << qMakePair(int(f.notes->state().value(QStringLiteral("ws")).size()),
                                   f.sync.syncCalls);
        });
        const qsizetype eventsBefore = loggedEvents(QStringLiteral("create")).size();
        // A public note is added on purpose, to see below that being public does not give it a
        // token.
        const QString id =
            TestSupport::run(f.notes->addNote(fields(QStringLiteral("ws"), QStringLiteral("New"), true)));
        const Note row = f.row(id);
        // The owner comes from the signed-in user callback, which returns "me", and not from the
        // member filter.
        QCOMPARE(row.userId, std::optional<QString>(QStringLiteral("me")));
        QVERIFY(!row.serverId);
        QCOMPARE(row.title, QStringLiteral("New"));
        QCOMPARE(row.content, QStringLiteral("plain New"));
        QCOMPARE(row.deltaJson, QStringLiteral("[{\"insert\":\"plain\\n\"}]"));
        QCOMPARE(row.paperColor, QStringLiteral("#1a1a1a"));
        QVERIFY(row.isPublic);
        QVERIFY(!row.publicToken);
        QVERIFY(!row.communityVisible);
        QVERIFY(row.needsPush);
        QCOMPARE(row.createdAt.toLocal(), f.clock.now());
        QVERIFY(!row.updatedAt);
        // Three notes with no sync started: the list with the new note was published before the
        // sync began. The single sync counted next came after it.
        QCOMPARE(publishes.last(), qMakePair(3, 0));
        QCOMPARE(f.sync.syncCalls, 1);
        const QList<ActivityLogEntry> events = loggedEvents(QStringLiteral("create"));
        QCOMPARE(events.size(), eventsBefore + 1);
        QCOMPARE(events.last().screen, std::optional<QString>(QStringLiteral("NoteAddEditPage")));
        QCOMPARE(events.last().workspaceId, std::optional<QString>(QStringLiteral("ws")));
        QVERIFY(events.last().metadata.value_or(QString()).contains(id));
        // Two notes made within one millisecond still get their own ids.
        QVERIFY(TestSupport::run(f.notes->addNote(fields(QStringLiteral("ws"), QStringLiteral("Twin")))) !=
                id);
    }

    // An update must never depend on the server: notes made offline or with sync off are edited
    // like any other and stay flagged for the next push.
    void updateOfANoteTheServerHasNotSeenIsSavedLocally() {
        Fixture f;
        // The sync engine is asked but does nothing, as when nobody is signed in. The edit must be
        // complete in the store all the same.
        f.sync.outcome = SyncOutcome{SyncOutcome::Kind::SkippedSignedOut, {}};
        // Moves the clock from 09:30 to 09:31, so updatedAt shows the time of the edit and not
        // that of the fixture.
        f.clock.advanceSecs(60);
        TestSupport::run(
            f.notes->updateNote(QStringLiteral("2"), fields(QStringLiteral("ws"), QStringLiteral("Edited"))));
        const Note row = f.row(QStringLiteral("2"));
        QCOMPARE(row.title, QStringLiteral("Edited"));
        // The note keeps its owner: an edit by "me" does not take it over from u2.
        QCOMPARE(row.userId, std::optional<QString>(QStringLiteral("u2")));
        QVERIFY(!row.serverId);
        QVERIFY(row.needsPush);
        QCOMPARE(row.createdAt.toLocal(), QDateTime::fromSecsSinceEpoch(1'600'000'000));
        QCOMPARE(row.updatedAt->toLocal(), f.clock.now());
        QCOMPARE(f.sync.syncCalls, 1);
        QCOMPARE(ids(f.notes->state().value(QStringLiteral("ws"))).size(), 2);
    }

    // Saving a note that a loaded list shows changes that one note where it stands: the list is
    // not read again (it never goes empty on the way, and what changed in the store meanwhile
    // waits for the next load), and the sync and the log follow as before.
    void anUpdateChangesOnlyItsNoteInALoadedList() {
        Fixture f;
        TestSupport::run(f.notes->loadNotes(QStringLiteral("ws")));
        // Changes note 2 behind the notifier's back as a marker. If the update read the list
        // again, the new title would show up; it must stay "Stored 2".
        NotesCompanion elsewhere = storedNote(QStringLiteral("2"), QStringLiteral("ws"));
        elsewhere.title = QStringLiteral("Changed in the store");
        TestSupport::run(f.store->replaceRow(elsewhere));
        QList<QStringList> published;
        connect(f.notes.get(), &HolderBase::changed, this,
                [&] { published << ids(f.notes->state().value(QStringLiteral("ws"))); });
        const qsizetype events = loggedEvents(QStringLiteral("update")).size();
        TestSupport::run(
            f.notes->updateNote(QStringLiteral("1"), fields(QStringLiteral("ws"), QStringLiteral("Edited"))));
        // One publish, with both notes in their old order. A reload that cleared the list first
        // would add an empty entry.
        QCOMPARE(published, QList<QStringList>{(QStringList{QStringLiteral("1"), QStringLiteral("2")})});
        const QList<NoteModel> shown = f.notes->state().value(QStringLiteral("ws"));
        QCOMPARE(shown.at(0).title, QStringLiteral("Edited"));
        QCOMPARE(shown.at(0).content, QStringLiteral("plain Edited"));
        QCOMPARE(shown.at(1).title, QStringLiteral("Stored 2"));
        QCOMPARE(f.row(QStringLiteral("1")).title, QStringLiteral("Edited"));
        QCOMPARE(f.sync.syncCalls, 1);
        QCOMPARE(loggedEvents(QStringLiteral("update")).size(), events + 1);
        // The same text again publishes nothing.
        TestSupport::run(
            f.notes->updateNote(QStringLiteral("1"), fields(QStringLiteral("ws"), QStringLiteral("Edited"))));
        QCOMPARE(published.size(), 1);
    }

    // Follows note 1, which starts public with "tok-1", through three saves. Staying public keeps
    // the token, going private clears it in the row, and going public again does not bring the old
    // one back.
    void thePublicTokenIsKeptOnlyWhilePublic() {
        Fixture f;
        TestSupport::run(f.notes->updateNote(
            QStringLiteral("1"), fields(QStringLiteral("ws"), QStringLiteral("Still public"), true)));
        QCOMPARE(f.row(QStringLiteral("1")).publicToken, std::optional<QString>(QStringLiteral("tok-1")));
        QCOMPARE(f.row(QStringLiteral("1")).serverId, std::optional<QString>(QStringLiteral("srv-1")));
        TestSupport::run(f.notes->updateNote(QStringLiteral("1"),
                                             fields(QStringLiteral("ws"), QStringLiteral("Private"), false)));
        QVERIFY(!f.row(QStringLiteral("1")).publicToken);
        TestSupport::run(f.notes->updateNote(
            QStringLiteral("1"), fields(QStringLiteral("ws"), QStringLiteral("Public again"), true)));
        QVERIFY(!f.row(QStringLiteral("1")).publicToken);
    }

    void deleteAsksTheServerOnlyForSyncedNotes() {
        Fixture f;
        TestSupport::run(f.notes->deleteNote(QStringLiteral("ws"), QStringLiteral("1")));
        // The request names the type and the server's id, not the local id "1".
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("Note/srv-1")});
        QVERIFY(!f.maybeRow(QStringLiteral("1")));
        TestSupport::run(f.notes->deleteNote(QStringLiteral("ws"), QStringLiteral("2")));
        // Still one: note 2 has no server id, so there is nothing to ask the server for. It is
        // removed from the store all the same.
        QCOMPARE(f.sync.deletes.size(), 1);
        QVERIFY(!f.maybeRow(QStringLiteral("2")));
        QCOMPARE(f.notes->state().value(QStringLiteral("ws")), QList<NoteModel>());
        // One sync follows each delete, including that of the unsynced note.
        QCOMPARE(f.sync.syncCalls, 2);
        QVERIFY(!loggedEvents(QStringLiteral("delete")).isEmpty());
        QCOMPARE(loggedEvents(QStringLiteral("delete")).last().screen,
                 std::optional<QString>(QStringLiteral("NoteList")));
    }

    void unknownIdsChangeNothing() {
        Fixture f;
        // Takes the length of the whole log and not of one action, so an event of whatever kind
        // would show.
        const qsizetype events = testLog().buffer().size();
        TestSupport::run(f.notes->updateNote(QStringLiteral("missing"),
                                             fields(QStringLiteral("ws"), QStringLiteral("x"))));
        TestSupport::run(f.notes->deleteNote(QStringLiteral("ws"), QStringLiteral("missing")));
        // An id that is not in the store ends the call before the sync, the server request and the
        // log entry. The update does not create the note either.
        QCOMPARE(f.sync.syncCalls, 0);
        QVERIFY(f.sync.deletes.isEmpty());
        QVERIFY(!f.maybeRow(QStringLiteral("missing")));
        QCOMPARE(testLog().buffer().size(), events);
    }
};

// Generates main. The .moc include that follows supplies the meta-object code for the Q_OBJECT
// class defined in this .cpp file.
TOLVANE_TEST_MAIN(NoteProviderTest)
#include "tst_note_provider.moc"
