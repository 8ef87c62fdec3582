// Two devices of one user against the fake server, run until they agree and then counted: an edit
// made offline survives a deletion it never saw, concurrent edits of a note keep both texts, a
// server that lost its data gets every record back, and a refusal is never reported as success.
#include "core/sync/sync_status_text.h"
#include "support/sanitizers.h"
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");

QString serverIdOf(SyncDevice& d, const QString& table, const QString& id) {
    const QList<SqlRow> rows = TestSupport::run(d.db().customSelect(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {SqlValue(id)}));
    return rows.isEmpty() ? QString() : rows.first().at(0).toText();
}

// The titles of the notes of a device, sorted.
QStringList noteTitles(SyncDevice& d) {
    QStringList titles;
    for (const SqlRow& r : TestSupport::run(d.db().customSelect(QStringLiteral("SELECT title FROM notes"))))
        titles << r.at(0).toText();
    titles.sort();
    return titles;
}

QStringList serverNoteTitles(FakeServer& server) {
    QStringList titles;
    for (const QJsonObject& n : server.sync().records(QStringLiteral("notes")))
        titles << n.value(QStringLiteral("title")).toString();
    titles.sort();
    return titles;
}

qint64 flagged(SyncDevice& d) {
    qint64 n = 0;
    for (const char* table : {"workspaces", "notes", "pages", "goal_books", "goals"})
        n += d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE needs_push = 1 OR server_id IS NULL")
                          .arg(QLatin1String(table)));
    return n;
}
} // namespace

class SyncConflictsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;

    void twoDevices() { twoHomesOnOneAccount(server, a, b, kUser, kPassword); }

    QString personalOf(SyncDevice& d) {
        return TestSupport::run(
                   d.db().customSelect(QStringLiteral("SELECT id FROM workspaces ORDER BY created_at")))
            .first()
            .at(0)
            .toText();
    }

    void addNote(SyncDevice& d, const QString& id, const QString& workspace, const QString& title) {
        d.exec(
            QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, '[]', 1, 1)"),
            {SqlValue(id), SqlValue(workspace), SqlValue(title), SqlValue(title + QStringLiteral(" text"))});
    }

    void editNote(SyncDevice& d, const QString& id, const QString& title) {
        const QString body = title + QStringLiteral(" text");
        d.exec(QStringLiteral("UPDATE notes SET title = ?, content = ?, delta_json = ?, updated_at = 100, "
                              "needs_push = 1 WHERE id = ?"),
               {SqlValue(title), SqlValue(body),
                SqlValue(QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(body)), SqlValue(id)});
    }

    void editBody(SyncDevice& d, const QString& id, const QString& body) {
        d.exec(
            QStringLiteral("UPDATE notes SET content = ?, delta_json = ?, updated_at = 100, needs_push = 1 "
                           "WHERE id = ?"),
            {SqlValue(body), SqlValue(QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(body)), SqlValue(id)});
    }

    // Cycles on every device in turn until a round in which each ends well, with nothing left to
    // send and nothing new pulled; returns the number of rounds, -1 when they never agree.
    int converge(std::initializer_list<SyncDevice*> devices, int maxRounds = 8) {
        for (int round = 1; round <= maxRounds; ++round) {
            bool quiet = true;
            for (SyncDevice* d : devices) {
                const SyncOutcome outcome = d->sync();
                const SyncState& state = d->engine().syncState();
                quiet = quiet && outcome.kind == SyncOutcome::Kind::Done && flagged(*d) == 0 &&
                        d->engine().lastPull().written == 0 && d->engine().lastPull().keptLocal == 0 &&
                        state.restored.isEmpty() && state.copies.isEmpty();
            }
            if (quiet)
                return round;
        }
        return -1;
    }

    QString bodyOf(SyncDevice& d, const QString& title) {
        const QList<SqlRow> rows = TestSupport::run(d.db().customSelect(
            QStringLiteral("SELECT content FROM notes WHERE title = ?"), {SqlValue(title)}));
        return rows.isEmpty() ? QString() : rows.first().at(0).toText();
    }

    // Every device and the server hold exactly these note titles.
    void notesEverywhere(QStringList expected) {
        expected.sort();
        QCOMPARE(serverNoteTitles(*server), expected);
        QCOMPARE(noteTitles(*a), expected);
        QCOMPARE(noteTitles(*b), expected);
    }

    void noDuplicateOnTheServer() {
        for (const QString& type : FakeSyncStore::typeOrder()) {
            QSet<QString> ids;
            for (const QJsonObject& r : server->sync().records(type)) {
                const QString id = r.value(QStringLiteral("id")).toString();
                QVERIFY2(!ids.contains(id), qPrintable(type + QLatin1Char('/') + id));
                ids.insert(id);
            }
        }
    }

