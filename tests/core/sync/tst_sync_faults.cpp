// The fault matrix: at each step of a cycle the server fails in each scripted way; afterwards
// normal cycles converge with no duplicate record, no lost local edit and no lost server record.
// Edits made while a push or a pull is on its way are part of it.
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QSet>

namespace {
// Both push requests of a cycle go to this path, so a script armed on it hits whichever push comes
// next. Telling the first pass from the main push is a matter of when the script is armed, not of
// the path.
const QString kPush = QStringLiteral("sync/push/");
const QString kPull = QStringLiteral("sync/pull/");

// Runs a cycle without blocking the caller, so the test can act while a request is still on its
// way. The coroutine starts at once and goes on after its returned task is dropped. The optional
// stays empty until syncNow returns, which is how the caller sees that the cycle has ended.
QCoro::Task<> runInto(SyncManager* engine, std::optional<SyncOutcome>* out) {
    *out = co_await engine->syncNow();
}

// Writes straight to the device's database with raw SQL, so the statements that edit an already
// synced note must set needs_push themselves.
void exec(SyncDevice& d, const QString& sql, const QList<SqlValue>& args = {}) {
    TestSupport::run(d.db().customStatement(sql, args));
}

// Reads the first column of the first row, so the query must yield at least one row. COUNT(*) does
// so even on an empty table.
qint64 scalar(SyncDevice& d, const QString& sql) {
    return TestSupport::run(d.db().customSelect(sql)).first().at(0).toInteger();
}
} // namespace

// Each data row gets a fresh server and two fresh devices from prepare(), so no row sees the
// scripts or records of another. As the class has Q_OBJECT in a .cpp file, the .moc include at the
// end is needed for it to link.
class SyncFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // The devices are built on a reference to the server. They are declared after it, so they are
    // also destroyed before it.
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;
    QString personal;  // A's local id of the shared workspace
    QString sharedId;  // server id of a note made on B
    QString deletedId; // server id of a note A deletes

    // Finds a server record by the id the client gave it, which the records carry under "id". This
    // is not the server id that record() and edit() are called with here. An unknown id gives a
    // null string, so a comparison with the expected title fails.
    QString serverTitle(const QString& localId) {
        for (const QJsonObject& n : server->sync().records(QStringLiteral("notes"))) {
            if (n.value(QStringLiteral("id")).toString() == localId)
                return n.value(QStringLiteral("title")).toString();
        }
        return QString();
    }

    // Two devices of one user in step, then A changes things offline and the server holds a
    // change made on B.
    void prepare() {
        server = std::make_unique<FakeServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"));
        a = std::make_unique<SyncDevice>(*server);
        b = std::make_unique<SyncDevice>(*server);
        a->signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        b->signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        // Each device is asked for its own id of the workspace. B's note has to use B's id, A's
        // rows use A's.
        personal = TestSupport::run(a->db().getWorkspaces()).first().id;
        const QString bPersonal = TestSupport::run(b->db().getWorkspaces()).first().id;
        exec(*b,
             QStringLiteral(
                 "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, updated_at) "
                 "VALUES ('shared', ?, 'From B', 'c', '[]', 1, 1)"),
             {SqlValue(bPersonal)});
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        for (const char* id : {"n1", "nDel"}) {
            exec(
                *a,
                QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, "
                               "updated_at) VALUES (?, ?, 'Original', 'c', '[]', 1, 1)"),
                {SqlValue(QString::fromLatin1(id)), SqlValue(personal)});
        }
        // B has synced before this, so A's one cycle both sends n1 and nDel and fetches the note
        // made on B. The two server ids read next depend on it.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        sharedId = TestSupport::run(a->db().getById<Note>(QStringLiteral("shared")))->serverId.value();
        // Must be read while nDel still exists locally, since the row is deleted further down. The
        // id is needed later for the delete request and to check that the record is gone.
        deletedId = TestSupport::run(a->db().getById<Note>(QStringLiteral("nDel")))->serverId.value();

        exec(*a, QStringLiteral("UPDATE notes SET title = 'Edited offline', updated_at = 50, needs_push = 1 "
                                "WHERE id = 'n1'"));
        // From here on A builds chains of records the server has never seen: nNew lies in wsNew,
        // and gNew lies in gbNew. A failed push therefore hits parents and children together.
        exec(*a, QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('wsNew', "
                                "'New', 'i', '#000', 9)"));
        exec(*a,
             QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                            "VALUES ('nNew', 'wsNew', 'Brand new', 'c', '[]', 9)"));
        exec(*a,
             QStringLiteral(
                 "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gbNew', ?, 'B', 9)"),
             {SqlValue(personal)});
        exec(*a, QStringLiteral("INSERT INTO goals (id, goal_book_id, description, created_at) VALUES "
                                "('gNew', 'gbNew', 'x', 9)"));
        // Removes only the local row. The server is told separately by deleteFromServer in the
        // test body, after the faults have been armed.
        exec(*a, QStringLiteral("DELETE FROM notes WHERE id = 'nDel'"));
        // Changes the record on the server directly, so A can learn of the new title only by
        // pulling it.
        server->sync().edit(QStringLiteral("notes"), sharedId, QJsonObject{{"title", "Changed on B"}});
        // Short waits for answers that never come.
        a->api().setTimeouts(2000, 400);
    }

    // Arms one fault for one step of the coming cycle. It needs deletedId, so prepare() has to run
    // first. "first pass" and "main push" both map to the push path and differ only in the moment
    // the script is armed.
    void inject(const QString& step, const QString& fault) {
        const QString method =
            step == QLatin1String("delete") ? QStringLiteral("DELETE") : QStringLiteral("POST");
        const QString path = step == QLatin1String("delete")
                                 ? QStringLiteral("sync/delete/Note/") + deletedId + QLatin1Char('/')
                             : step == QLatin1String("pull") ? kPull
                                                             : kPush;
        // Captures its values by copy, because for "main push" it runs from the server's hook,
        // after inject() has returned. The doubled pull records are a switch on the store, not
        // tied to a method or path, so the test turns it off again itself.
        auto script = [this, method, path, fault] {
            if (fault == QLatin1String("status 500"))
                server->answer(method, path, 500, QByteArray("boom"), 1);
            else if (fault == QLatin1String("broken JSON"))
                server->answer(method, path, 200, QByteArray("{\"results\": {\"notes\": [{"), 1);
            else if (fault == QLatin1String("no answer"))
                server->hold(method, path, 1);
            else if (fault == QLatin1String("connection closed"))
                server->closeConnection(method, path, method == QLatin1String("DELETE") ? 2 : 1);
            else if (fault == QLatin1String("every record refused"))
                server->answer(
                    method, path, 200,
                    QByteArray("{\"results\":{\"workspaces\":[{\"local_id\":\"wsNew\",\"errors\":[\"no\"]}],"
                               "\"notes\":[{\"local_id\":\"n1\",\"errors\":[\"no\"]},{\"local_id\":\"nNew\","
                               "\"errors\":[\"no\"]}]}}"),
                    1);
            else if (fault == QLatin1String("results not an object"))
                server->answer(method, path, 200, QByteArray("{\"results\":[]}"), 1);
            else if (fault == QLatin1String("every record twice"))
                server->sync().repeatPulledRecords = true;
            else if (fault == QLatin1String("no server time"))
                server->answer(method, path, 200, QByteArray("{\"records\":{}}"), 1);
        };
        if (step == QLatin1String("main push")) {
            // Only the second request of the cycle fails: the first pass goes through.
            server->sync().afterPush = [this, script] {
                server->sync().afterPush = nullptr;
                script();
            };
        } else {
            script();
        }
    }

