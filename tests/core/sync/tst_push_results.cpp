// The server's answer to a push: which rows become synced, which stay flagged, what is logged,
// and the races with edits and deletes made while the request was on its way.
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The path on which the tests script or hold the push; other requests of a sync cycle are answered
// by the fake server as usual.
const QString kPush = QStringLiteral("sync/push/");

// Wraps the items of one type the way the server answers: {"results": {"notes": [...]}}.
QByteArray results(const QString& type, const QJsonArray& items) {
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), QJsonObject{{type, items}}}}).toJson();
}

// The result item for an accepted record. The default time is 1715329800 in seconds; the sharing
// keys are left out.
QJsonObject ok(const QString& localId, const QString& serverId,
               const QString& at = QStringLiteral("2024-05-10T08:30:00Z")) {
    return QJsonObject{{"local_id", localId}, {"server_id", serverId}, {"server_updated_at", at}};
}
} // namespace

// Each test runs a signed-in device against its own FakeServer. It either scripts the answer to
// one push, which then does not reach the server's records, or holds the request while it changes
// the local row, and afterwards looks at the row, the log and the server.
class PushResultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Built on a reference to the server, so it has to be destroyed first; both the order of the
    // members and cleanup() see to that.
    std::unique_ptr<SyncDevice> device;
    QString ws;

    // needs_push is left out, so its default flags the note for the next push. updated_at is 1,
    // which an edit in a test can easily differ from.
    void addNote(const QString& id) {
        TestSupport::run(device->db().customStatement(
            QStringLiteral(
                "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, updated_at) "
                "VALUES (?, ?, 'T', 'c', '[]', 1, 1)"),
            {SqlValue(id), SqlValue(ws)}));
    }
    // Reads the row afresh on each call and is empty once the note is deleted.
    std::optional<Note> noteRow(const QString& id) {
        return TestSupport::run(device->db().getById<Note>(id));
    }

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row, so no rows,
    // scripted answers or log entries carry over.
    void init() {
        server = std::make_unique<FakeServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"));
        device = std::make_unique<SyncDevice>(*server);
        device->signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        // Read after signing in; first() needs the device to have at least one workspace by then.
        ws = TestSupport::run(device->db().getWorkspaces()).first().id;
    }
    void cleanup() {
        device.reset();
        server.reset();
    }

    // The refused item stands between two accepted ones, so the test also shows that a refusal
    // does not stop the items after it.
    void refusedItemsStayFlaggedAndAreReported() {
        for (const char* id : {"a", "b", "c"})
            addNote(QString::fromLatin1(id));
        server->answer(
            QStringLiteral("POST"), kPush, 200,
            results(QStringLiteral("notes"),
                    QJsonArray{ok("a", "s-a"),
                               QJsonObject{{"local_id", "b"}, {"errors", QJsonObject{{"x", "no"}}}},
                               ok("c", "s-c")}),
            1);
        // Remembered so that mid(before) below leaves just what this cycle logs.
        const int before = int(device->errors().size());
        // One refused record makes the cycle Failed, although the results of the other two are
        // kept.
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Failed);
        QVERIFY(!noteRow("a")->needsPush);
        QVERIFY(noteRow("b")->needsPush);
        QVERIFY(!noteRow("b")->serverId);
        QVERIFY(!noteRow("c")->needsPush);
        QCOMPARE(device->engine().syncState().failure, SyncFailureKind::refused);
        QCOMPARE(device->engine().syncState().refused.size(), 1);
        // The server's reason and the cycle's failure are logged.
        const QStringList logged = device->errors().mid(before);
        QCOMPARE(logged.size(), 2);
        QVERIFY2(logged.first().contains(QStringLiteral("\"x\":\"no\"")), qPrintable(logged.first()));
    }

    // Each item is broken in one respect, and the log entry must name the type and the field at
    // fault. The text is matched whole, so changing a message means changing it here.
    void anItemThatCannotBeAppliedIsLoggedAndTheRowStaysFlagged_data() {
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no server time")
            << QJsonValue(QJsonObject{{"local_id", "a"}, {"server_id", "s"}})
            << "Failed applying push result for \"notes\": \"server_updated_at\" is missing or not a text";
        QTest::newRow("a time that does not read")
            << QJsonValue(QJsonObject{{"local_id", "a"}, {"server_id", "s"}, {"server_updated_at", "soon"}})
            << "Failed applying push result for \"notes\": \"server_updated_at\" is not a date-time: soon";
        QTest::newRow("a numeric server id")
            << QJsonValue(
                   QJsonObject{{"local_id", "a"}, {"server_id", 5}, {"server_updated_at", "2024-05-10"}})
            << "Failed applying push result for \"notes\": \"server_id\" is not a text";
        // The server id is usable here, yet the test expects none on the row: an item is applied
        // as a whole or not at all.
        QTest::newRow("a sharing flag of the wrong type")
            << QJsonValue(QJsonObject{{"local_id", "a"},
                                      {"server_id", "s"},
                                      {"server_updated_at", "2024-05-10"},
                                      {"is_public", "yes"}})
            << "Failed applying push result for \"notes\": \"is_public\" is not a flag";
        // Without an object there is no local_id, so the message can name just the type.
        QTest::newRow("not an object")
            << QJsonValue(3) << "Failed applying push result for \"notes\": a result item is not an object";
    }
    void anItemThatCannotBeAppliedIsLoggedAndTheRowStaysFlagged() {
        QFETCH(QJsonValue, item);
        QFETCH(QString, logged);
        addNote(QStringLiteral("a"));
        server->answer(QStringLiteral("POST"), kPush, 200, results(QStringLiteral("notes"), QJsonArray{item}),
                       1);
        // Unlike a refusal by the server, an item that cannot be read does not fail the cycle; the
        // row just stays flagged for a later push.
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(noteRow("a")->needsPush);
        QVERIFY(!noteRow("a")->serverId);
        QVERIFY2(device->errors().contains(logged), qPrintable(device->errors().join(QLatin1Char('\n'))));
    }

    void aResultTakesTheServersTimeAndSharingState() {
        addNote(QStringLiteral("a"));
        // 10:30 at +02:00 is 08:30 in UTC, which gives the 1715329800000 milliseconds expected
        // below. Ignoring the offset would be two hours off.
        server->answer(
            QStringLiteral("POST"), kPush, 200,
            results(QStringLiteral("notes"), QJsonArray{ok("a", "s-a", "2024-05-10T10:30:00+02:00")}), 1);
        // Each column is set to the opposite of what is expected afterwards. The result item has
        // no sharing keys, and that has to leave the note not public, without a token and visible
        // to the community.
        TestSupport::run(device->db().customStatement(
            QStringLiteral("UPDATE notes SET is_public = 1, public_token = 'old', community_visible = 0")));
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        const Note n = *noteRow("a");
        QCOMPARE(n.serverId, QStringLiteral("s-a"));
        QCOMPARE(n.updatedAt->toMSecsSinceEpoch(), 1715329800000LL);
        QCOMPARE(n.isPublic, false);
        QVERIFY(!n.publicToken);
        QCOMPARE(n.communityVisible, true);
        QVERIFY(!n.needsPush);
    }

    // A type the answer does not mention counts as not confirmed, without an error: the cycle is
    // Done and the page keeps its flag.
    void aTypeMissingFromTheResultsStaysFlagged() {
        TestSupport::run(device->db().customStatement(
            QStringLiteral(
                "INSERT INTO pages (id, workspace_id, title, html_content) VALUES ('p', ?, 'P', 'x')"),
            {SqlValue(ws)}));
        server->answer(QStringLiteral("POST"), kPush, 200, QByteArray("{\"results\":{}}"), 1);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(TestSupport::run(device->db().getById<Page>(QStringLiteral("p")))->needsPush);
        // The scripted answer was good for one push, so this one reaches the server's own records
        // and the page arrives there once.
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(!TestSupport::run(device->db().getById<Page>(QStringLiteral("p")))->needsPush);
        QCOMPARE(server->sync().count(QStringLiteral("pages")), 1);
    }

    // A wrong shape of the whole list, not of one item, fails the push, and its message becomes
    // the outcome of the cycle.
    void resultsThatAreNotAListFailThePushAndApplyNothing() {
        addNote(QStringLiteral("a"));
        QByteArray body = "{\"results\":{\"notes\":{\"a\":1}}}";
        server->answer(QStringLiteral("POST"), kPush, 200, body, 1);
        const SyncOutcome outcome = device->sync();
        QCOMPARE(outcome.kind, SyncOutcome::Kind::Failed);
        QCOMPARE(outcome.message, QStringLiteral("The push results of \"notes\" are not a list"));
        QVERIFY(noteRow("a")->needsPush);
    }

    void anEditMadeWhileThePushWasOnItsWayIsKeptAndSentNext() {
        addNote(QStringLiteral("a"));
        server->hold(QStringLiteral("POST"), kPush);
        std::optional<SyncOutcome> outcome;
        // The lambda captures nothing and takes pointers as parameters, because parameters are
        // copied into the coroutine's frame while captures would live in the lambda object.
        auto run = [](SyncManager* e, std::optional<SyncOutcome>* out) -> QCoro::Task<> {
            *out = co_await e->syncNow();
        };
        // The coroutine starts at once and runs on through the event loop. It writes to outcome,
        // so the test must wait for the value before that variable goes out of scope.
        run(&device->engine(), &outcome);
        // Once the request is held its body is already made, so the edit that follows cannot be
        // part of it.
        QTRY_COMPARE(server->heldCount(), 1);
        TestSupport::run(device->db().customStatement(QStringLiteral(
            "UPDATE notes SET title = 'Edited while sending', updated_at = 99 WHERE id = 'a'")));
        server->releaseHeld();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->kind, SyncOutcome::Kind::Done);
        // The server id is kept, the row stays flagged, and the pull did not overwrite it.
        Note n = *noteRow("a");
        // The answer is applied in part: the server id is taken, so the next push updates the same
        // record, but the flag stays because the server has the old title.
        QVERIFY(n.serverId.has_value());
        QVERIFY(n.needsPush);
        QCOMPARE(n.title, QStringLiteral("Edited while sending"));
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        n = *noteRow("a");
        QVERIFY(!n.needsPush);
        // Still one record: the second push changed the first one's record and did not create
        // another.
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 1);
        QCOMPARE(
            server->sync().records(QStringLiteral("notes")).first().value(QStringLiteral("title")).toString(),
            QStringLiteral("Edited while sending"));
    }

    void aRowDeletedWhileThePushWasOnItsWayIsDeletedOnTheServerToo() {
        addNote(QStringLiteral("a"));
        server->hold(QStringLiteral("POST"), kPush);
        std::optional<SyncOutcome> outcome;
        auto run = [](SyncManager* e, std::optional<SyncOutcome>* out) -> QCoro::Task<> {
            *out = co_await e->syncNow();
        };
        run(&device->engine(), &outcome);
        QTRY_COMPARE(server->heldCount(), 1);
        // The row goes while its creation is under way, so the server is about to make a record
        // the device no longer has.
        QCOMPARE(TestSupport::run(device->db().deleteById<Note>(QStringLiteral("a"))), 1);
        server->releaseHeld();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(outcome->kind, SyncOutcome::Kind::Done);
        // Not brought back by the pull of the same cycle, and gone from the server after the next.
        QVERIFY(!noteRow("a"));
        // The delete is noted for a later cycle, since the server got the record through the held
        // push.
        QCOMPARE(device->engine().pendingDeletes().entries().size(), 1);
        // This cycle sends the noted delete: the server's record goes and the entry is cleared.
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 0);
        QVERIFY(device->engine().pendingDeletes().entries().isEmpty());
        QCOMPARE(TestSupport::run(device->db().getByWorkspace<Note>(ws)).size(), 0);
    }

    void aCreationSentTwiceMakesOneRecord() {
        addNote(QStringLiteral("a"));
        // A first push reached the server but its answer was lost: the record is there already.
        const QString wsServer = TestSupport::run(device->db().getById<Workspace>(ws))->serverId.value();
        // Puts the record on the server under the same user and local id, while the device still
        // has its note flagged and without a server id. The push must then find that record by its
        // local id, so the count stays at 1.
        server->sync().seed(QStringLiteral("notes"), server->user(QStringLiteral("ann"))->id,
                            QStringLiteral("a"), QJsonObject{{"workspace", wsServer}, {"title", "T"}});
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->sync().count(QStringLiteral("notes")), 1);
        QVERIFY(!noteRow("a")->needsPush);
    }
};

TOLVANE_TEST_MAIN(PushResultsTest)
#include "tst_push_results.moc"