private Q_SLOTS:
    void cleanup() {
        a.reset();
        b.reset();
        server.reset();
    }

    void anOfflineEditWinsOverADeletionItNeverSaw_data() {
        QTest::addColumn<bool>("wholeWorkspace");
        QTest::newRow("the note deleted") << false;
        QTest::newRow("its workspace deleted with its notes") << true;
    }
    void anOfflineEditWinsOverADeletionItNeverSaw() {
        QFETCH(bool, wholeWorkspace);
        twoDevices();
        a->exec(QStringLiteral(
            "INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('wsTrip', 'Trip', "
            "'i', '#000', 5)"));
        addNote(*a, QStringLiteral("nPack"), QStringLiteral("wsTrip"), QStringLiteral("Packing"));
        addNote(*a, QStringLiteral("nPlan"), QStringLiteral("wsTrip"), QStringLiteral("Plan"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM notes")), 2);

        // A deletes; B, offline, edits the note.
        const QString packId = serverIdOf(*a, QStringLiteral("notes"), QStringLiteral("nPack"));
        TestSupport::run(a->engine().deleteFromServer(QStringLiteral("Note"), packId));
        a->exec(QStringLiteral("DELETE FROM notes WHERE id = 'nPack'"));
        if (wholeWorkspace) {
            TestSupport::run(a->engine().deleteFromServer(
                QStringLiteral("Note"), serverIdOf(*a, QStringLiteral("notes"), QStringLiteral("nPlan"))));
            TestSupport::run(a->engine().deleteFromServer(
                QStringLiteral("Workspace"),
                serverIdOf(*a, QStringLiteral("workspaces"), QStringLiteral("wsTrip"))));
            a->exec(QStringLiteral("DELETE FROM notes WHERE id = 'nPlan'"));
            a->exec(QStringLiteral("DELETE FROM workspaces WHERE id = 'wsTrip'"));
        }
        // A's next cycle sends the deletes: nothing changed on the server since A saw it.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(a->engine().pendingDeletes().entries().isEmpty());
        editNote(*b, QStringLiteral("nPack"), QStringLiteral("Packing, edited offline"));

        // B's cycle sends the edit again as a new record, with its workspace when that went too.
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        const QList<SyncRecordName> restored = b->engine().syncState().restored;
        QVERIFY(restored.contains(
            SyncRecordName{QStringLiteral("Note"), QStringLiteral("Packing, edited offline")}));
        QCOMPARE(restored.contains(SyncRecordName{QStringLiteral("Workspace"), QStringLiteral("Trip")}),
                 wholeWorkspace);
        QVERIFY(!SyncStatusText::notice(b->engine().syncState()).isEmpty());

        const int rounds = converge({a.get(), b.get()});
        QVERIFY2(rounds > 0 && rounds <= 3, qPrintable(QString::number(rounds)));
        noDuplicateOnTheServer();
        // Restoring a workspace brings back every note of it that this device holds.
        const QStringList expected{QStringLiteral("Packing, edited offline"), QStringLiteral("Plan")};
        QCOMPARE(serverNoteTitles(*server), expected);
        QCOMPARE(noteTitles(*b), expected);
        QCOMPARE(noteTitles(*a), expected);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM workspaces WHERE id = 'wsTrip'")), 1);
        QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 2);
        QVERIFY(a->errors().filter(QStringLiteral("refused")).isEmpty());
    }

    void bothOfflineEditsOfOneNoteKeepBothTexts_data() {
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("A syncs first") << true;
        QTest::newRow("B syncs first") << false;
    }
    void bothOfflineEditsOfOneNoteKeepBothTexts() {
        QFETCH(bool, aFirst);
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);

        editNote(*a, QStringLiteral("n1"), QStringLiteral("Written on A"));
        editNote(*b, QStringLiteral("n1"), QStringLiteral("Written on B"));
        SyncDevice& first = aFirst ? *a : *b;
        SyncDevice& second = aFirst ? *b : *a;
        QCOMPARE(first.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(second.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(second.engine().syncState().copies.size(), 1);

        const int rounds = converge({a.get(), b.get()});
        QVERIFY2(rounds > 0 && rounds <= 3, qPrintable(QString::number(rounds)));
        noDuplicateOnTheServer();
        const QString firstText = aFirst ? QStringLiteral("Written on A") : QStringLiteral("Written on B");
        const QString secondText = aFirst ? QStringLiteral("Written on B") : QStringLiteral("Written on A");
        // The device that synced last keeps its text in the note; the other text is the copy.
        QStringList expected{secondText, firstText + QStringLiteral(" (from another device)")};
        expected.sort();
        QCOMPARE(serverNoteTitles(*server), expected);
        QCOMPARE(noteTitles(*a), expected);
        QCOMPARE(noteTitles(*b), expected);
        const QString copyBody =
            TestSupport::run(
                a->db().customSelect(QStringLiteral("SELECT content FROM notes WHERE id <> 'n1'")))
                .first()
                .at(0)
                .toText();
        QVERIFY2(copyBody.contains(firstText), qPrintable(copyBody));
    }

    // The usual order: one device's edit is synced long before the other, offline, edits the
    // same note. The copy holds the first device's text, as the server sent it.
    void anEditMadeWithoutAnotherDevicesSyncedEditKeepsBothTexts() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);

        editNote(*a, QStringLiteral("n1"), QStringLiteral("Written on A"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        editNote(*b, QStringLiteral("n1"), QStringLiteral("Written on B"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        const QString copy = QStringLiteral("Written on A (from another device)");
        QCOMPARE(b->engine().syncState().copies, (QList<SyncRecordName>{{QStringLiteral("Note"), copy}}));
        // The copy is the other side's: its body from the server and no Delta of B's.
        QVERIFY2(bodyOf(*b, copy).contains(QStringLiteral("Written on A text")),
                 qPrintable(bodyOf(*b, copy)));
        QCOMPARE(b->scalar(QStringLiteral("SELECT length(delta_json) FROM notes WHERE title = ?"),
                           {SqlValue(copy)}),
                 0);
        QVERIFY(SyncStatusText::notice(b->engine().syncState()).contains(copy));

        // A learns that its text now lives in the copy.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(a->engine().syncState().moved, (QList<SyncRecordName>{{QStringLiteral("Note"), copy}}));
        QVERIFY(SyncStatusText::notice(a->engine().syncState()).contains(copy));

        QVERIFY(converge({a.get(), b.get()}) > 0);
        noDuplicateOnTheServer();
        notesEverywhere({QStringLiteral("Written on B"), copy});
        for (SyncDevice* d : {a.get(), b.get()}) {
            QVERIFY(bodyOf(*d, copy).contains(QStringLiteral("Written on A text")));
            QVERIFY(
                bodyOf(*d, QStringLiteral("Written on B")).contains(QStringLiteral("Written on B text")) ||
                d->scalar(QStringLiteral(
                    "SELECT instr(delta_json, 'Written on B text') FROM notes WHERE id = 'n1'")) > 0);
        }
    }

    // Two pushes of one note close together: B looked at the server before A's push and pushes
    // right after it, overwriting A's text unseen. A sees its own push's version replaced within
    // its cycle and keeps both texts, as for any conflict.
    void aPushRightAfterAnotherDevicesPushKeepsBothTexts() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        editNote(*a, QStringLiteral("n1"), QStringLiteral("Written on A"));
        editNote(*b, QStringLiteral("n1"), QStringLiteral("Written on B"));

        // B's push waits until A's has been taken, then lands before A pulls.
        const RacedCycles raced = pushRightAfter(*a, *b);
        QCOMPARE(raced.early.kind, SyncOutcome::Kind::Done);
        QCOMPARE(raced.late.kind, SyncOutcome::Kind::Done);
        const QString copy = QStringLiteral("Written on B (from another device)");
        QCOMPARE(a->engine().syncState().copies, (QList<SyncRecordName>{{QStringLiteral("Note"), copy}}));

        QVERIFY(converge({a.get(), b.get()}) > 0);
        noDuplicateOnTheServer();
        notesEverywhere({QStringLiteral("Written on A"), copy});

        // What no device can see without a version check on the server: a push landing after the
        // other device's whole cycle but between this device's look at the server (the pull
        // before its push) and its push. How long that lasts in one cycle, for the README:
        QElapsedTimer clock;
        clock.start();
        qint64 looked = -1;
        qint64 pushed = -1;
        const auto watch =
            connect(server.get(), &FakeServer::requestReceived, this, [&](const RecordedRequest& r) {
                if (r.path == QLatin1String("sync/pull/") && pushed < 0)
                    looked = clock.nsecsElapsed();
                if (r.path == QLatin1String("sync/push/") && pushed < 0)
                    pushed = clock.nsecsElapsed();
            });
        editNote(*b, QStringLiteral("n1"), QStringLiteral("Written on B again"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        disconnect(watch);
        QVERIFY(looked >= 0 && pushed > looked);
        qInfo("From the pull before a push to the push: %.1f ms", (pushed - looked) / 1e6);
    }

    // A note edited offline on one device only: the check of everything the server has (a
    // same-user sign-in, the one before a sign-out) keeps the edit and makes no copy.
    void anEditNobodyElseMadeMakesNoCopy_data() {
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("the same user signing in again") << true;
        QTest::newRow("the check before a sign-out") << false;
    }
    void anEditNobodyElseMadeMakesNoCopy() {
        QFETCH(bool, signInAgain);
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        addNote(*a, QStringLiteral("n2"), personalOf(*a), QStringLiteral("Other"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        editNote(*a, QStringLiteral("n1"), QStringLiteral("Edited offline"));
        if (signInAgain) {
            a->signInAgain(kUser, kPassword);
        } else {
            a->engine().checkServerNextCycle();
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        }
        QVERIFY(a->engine().syncState().copies.isEmpty());
        QVERIFY(converge({a.get(), b.get()}) > 0);
        notesEverywhere({QStringLiteral("Edited offline"), QStringLiteral("Other")});
    }

    // The server took a push whose answer never came back; the device's own text returning in
    // the next pull is not another device's.
    void aPushWhoseAnswerWasLostMakesNoCopy() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        editNote(*a, QStringLiteral("n1"), QStringLiteral("First save"));
        server->answer(QStringLiteral("POST"), QStringLiteral("sync/push/"), 503, QByteArray("busy"), 1);
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Failed);
        // It reached the server all the same.
        const QByteArray sent =
            server->requests(QStringLiteral("POST"), QStringLiteral("sync/push/")).last().body;
        QCOMPARE(server->sync().push(server->user(kUser)->id, sent).status, 200);
        editNote(*a, QStringLiteral("n1"), QStringLiteral("Second save"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(a->engine().syncState().copies.isEmpty());
        QVERIFY(converge({a.get(), b.get()}) > 0);
        notesEverywhere({QStringLiteral("Second save")});
    }

    // A delete queued on a device that had not seen another device's later edit is not sent:
    // the record comes back with the newer text and the user is told.
    void aStaleDeleteNeverErasesANewerEdit_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("model");
        QTest::newRow("a note") << "notes"
                                << "Note";
        QTest::newRow("a goal book") << "goal_books"
                                     << "GoalBook";
    }
    void aStaleDeleteNeverErasesANewerEdit() {
        QFETCH(QString, table);
        QFETCH(QString, model);
        twoDevices();
        const bool note = table == QLatin1String("notes");
        if (note)
            addNote(*a, QStringLiteral("x1"), personalOf(*a), QStringLiteral("Trip"));
        else
            a->exec(QStringLiteral(
                        "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('x1', ?, "
                        "'Trip', 9)"),
                    {SqlValue(personalOf(*a))});
        addNote(*a, QStringLiteral("x2"), personalOf(*a), QStringLiteral("Nobody touched"));
        QVERIFY(converge({a.get(), b.get()}) > 0);

        b->exec(
            QStringLiteral("UPDATE \"%1\" SET title = 'Trip, edited on B', needs_push = 1, updated_at = 100 "
                           "WHERE id = 'x1'")
                .arg(table));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);

        // A, offline, deletes both without having seen B's edit.
        for (const QString& id : {QStringLiteral("x1"), QStringLiteral("x2")}) {
            const QString t = id == QLatin1String("x1") ? table : QStringLiteral("notes");
            TestSupport::run(a->engine().deleteFromServer(
                id == QLatin1String("x1") ? model : QStringLiteral("Note"), serverIdOf(*a, t, id)));
            a->exec(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(t), {SqlValue(id)});
        }
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        const SyncState state = a->engine().syncState();
        QCOMPARE(state.notDeleted, (QList<SyncRecordName>{{model, QStringLiteral("Trip, edited on B")}}));
        QVERIFY2(SyncStatusText::notice(state).contains(
                     QStringLiteral("Not deleted: “Trip, edited on B” was changed on another device")),
                 qPrintable(SyncStatusText::notice(state)));
        QVERIFY(a->engine().pendingDeletes().entries().isEmpty());

        QVERIFY(converge({a.get(), b.get()}) > 0);
        // The untouched note is gone everywhere; the edited record lives on everywhere.
        const QString edited =
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE title = 'Trip, edited on B'").arg(table);
        QCOMPARE(a->scalar(edited), 1);
        QCOMPARE(b->scalar(edited), 1);
        QCOMPARE(server->sync().count(note ? QStringLiteral("notes") : QStringLiteral("goal_books")), 1);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE title = 'Nobody touched'")), 0);
        // B learns of the deletion when it next compares everything with the server.
        b->engine().checkServerNextCycle();
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE title = 'Nobody touched'")), 0);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE needs_push = 1").arg(table)), 0);
    }

    // A workspace deleted here while another device edited a note in it comes back with the
    // note, and the user is told which workspace was not deleted: the one they deleted.
    void aStaleWorkspaceDeleteNamesTheWorkspace() {
        twoDevices();
        a->exec(QStringLiteral(
            "INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('wsTrip', 'Trip', "
            "'i', '#000', 5)"));
        addNote(*a, QStringLiteral("nPack"), QStringLiteral("wsTrip"), QStringLiteral("Packing"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        editNote(*b, QStringLiteral("nPack"), QStringLiteral("Packing, edited on B"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);

        // A, not having seen the edit, deletes the workspace with its note.
        TestSupport::run(a->engine().deleteFromServer(
            QStringLiteral("Note"), serverIdOf(*a, QStringLiteral("notes"), QStringLiteral("nPack"))));
        TestSupport::run(a->engine().deleteFromServer(
            QStringLiteral("Workspace"),
            serverIdOf(*a, QStringLiteral("workspaces"), QStringLiteral("wsTrip"))));
        a->exec(QStringLiteral("DELETE FROM notes WHERE id = 'nPack'"));
        a->exec(QStringLiteral("DELETE FROM workspaces WHERE id = 'wsTrip'"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);

        const SyncState state = a->engine().syncState();
        QCOMPARE(state.notDeleted,
                 (QList<SyncRecordName>{{QStringLiteral("Workspace"), QStringLiteral("Trip")}}));
        QVERIFY2(SyncStatusText::notice(state).contains(
                     QStringLiteral("Not deleted: “Trip” was changed on another device")),
                 qPrintable(SyncStatusText::notice(state)));
        QCOMPARE(
            a->scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE title = 'Packing, edited on B' AND "
                                     "workspace_id = 'wsTrip'")),
            1);
        QVERIFY(converge({a.get(), b.get()}) > 0);
        QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 2);
    }

    // A note changed on both devices again and again keeps every other version as a copy, each
    // under a title of its own.
    void copiesOfOneNoteNeverShareATitle() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Plan"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        for (int round = 1; round <= 3; ++round) {
            editBody(*b, QStringLiteral("n1"), QStringLiteral("B's text %1").arg(round));
            QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
            editBody(*a, QStringLiteral("n1"), QStringLiteral("A's text %1").arg(round));
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
            QVERIFY(converge({a.get(), b.get()}) > 0);
        }
        notesEverywhere({QStringLiteral("Plan"), QStringLiteral("Plan (from another device)"),
                         QStringLiteral("Plan (from another device, 2)"),
                         QStringLiteral("Plan (from another device, 3)")});
    }

    // A record deleted on one device stays deleted when another device that still holds it,
    // unchanged, compares everything with the server.
    void aDeletionElsewhereIsNeverUndone_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the check before a sign-out") << "check";
        QTest::newRow("the same user signing in again") << "sign-in";
    }
    void aDeletionElsewhereIsNeverUndone() {
        QFETCH(QString, how);
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Gone"));
        addNote(*a, QStringLiteral("n2"), personalOf(*a), QStringLiteral("Kept"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        TestSupport::run(a->engine().deleteFromServer(
            QStringLiteral("Note"), serverIdOf(*a, QStringLiteral("notes"), QStringLiteral("n1"))));
        a->exec(QStringLiteral("DELETE FROM notes WHERE id = 'n1'"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 1);

        if (how == QLatin1String("check")) {
            b->engine().checkServerNextCycle();
            QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        } else {
            b->signInAgain(kUser, kPassword);
        }
        QVERIFY(b->engine().syncState().restored.isEmpty());
        // Nothing is left to send: a sign-out would not warn about it.
        QCOMPARE(flagged(*b), 0);
        QVERIFY(converge({a.get(), b.get()}) > 0);
        notesEverywhere({QStringLiteral("Kept")});
    }

    // With nothing remembered of a record (a store from before, or the version lost), doubt
    // keeps both texts: at worst a copy, never a lost text.
    void aRecordWithNoRememberedVersionKeepsBothTexts() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        b->exec(QStringLiteral("DELETE FROM sync_versions"));
        editNote(*a, QStringLiteral("n1"), QStringLiteral("Written on A"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        editNote(*b, QStringLiteral("n1"), QStringLiteral("Written on B"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(converge({a.get(), b.get()}) > 0);
        noDuplicateOnTheServer();
        notesEverywhere(
            {QStringLiteral("Written on B"), QStringLiteral("Written on A (from another device)")});
    }

    // A store whose table of remembered versions is older than the merge base gets the column at
    // its next sync. Its records, with no base, go on as before (this device's change wins); the
    // version seen then is the base of the next merge, which keeps both devices' changes.
    void aStoreFromBeforeMergeBasesGetsThem() {
        twoDevices();
        b->exec(QStringLiteral("DROP TABLE sync_versions"));
        b->exec(QStringLiteral("CREATE TABLE sync_versions (type TEXT NOT NULL, local_id TEXT NOT NULL, "
                               "server_id TEXT NOT NULL, seen TEXT NOT NULL, sent TEXT NOT NULL DEFAULT '', "
                               "PRIMARY KEY (type, local_id)) WITHOUT ROWID"));
        const auto change = [](SyncDevice& d, const QString& set) {
            d.exec(QStringLiteral("UPDATE workspaces SET ") + set +
                   QStringLiteral(", updated_at = 2000000000, needs_push = 1"));
            QCOMPARE(d.sync().kind, SyncOutcome::Kind::Done);
        };
        change(*a, QStringLiteral("name = 'Renamed on A'"));
        change(*b, QStringLiteral("is_pinned = 1"));
        QCOMPARE(
            b->scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('sync_versions') WHERE name = "
                                     "'base'")),
            1);
        QVERIFY(converge({a.get(), b.get()}) > 0);
        const QJsonObject first = server->sync().records(QStringLiteral("workspaces")).first();
        QCOMPARE(first.value(QStringLiteral("is_pinned")).toBool(), true);
        QCOMPARE(first.value(QStringLiteral("name")).toString(), QStringLiteral("Personal"));

        change(*a, QStringLiteral("name = 'Renamed again'"));
        change(*b, QStringLiteral("is_pinned = 0"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        const QJsonObject merged = server->sync().records(QStringLiteral("workspaces")).first();
        QCOMPARE(merged.value(QStringLiteral("name")).toString(), QStringLiteral("Renamed again"));
        QCOMPARE(merged.value(QStringLiteral("is_pinned")).toBool(), false);
        for (SyncDevice* d : {a.get(), b.get()})
            QCOMPARE(
                d->scalar(QStringLiteral("SELECT COUNT(*) FROM workspaces WHERE name = 'Renamed again' AND "
                                         "is_pinned = 0")),
                1);
    }

    // Both sides edit many notes offline, some of them the same ones: copies are made for those
    // alone, every text arrives everywhere once.
    void manyNotesEditedOnBothSidesConverge() {
        twoDevices();
        constexpr int kNotes = 200;
        const QString personal = personalOf(*a);
        TestSupport::run(a->db().batch([&](Batch& batch) {
            for (int i = 0; i < kNotes; ++i)
                batch.customStatement(
                    QStringLiteral(
                        "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                        "VALUES (?, ?, ?, 'c', '[]', 1)"),
                    {SqlValue(QStringLiteral("n%1").arg(i)), SqlValue(personal),
                     SqlValue(QStringLiteral("Note %1").arg(i))});
        }));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        // A edits 0-119, B edits 80-199: 40 notes changed on both.
        for (int i = 0; i < 120; ++i)
            editNote(*a, QStringLiteral("n%1").arg(i), QStringLiteral("A %1").arg(i));
        for (int i = 80; i < kNotes; ++i)
            editNote(*b, QStringLiteral("n%1").arg(i), QStringLiteral("B %1").arg(i));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b->engine().syncState().copies.size(), 40);
        QVERIFY(converge({a.get(), b.get()}) > 0);
        noDuplicateOnTheServer();
        QStringList expected;
        for (int i = 0; i < 80; ++i)
            expected << QStringLiteral("A %1").arg(i);
        for (int i = 80; i < 120; ++i)
            expected << QStringLiteral("B %1").arg(i) << QStringLiteral("A %1 (from another device)").arg(i);
        for (int i = 120; i < kNotes; ++i)
            expected << QStringLiteral("B %1").arg(i);
        notesEverywhere(expected);
    }

    // A pull answer whose cursor is not a time is refused whole; the next one goes through.
    void aPullAnswerWithABadCursorChangesNothing() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Original"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        const std::optional<QString> cursor = TestSupport::run(a->db().getLastSyncedAt());
        server->answer(QStringLiteral("POST"), QStringLiteral("sync/pull/"), 200,
                       QJsonValue(QJsonObject{{QStringLiteral("records"), QJsonObject()},
                                              {QStringLiteral("server_time"), QStringLiteral("not a time")}}),
                       1);
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Failed);
        QCOMPARE(TestSupport::run(a->db().getLastSyncedAt()), cursor);
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
    }

    // A record made here keeps the time it was made, whatever the server stamps on it.
    void aRecordKeepsTheTimeItWasMade() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Old note"));
        a->exec(QStringLiteral("UPDATE notes SET created_at = 1000 WHERE id = 'n1'"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        a->signInAgain(kUser, kPassword);
        QCOMPARE(a->scalar(QStringLiteral("SELECT created_at FROM notes WHERE id = 'n1'")), 1000);
    }

    void aServerThatLostEverythingGetsEveryRecordBack_data() {
        QTest::addColumn<QString>("noticedBy");
        QTest::newRow("the same user signing in again") << "sign-in";
        QTest::newRow("a refused edit") << "edit";
        QTest::newRow("the check before a sign-out") << "check";
    }
    void aServerThatLostEverythingGetsEveryRecordBack() {
        QFETCH(QString, noticedBy);
        twoDevices();
        const QString personal = personalOf(*a);
        for (int i = 0; i < 5; ++i)
            addNote(*a, QStringLiteral("n%1").arg(i), personal, QStringLiteral("Note %1").arg(i));
        a->exec(
            QStringLiteral(
                "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', ?, 'Book', 9)"),
            {SqlValue(personal)});
        a->exec(QStringLiteral(
            "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g', 'gb', 'x', 9)"));
        addNote(*b, QStringLiteral("nB"), personalOf(*b), QStringLiteral("From B"));
        QVERIFY(converge({a.get(), b.get()}) > 0);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM notes")), 6);

        server->sync().clear();
        if (noticedBy == QLatin1String("sign-in")) {
            a->signInAgain(kUser, kPassword);
        } else if (noticedBy == QLatin1String("edit")) {
            editNote(*a, QStringLiteral("n0"), QStringLiteral("Note 0, edited"));
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        } else {
            a->engine().checkServerNextCycle();
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        }
        QVERIFY(!a->engine().syncState().restored.isEmpty() || noticedBy == QLatin1String("sign-in"));

        const int rounds = converge({a.get(), b.get()});
        QVERIFY2(rounds > 0 && rounds <= 4, qPrintable(QString::number(rounds)));
        noDuplicateOnTheServer();
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 6);
        QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 1);
        QCOMPARE(server->sync().count(QStringLiteral("goal_books")), 1);
        QCOMPARE(server->sync().count(QStringLiteral("goals")), 1);
        // The other device takes the records' new server ids instead of doubling them.
        QCOMPARE(noteTitles(*b), noteTitles(*a));
        QCOMPARE(serverNoteTitles(*server), noteTitles(*a));
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM workspaces")), 1);
    }

    void aRefusalIsNeverReportedAsSuccess() {
        twoDevices();
        addNote(*a, QStringLiteral("n1"), personalOf(*a), QStringLiteral("Groceries"));
        addNote(*a, QStringLiteral("n2"), personalOf(*a), QStringLiteral("Fine"));
        server->sync().refuse = [](const QString& type,
                                   const QJsonObject& item) -> std::optional<QJsonObject> {
            if (type == QLatin1String("notes") &&
                item.value(QStringLiteral("local_id")).toString() == QLatin1String("n1"))
                return QJsonObject{{QStringLiteral("note"),
                                    QJsonArray{QString(QStringLiteral("Too long. ")).repeated(200)}}};
            return std::nullopt;
        };
        for (int cycle = 0; cycle < 2; ++cycle) {
            const SyncOutcome outcome = a->sync();
            QCOMPARE(outcome.kind, SyncOutcome::Kind::Failed);
            const SyncState state = a->engine().syncState();
            QCOMPARE(state.phase, SyncPhase::error);
            QCOMPARE(state.failure, SyncFailureKind::refused);
            // With the server's reason, cut to its first sentence.
            QCOMPARE(state.refused,
                     (QList<SyncRecordName>{{QStringLiteral("Note"), QStringLiteral("Groceries"),
                                             QStringLiteral("note: Too long.")}}));
            QVERIFY(state.failingSince.has_value());
            const QString reason = SyncStatusText::reason(state);
            QVERIFY2(reason.contains(QStringLiteral("Note “Groceries” (note: Too long.)")) &&
                         reason.contains(QLatin1Char('1')),
                     qPrintable(reason));
        }
        // The row stays flagged and goes again; the other note arrived.
        QCOMPARE(a->scalar(QStringLiteral("SELECT needs_push FROM notes WHERE id = 'n1'")), 1);
        QCOMPARE(serverNoteTitles(*server), QStringList{QStringLiteral("Fine")});
        // The server's reason is logged, cut short.
        const QStringList logged = a->errors().filter(QStringLiteral("Too long."));
        QCOMPARE(logged.size(), 2);
        QVERIFY(logged.first().size() < 600);

        server->sync().refuse = nullptr;
        QVERIFY(converge({a.get(), b.get()}) > 0);
        QVERIFY(a->engine().syncState().refused.isEmpty());
        QVERIFY(!a->engine().syncState().failingSince.has_value());
        QCOMPARE(noteTitles(*b), (QStringList{QStringLiteral("Fine"), QStringLiteral("Groceries")}));
    }

    void thousandsOfOfflineNotesPerDeviceConverge() {
        twoDevices();
        constexpr int kPerDevice = TestSupport::heavyTrialCount(2000, 400);
        for (SyncDevice* d : {a.get(), b.get()}) {
            const QString personal = personalOf(*d);
            const QString prefix = d == a.get() ? QStringLiteral("a") : QStringLiteral("b");
            TestSupport::run(d->db().batch([&](Batch& batch) {
                for (int i = 0; i < kPerDevice; ++i)
                    batch.customStatement(
                        QStringLiteral(
                            "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                            "VALUES (?, ?, ?, 'c', '[]', 1)"),
                        {SqlValue(prefix + QString::number(i)), SqlValue(personal),
                         SqlValue(QStringLiteral("Note %1%2").arg(prefix).arg(i))});
            }));
        }
        const int rounds = converge({a.get(), b.get()});
        QVERIFY2(rounds > 0 && rounds <= 3, qPrintable(QString::number(rounds)));
        noDuplicateOnTheServer();
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 2 * kPerDevice);
        for (SyncDevice* d : {a.get(), b.get()}) {
            QCOMPARE(d->scalar(QStringLiteral("SELECT COUNT(*) FROM notes")), 2 * kPerDevice);
            QCOMPARE(d->scalar(QStringLiteral("SELECT COUNT(DISTINCT server_id) FROM notes")),
                     2 * kPerDevice);
        }
    }
};

TOLVANE_TEST_MAIN(SyncConflictsTest)
#include "tst_sync_conflicts.moc"