private Q_SLOTS:
    void cleanup() {
        // Devices go first, as they hold on to the server they were built with.
        a.reset();
        b.reset();
        server.reset();
    }

    void aFaultAtAnyStepLosesNothing_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fault");
        const QStringList faults{"status 500", "broken JSON", "no answer", "connection closed"};
        // Four steps with four faults, less the skipped delete row, make 15 rows. The six named
        // rows below bring the total to 21.
        for (const char* step : {"first pass", "main push", "pull", "delete"}) {
            for (const QString& fault : faults) {
                // A delete's answer has no body to read: its status alone counts.
                if (QLatin1String(step) == QLatin1String("delete") && fault == QLatin1String("broken JSON"))
                    continue;
                QTest::addRow("%s: %s", step, qPrintable(fault)) << QString::fromLatin1(step) << fault;
            }
        }
        QTest::newRow("results: every record refused") << "first pass"
                                                       << "every record refused";
        QTest::newRow("results: not an object") << "main push"
                                                << "results not an object";
        QTest::newRow("cursor: every record twice") << "pull"
                                                    << "every record twice";
        QTest::newRow("cursor: no server time") << "pull"
                                                << "no server time";
        // The "race" prefix sends these rows down the branch of the test that never calls
        // inject(). The fault column is just a label for them.
        QTest::newRow("race: edit during the push") << "race push"
                                                    << "edit";
        QTest::newRow("race: edit during the pull") << "race pull"
                                                    << "edit";
    }
    void aFaultAtAnyStepLosesNothing() {
        QFETCH(QString, step);
        QFETCH(QString, fault);
        prepare();
        QString finalTitle = QStringLiteral("Edited offline");

        if (step.startsWith(QLatin1String("race"))) {
            // The held request is released, never left unanswered: it gets the usual wait, which a
            // loaded machine's slow edit in between cannot outlast.
            a->api().setTimeouts(ApiManager::kDefaultTimeoutMs, ApiManager::kSyncTimeoutMs);
            // The delete is sent before any hold is armed, so in the race rows only the push or
            // the pull is disturbed.
            TestSupport::run(a->engine().deleteFromServer(QStringLiteral("Note"), deletedId));
            if (step == QLatin1String("race push"))
                server->sync().afterPush = [this] {
                    // The hold is armed only once the first push has been handled, so it catches
                    // the second push of the cycle.
                    server->sync().afterPush = nullptr;
                    server->hold(QStringLiteral("POST"), kPush, 1);
                };
            else
                server->hold(QStringLiteral("POST"), kPull, 1);
            std::optional<SyncOutcome> outcome;
            runInto(&a->engine(), &outcome);
            // Waits until the server really holds the request. Without this the edit could land
            // before the request was sent, and there would be no race to test.
            QTRY_COMPARE(server->heldCount(), 1);
            // Cutting five characters drops "race ", so "race push" gives "Edited during the
            // push". This title replaces "Edited offline" as the one that must survive everywhere.
            finalTitle = QStringLiteral("Edited during the ") + step.mid(5);
            exec(
                *a,
                QStringLiteral("UPDATE notes SET title = ?, updated_at = 60, needs_push = 1 WHERE id = 'n1'"),
                {SqlValue(finalTitle)});
            server->releaseHeld();
            QTRY_VERIFY(outcome.has_value());
        } else {
            // Arming comes before deleteFromServer because in the "delete" rows the fault must
            // meet that very request.
            inject(step, fault);
            TestSupport::run(a->engine().deleteFromServer(QStringLiteral("Note"), deletedId));
            // The outcome is not checked, as it may differ from fault to fault. What counts is the
            // state after the normal cycles below.
            a->sync();
            a->settle();
            // An answer held back is handled late, after the client gave up waiting.
            while (server->heldCount() > 0)
                server->releaseHeld();
        }
        server->clearScripts();
        // The hook can still be set if the cycle never got as far as a push, and it would then
        // disturb the cycles that follow.
        server->sync().afterPush = nullptr;
        server->sync().repeatPulledRecords = false;
        // The cycles that follow are all answered: a slow answer of a loaded machine is no fault.
        a->api().setTimeouts(ApiManager::kDefaultTimeoutMs, ApiManager::kSyncTimeoutMs);

        for (int i = 0; i < 4; ++i)
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        // B syncs after A's last cycle, so this one pull has to bring it all of A's work.
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);

        // No duplicate record on the server.
        for (const QString& type : FakeSyncStore::typeOrder()) {
            QSet<QString> ids;
            for (const QJsonObject& r : server->sync().records(type))
                QVERIFY2(!ids.contains(r.value(QStringLiteral("id")).toString()), qPrintable(type));
            for (const QJsonObject& r : server->sync().records(type))
                ids.insert(r.value(QStringLiteral("id")).toString());
        }
        // A's local edits all arrived, the delete too, and nothing is left unsent.
        QCOMPARE(serverTitle(QStringLiteral("n1")), finalTitle);
        QCOMPARE(serverTitle(QStringLiteral("nNew")), QStringLiteral("Brand new"));
        // Only gNew was ever created, so a retried push that stored it again would give 2 here.
        // Likewise the two workspaces are the personal one and wsNew.
        QCOMPARE(server->sync().count(QStringLiteral("goals")), 1);
        QCOMPARE(server->sync().count(QStringLiteral("workspaces")), 2);
        QVERIFY(!server->sync().record(QStringLiteral("notes"), deletedId));
        QCOMPARE(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM notes WHERE needs_push = 1")), 0);
        QCOMPARE(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM goals WHERE needs_push = 1")), 0);
        // A delete that failed earlier must have been sent again and taken off the list by now.
        QVERIFY(a->engine().pendingDeletes().entries().isEmpty());
        QCOMPARE(TestSupport::run(a->db().getById<Note>(QStringLiteral("n1")))->title, finalTitle);
        // The server's change from B arrived on A, and the deleted note did not come back.
        QCOMPARE(TestSupport::run(a->db().getById<Note>(QStringLiteral("shared")))->title,
                 QStringLiteral("Changed on B"));
        QVERIFY(!TestSupport::run(a->db().getById<Note>(QStringLiteral("nDel"))));
        // The three are shared, n1 and nNew. A fourth would mean that nDel came back or that a
        // pulled record was stored twice.
        QCOMPARE(scalar(*a, QStringLiteral("SELECT COUNT(*) FROM notes")), 3);
        // B got A's work.
        QCOMPARE(TestSupport::run(b->db().getById<Note>(QStringLiteral("nNew")))->title,
                 QStringLiteral("Brand new"));
        QCOMPARE(TestSupport::run(b->db().getById<Note>(QStringLiteral("n1")))->title, finalTitle);
    }
};

TOLVANE_TEST_MAIN(SyncFaultsTest)
#include "tst_sync_faults.moc"
