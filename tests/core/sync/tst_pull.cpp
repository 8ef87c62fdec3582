// The pull: each reading of a server value, the skip rules, the cursor, and the rules that keep
// local work safe (flagged rows, newer bodies, all-or-nothing answers).
#include "core/sync/sync_status_text.h"
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The same path is used to plant an answer and to look up logged requests, so both sides must go
// on using this constant or the lookups find nothing.
const QString kPull = QStringLiteral("sync/pull/");
// In Unix seconds this is 1715329800, a number some tests write out by hand in SQL or in a
// comparison. Changing the time here means changing those literals too; kT2 lies exactly one day,
// 86400 seconds, later.
const QString kT1 = QStringLiteral("2024-05-10T08:30:00Z");
const QString kT2 = QStringLiteral("2024-05-11T08:30:00Z");

// Builds the body of a pull answer. The default server time is also what the bad-record test
// expects to find as the cursor, so the two texts must stay equal. Passing an Undefined value
// gives an answer with no "server_time" key at all, which is different from one holding null.
QByteArray answerOf(const QJsonObject& records,
                    const QJsonValue& serverTime = QStringLiteral("2024-06-01T00:00:01.000Z")) {
    QJsonObject o{{QStringLiteral("records"), records}};
    if (!serverTime.isUndefined())
        o.insert(QStringLiteral("server_time"), serverTime);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A complete, valid note. "created_at" is fixed at kT1 and only "updated_at" varies, since that is
// the time the tests play against the local row. The user id is a JSON number on purpose: the row
// is expected to hold it as the text 3.
QJsonObject note(const QString& serverId, const QString& id, const QJsonValue& workspace,
                 const QString& updated) {
    return QJsonObject{
        {"server_id", serverId}, {"id", id},          {"workspace", workspace},  {"created_at", kT1},
        {"updated_at", updated}, {"title", "Pulled"}, {"note", "<p>server</p>"}, {"user_id", 3}};
}
} // namespace

// Each test plants one or more answers on the server object, runs a whole sync cycle on the
// device, and then reads the device's database, cursor, error log and engine state. Qt Test calls
// init and cleanup around each test function and around each data row, so no row sees what another
// one left behind.
class PullTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Built on a reference to the server, so it is declared after it: members are destroyed in
    // reverse order, and the device goes first.
    std::unique_ptr<SyncDevice> device;
    // Read again in init for each run, because the workspace comes into being with the sign-in.
    // Data functions run before init and can't use this id or the server id below.
    QString ws;       // the local workspace
    QString wsServer; // its server id

    // Plants an answer for a single pull request, then runs a full cycle. The cycle pushes as well
    // as pulls, so the outcome covers both: a pull that goes well still ends as Failed when the
    // push beside it is refused. Requests beyond the planted one get the server object's own
    // answer.
    SyncOutcome pullWith(const QByteArray& answer) {
        server->answer(QStringLiteral("POST"), kPull, 200, answer, 1);
        return device->sync();
    }
    // The stored time of the last pull, as text. The tests compare it letter for letter with the
    // "server_time" of the answer, so a cursor that was parsed and written out in another format
    // would fail them.
    std::optional<QString> cursor() { return TestSupport::run(device->db().getLastSyncedAt()); }
    QList<SqlRow> rows(const QString& sql) { return TestSupport::run(device->db().customSelect(sql)); }
    // The argument is pasted straight after FROM, so a caller may add a condition to the table
    // name, as in "workspace_members WHERE role = 'owner'". Pass literals from the tests and
    // nothing else.
    qint64 count(const QString& table) {
        return rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).first().at(0).toInteger();
    }

private Q_SLOTS:
    // The order matters: the user must exist before the sign-in, and the workspace can be read
    // only after it, since signing in creates it.
    void init() {
        server = std::make_unique<FakeServer>();
        server->addUser(QStringLiteral("ann"), QStringLiteral("ann@example.test"), QStringLiteral("pw"));
        device = std::make_unique<SyncDevice>(*server);
        device->signIn(QStringLiteral("ann"), QStringLiteral("pw"));
        const Workspace w = TestSupport::run(device->db().getWorkspaces()).first();
        ws = w.id;
        // Needs the sign-in to have given the workspace its server id already; value() on an empty
        // optional throws, which would stop the test here and not somewhere further on.
        wsServer = w.serverId.value();
        // Drops the requests made by the sign-in, so that the first logged pull in a test is the
        // test's own.
        server->clearLog();
    }
    // The device holds a reference to the server, so it has to go before the server does.
    void cleanup() {
        device.reset();
        server.reset();
    }

    void theFirstPullAsksForEverythingAndTheCursorFollowsTheServer() {
        // The sign-in may have left a cursor behind. Without this reset the first request would
        // not ask from the start of 1970.
        TestSupport::run(device->db().resetSyncMeta());
        // The server still has the workspace (a pull of everything that lacked it would send it again).
        const QJsonObject everything{{"workspaces", QJsonArray{QJsonObject{{"server_id", wsServer},
                                                                           {"id", ws},
                                                                           {"name", "Personal"},
                                                                           {"created_at", kT1},
                                                                           {"updated_at", kT1}}}}};
        // The answer carries second 19, not the helper's default second 1, so a cursor that
        // matches below can only have come from this answer.
        QCOMPARE(pullWith(answerOf(everything, QStringLiteral("2024-06-01T00:00:19.000Z"))).kind,
                 SyncOutcome::Kind::Done);
        // The workspace was in the answer, so nothing had to be marked as missing on the server
        // and sent up again.
        QVERIFY(device->engine().syncState().restored.isEmpty());
        QCOMPARE(
            server->requests(QStringLiteral("POST"), kPull).first().object().value(QStringLiteral("since")),
            QJsonValue(QStringLiteral("1970-01-01T00:00:00Z")));
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:19.000Z"));
        // No server time: the cursor stays.
        QCOMPARE(pullWith(answerOf(QJsonObject(), QJsonValue(QJsonValue::Undefined))).kind,
                 SyncOutcome::Kind::Done);
        // The second answer had no time of its own, so the value of the first must survive,
        // neither cleared nor replaced by the device's clock.
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:19.000Z"));
        // The stored text goes back to the server unchanged, milliseconds included.
        QCOMPARE(
            server->requests(QStringLiteral("POST"), kPull).last().object().value(QStringLiteral("since")),
            QJsonValue(QStringLiteral("2024-06-01T00:00:19.000Z")));
    }

    // Each row gives an HTTP status, a body and the start of the expected message. Wherever a row
    // carries the workspace "w-new", that record is valid by itself: if any of it were written
    // before the fault was noticed, the workspace count would rise by one and the test would fail.
    void aBadAnswerFailsTheCycleAndChangesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The message joins the status and the body, so the server's own words reach the user: 500
        // and "oops" give "HTTP 500 oops".
        QTest::newRow("status 500") << 500 << QByteArray("oops") << "Pull failed: HTTP 500 oops";
        QTest::newRow("broken JSON") << 200 << QByteArray("{\"records\": [")
                                     << "The pull answer is not a JSON object";
        // Read a record at a time, a hostile nesting costs no stack: it is refused whole.
        QTest::newRow("nested a million deep")
            << 200
            << QByteArray("{\"records\":{\"notes\":[") + QByteArray(1000000, '[') + QByteArray(1000000, ']') +
                   QByteArray("]}}")
            << "The pull answer is not a JSON object";
        // The text is well formed up to a value inside a record, and the time after it is valid.
        // The reader has to give up on the whole answer, not just on this one note.
        QTest::newRow("garbage inside a record")
            << 200
            << QByteArray("{\"records\":{\"notes\":[{\"server_id\": "
                          "nope}]},\"server_time\":\"2024-06-01T00:00:01Z\"}")
            << "The pull answer is not a JSON object";
        // The time "x" is wrong as well, so this row also settles which fault is reported first:
        // the one in "records".
        QTest::newRow("records not an object") << 200 << QByteArray("{\"records\":[],\"server_time\":\"x\"}")
                                               << "The pull answer's \"records\" is not an object";
        // A number is not turned into text here, although some record fields do accept a number.
        QTest::newRow("server time not a text") << 200 << QByteArray("{\"records\":{},\"server_time\":5}")
                                                << "The pull answer's \"server_time\" is not a text";
        // Stored as the cursor, it would make the server refuse every later pull.
        QTest::newRow("server time not a time")
            << 200 << QByteArray("{\"records\":{},\"server_time\":\"not a time\"}")
            << "The pull answer's \"server_time\" is not a date-time";
        // A value the pull steps over is checked all the same: a broken one refuses the whole
        // answer, as the parse of the whole document would, before the records beside it are
        // written or the cursor moves.
        const QByteArray workspace =
            R"("workspaces":[{"server_id":"w-new","id":"w-new","created_at":"2024-05-10T08:30:00Z",)"
            R"("updated_at":"2024-05-10T08:30:00Z"}])";
        // Valid on purpose, so the broken value is the only thing wrong in the rows that use it,
        // and a cursor that moved would show up.
        const QByteArray time = R"("server_time":"2024-06-01T00:00:01Z")";
        // The broken list stands outside "records", before it in the text. Stepping over an
        // unknown key must still check the syntax of what is stepped over.
        QTest::newRow("broken value under a key the pull does not know")
            << 200 << R"({"junk":[1,,2 tru ],"records":{)" + workspace + "}," + time + "}"
            << "The pull answer is not a JSON object";
        // The same rule one level down: a kind without a table here may be ignored when its list
        // is sound, as the "unknown_type" of a later test is, but not when it is broken.
        QTest::newRow("broken list of a kind the pull does not know")
            << 200 << R"({"records":{"gizmos":[1,,2],)" + workspace + "}," + time + "}"
            << "The pull answer is not a JSON object";
        // The first "notes" list lacks a comma and the second is valid and empty. With a repeated
        // key the last value counts, so a reader that simply dropped the first list would miss the
        // fault.
        QTest::newRow("broken list that a later key replaces")
            << 200 << R"({"records":{"notes":[{"a":1 "b":2}],"notes":[],)" + workspace + "}," + time + "}"
            << "The pull answer is not a JSON object";
        // Fine on its own, too deep where it is: the nesting counts from the answer's root.
        QTest::newRow("record nested too deep for its place")
            << 200
            << R"({"records":{)" + workspace + R"(,"notes":[)" + QByteArray(1022, '[') +
                   QByteArray(1022, ']') + "]}," + time + "}"
            << "The pull answer is not a JSON object";
        // This body is valid JSON, so it passes the syntax check and fails later, on the shape of
        // one type. The check of the shapes therefore has to be finished for all types before the
        // first row is written.
        QTest::newRow("a later type not a list: the earlier ones are not written either")
            << 200
            << answerOf(QJsonObject{
                   {"workspaces",
                    QJsonArray{QJsonObject{
                        {"server_id", "w-new"}, {"id", "w-new"}, {"created_at", kT1}, {"updated_at", kT1}}}},
                   {"notes", QJsonObject()}})
            << "The pulled \"notes\" are not a list";
    }
    void aBadAnswerFailsTheCycleAndChangesNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The sign-in decides what the cursor holds at this point, so the test compares with the
        // value found and not with a fixed one.
        const std::optional<QString> before = cursor();
        const qint64 workspaces = count(QStringLiteral("workspaces"));
        server->answer(QStringLiteral("POST"), kPull, status, body, 1);
        const SyncOutcome outcome = device->sync();
        QCOMPARE(outcome.kind, SyncOutcome::Kind::Failed);
        // Compares the beginning only, so more detail may follow the expected text. On failure the
        // full message is printed.
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QCOMPARE(cursor(), before);
        // Together with the cursor check this shows that the answer left no trace, so the next
        // cycle asks for the same span again and loses nothing.
        QCOMPARE(count(QStringLiteral("workspaces")), workspaces);
    }

    // QJsonObject keeps its keys sorted, so in the text "notes" comes before "workspaces". The
    // note must still find its workspace, which means types are written in order of dependence and
    // not in the order of the answer. The unknown type is passed over without spoiling the
    // outcome.
    void aWorkspaceAndItsNoteArriveTogether() {
        const QByteArray answer =
            answerOf(QJsonObject{{"workspaces", QJsonArray{QJsonObject{{"server_id", "w2"},
                                                                       {"id", "ws_b"},
                                                                       {"name", "Shared"},
                                                                       {"created_at", kT1},
                                                                       {"updated_at", kT1}}}},
                                 {"notes", QJsonArray{note("n-1", "note_b", "w2", kT1)}},
                                 {"unknown_type", QJsonArray{QJsonObject{{"x", 1}}}}});
        QCOMPARE(pullWith(answer).kind, SyncOutcome::Kind::Done);
        const QList<SqlRow> r = rows(QStringLiteral(
            "SELECT n.id, n.workspace_id, n.delta_json, n.needs_push, n.user_id, w.icon FROM notes n "
            "JOIN workspaces w ON w.id = n.workspace_id"));
        // The join drops a note whose workspace is not in the table, so one row here proves that
        // the reference was resolved.
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].at(0).toText(), QStringLiteral("note_b"));
        // The note named its workspace by the server id "w2"; the row holds the local id "ws_b"
        // instead. Storing the server's id would break the link.
        QCOMPARE(r[0].at(1).toText(), QStringLiteral("ws_b"));
        // A pulled note brings HTML and no Delta, so the column must be left without one, not
        // filled with something made up.
        QCOMPARE(r[0].at(2).toText(), QString());
        // Equal to the server's copy: not sent back.
        QCOMPARE(r[0].at(3).toInteger(), 0);
        QCOMPARE(r[0].at(4).toText(), QStringLiteral("3"));
        // The record gave no icon, so the row gets this fallback.
        QCOMPARE(r[0].at(5).toText(), QStringLiteral("briefcase"));
    }

    // The local row is flagged and its updated_at is 2, a moment in 1970, while the server's copy
    // carries kT2. By time alone the server would win by decades; the flag must outweigh the time.
    // The cycle ends as Failed because the planted push answer refuses the row, not because of the
    // pull.
    void aPulledRowNeverOverwritesAnUnsentLocalChange() {
        TestSupport::run(device->db().customStatement(
            QStringLiteral(
                "INSERT INTO notes (id, server_id, workspace_id, title, content, delta_json, needs_push, "
                "created_at, updated_at) VALUES ('mine', 'n-7', ?, 'Local edit', 'c', '[1]', 1, 1, 2)"),
            {SqlValue(ws)}));
        // The push of that row is refused this time, so the pull after it meets it still flagged.
        server->answer(
            QStringLiteral("POST"), QStringLiteral("sync/push/"), 200,
            QByteArray("{\"results\":{\"notes\":[{\"local_id\":\"mine\",\"errors\":{\"x\":[\"busy\"]}}]}}"),
            1);
        // The server's copy comes with the pull that runs before the push (a note edited here).
        QCOMPARE(
            pullWith(answerOf(QJsonObject{{"notes", QJsonArray{note("n-7", "mine", wsServer, kT2)}}})).kind,
            SyncOutcome::Kind::Failed);
        // All three columns must be as they were inserted. A flag cleared by the pull would be as
        // bad as a lost title, since the edit would then never be sent.
        const QList<SqlRow> r =
            rows(QStringLiteral("SELECT title, delta_json, needs_push FROM notes WHERE id = 'mine'"));
        QCOMPARE(r[0].at(0).toText(), QStringLiteral("Local edit"));
        QCOMPARE(r[0].at(1).toText(), QStringLiteral("[1]"));
        QCOMPARE(r[0].at(2).toInteger(), 1);
        // The server's version is a note of its own, nothing of either is lost.
        const QList<SqlRow> copy = rows(QStringLiteral(
            "SELECT title, content, needs_push, server_id IS NULL FROM notes WHERE id <> 'mine'"));
        // One copy, although the cycle may meet the same server version more than once.
        QCOMPARE(copy.size(), 1);
        QCOMPARE(copy[0].at(0).toText(), QStringLiteral("Pulled (from another device)"));
        QCOMPARE(copy[0].at(1).toText(), QStringLiteral("<p>server</p>"));
        QCOMPARE(copy[0].at(2).toInteger(), 1);
        // The copy is flagged and has no server id, so it goes up as a new note. Had it kept
        // "n-7", two local rows would claim one server record.
        QCOMPARE(copy[0].at(3).toInteger(), 1);
        // The engine also names the copy by kind and title, so the user can be told where the
        // extra note came from.
        QCOMPARE(device->engine().syncState().copies,
                 (QList<SyncRecordName>{
                     {QStringLiteral("Note"), QStringLiteral("Pulled (from another device)")}}));
    }

    // The local row is dated 1715329800, which is kT1. Against kT2 it is a day older and loses its
    // Delta; against kT1 it is equal, and equal counts as not older, so the Delta stays.
    void theLocalDeltaStaysOnlyWhileItIsNotOlderThanTheServersCopy_data() {
        QTest::addColumn<QString>("serverUpdated");
        QTest::addColumn<QString>("delta");
        QTest::newRow("server copy newer: the body comes from its HTML") << kT2 << QString();
        QTest::newRow("same time: the local Delta stays") << kT1 << QStringLiteral("[\"local\"]");
    }
    // The row is not flagged, so nothing shields it from the pull and only the times decide about
    // the Delta.
    void theLocalDeltaStaysOnlyWhileItIsNotOlderThanTheServersCopy() {
        QFETCH(QString, serverUpdated);
        QFETCH(QString, delta);
        TestSupport::run(device->db().customStatement(
            QStringLiteral(
                "INSERT INTO notes (id, server_id, workspace_id, title, content, delta_json, needs_push, "
                "created_at, updated_at) VALUES ('n', 'n-1', ?, 'Old', 'c', '[\"local\"]', 0, 1, "
                "1715329800)"),
            {SqlValue(ws)}));
        QCOMPARE(pullWith(answerOf(QJsonObject{
                              {"notes", QJsonArray{note("n-1", "other-id", wsServer, serverUpdated)}}}))
                     .kind,
                 SyncOutcome::Kind::Done);
        const QList<SqlRow> r = rows(QStringLiteral("SELECT id, title, content, delta_json FROM notes"));
        QCOMPARE(r.size(), 1);
        // The record came with the id "other-id" but was matched by its server id "n-1". The local
        // id must not change, as other rows may refer to it.
        QCOMPARE(r[0].at(0).toText(), QStringLiteral("n"));
        QCOMPARE(r[0].at(1).toText(), QStringLiteral("Pulled"));
        // Title and HTML are taken from the server in both rows of the data. Just the Delta
        // depends on the time, because keeping an outdated one would show the old body over the
        // new HTML.
        QCOMPARE(r[0].at(2).toText(), QStringLiteral("<p>server</p>"));
        QCOMPARE(r[0].at(3).toText(), delta);
    }

    // Qt Test runs this function before init, when no workspace exists yet. The records therefore
    // carry the text "$WS", which the test replaces with the real server id.
    void aBadRecordIsLeftOutAndLoggedAndTheRestIsWritten_data() {
        QTest::addColumn<QJsonObject>("records");
        QTest::addColumn<QString>("logged");
        QTest::newRow("note without updated_at")
            << QJsonObject{{"notes",
                            QJsonArray{QJsonObject{
                                {"server_id", "x"}, {"id", "x"}, {"workspace", "$WS"}, {"created_at", kT1}}}}}
            << "Failed to pull note record: \"updated_at\" is not a date-time";
        // Longer than any screen can lay out: refused, never stored.
        QTest::newRow("note title over its cap")
            << QJsonObject{{"notes", QJsonArray{QJsonObject{{"server_id", "x"},
                                                            {"id", "x"},
                                                            {"workspace", "$WS"},
                                                            {"title", QString(40000, QLatin1Char('t'))},
                                                            {"created_at", kT1},
                                                            {"updated_at", kT1}}}}}
            << "Failed to pull note record: \"title\": the text is too long (40,000 characters, more than "
               "the "
               "32,767 this field holds)";
        // The record's own server id must be text. A reference to another record is read more
        // loosely: a workspace given as the number 12 is accepted elsewhere in these tests.
        QTest::newRow("integer server id")
            << QJsonObject{{"alarms", QJsonArray{QJsonObject{{"server_id", 4}}}}}
            << "Failed to pull alarm record: \"server_id\" is not a text";
        // The list itself is fine but holds a bare 7, so the fault belongs to one entry and
        // doesn't refuse the whole answer.
        QTest::newRow("not an object") << QJsonObject{{"pages", QJsonArray{7}}}
                                       << "Failed to pull page record: the record is not an object";
        // An object, or a text that holds one, is a valid colour map; the number 5 is neither.
        QTest::newRow("theme colours neither object nor text holding one")
            << QJsonObject{{"custom_themes", QJsonArray{QJsonObject{{"server_id", "c"},
                                                                    {"id", "c"},
                                                                    {"colors", 5},
                                                                    {"created_at", kT1},
                                                                    {"updated_at", kT1}}}}}
            << "Failed to pull custom theme record: \"colors\" is not a colour map";
        // The numeric user id beside it is accepted; the numeric name is not. The user name is
        // optional, but when present it must be text.
        QTest::newRow("member with a numeric user name")
            << QJsonObject{{"workspace_members", QJsonArray{QJsonObject{{"server_id", "m"},
                                                                        {"id", "m"},
                                                                        {"workspace", "$WS"},
                                                                        {"user_id", 4},
                                                                        {"user", 4},
                                                                        {"role", "member"},
                                                                        {"joined_at", kT1},
                                                                        {"updated_at", kT1}}}}}
            << "Failed to pull workspace member record: \"user\" is not a text";
        // 1.5 is refused instead of being rounded to a slot the server never named.
        QTest::newRow("a count with a fraction")
            << QJsonObject{{"calendar_timings", QJsonArray{QJsonObject{{"server_id", "t"},
                                                                       {"id", "t"},
                                                                       {"workspace", "$WS"},
                                                                       {"start_slot", 1.5},
                                                                       {"created_at", kT1},
                                                                       {"updated_at", kT1}}}}}
            << "Failed to pull timing record: \"start_slot\" is not an integer";
    }
    void aBadRecordIsLeftOutAndLoggedAndTheRestIsWritten() {
        QFETCH(QJsonObject, records);
        QFETCH(QString, logged);
        QByteArray answer = answerOf(records);
        // Works on the encoded bytes, so it reaches the placeholder at any depth. Rows without one
        // pass through unchanged.
        answer.replace("$WS", wsServer.toUtf8());
        // One good record after the bad one.
        QJsonObject all = QJsonDocument::fromJson(answer).object();
        QJsonObject recs = all.value(QStringLiteral("records")).toObject();
        // A missing key gives an empty array, so this works whether or not a data row brings
        // events of its own.
        QJsonArray events = recs.value(QStringLiteral("events")).toArray();
        events.append(QJsonObject{{"server_id", "e-1"},
                                  {"id", "evt_1"},
                                  {"workspace", wsServer},
                                  {"title", "Call"},
                                  {"date", kT1},
                                  {"recurrence", "none"},
                                  {"created_at", kT1},
                                  {"updated_at", kT1}});
        recs.insert(QStringLiteral("events"), events);
        all.insert(QStringLiteral("records"), recs);
        // Never "Sync complete": the record left out is named, with why.
        QCOMPARE(pullWith(QJsonDocument(all).toJson()).kind, SyncOutcome::Kind::Failed);
        const SyncState& state = device->engine().syncState();
        QCOMPARE(state.failure, SyncFailureKind::notTaken);
        QCOMPARE(state.notTaken.size(), 1);
        // The state holds the bare reason, while the log line puts the kind of record in front of
        // it. The first 30 characters of the reason must occur in that line.
        QVERIFY2(logged.contains(state.notTaken.first().reason.left(30)),
                 qPrintable(state.notTaken.first().reason));
        // The sentence shown to the user has to name the kind of record too, not just the reason.
        QVERIFY(
            SyncStatusText::reason(state).contains(SyncStatusText::kindName(state.notTaken.first().model)));
        // The good event was written despite its bad neighbour: a bad record costs itself and
        // nothing else.
        QCOMPARE(count(QStringLiteral("events")), 1);
        QCOMPARE(device->engine().lastPull().failed, 1);
        // Matches a whole log entry, so the expected text has to be complete, including the
        // thousands separators in the row about the title.
        QVERIFY2(device->errors().contains(logged), qPrintable(device->errors().join(QLatin1Char('\n'))));
        // The cursor moves although a record was left out. A faulty record would be just as faulty
        // next time, so it doesn't hold the cursor the way a missing parent does.
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:01.000Z"));
    }

    // One answer with a record for each loose reading, all of which must succeed. Some kinds land
    // in tables with other names: "calendar_timelines" in timelines and "timer_runs" in
    // timer_history.
    void readingsOfServerValues() {
        const QByteArray answer = answerOf(QJsonObject{
            {"workspaces",
             QJsonArray{
                 QJsonObject{{"server_id", "12"}, {"id", "w12"}, {"created_at", kT1}, {"updated_at", kT1}}}},
            {"goal_books", QJsonArray{QJsonObject{{"server_id", "gb"},
                                                  {"id", "gb"},
                                                  {"workspace", 12},
                                                  {"title", "B"},
                                                  {"user_id", 3},
                                                  {"created_at", kT1},
                                                  {"updated_at", kT1}}}},
            {"calendar_timelines", QJsonArray{QJsonObject{{"server_id", "tl"},
                                                          {"id", "tl"},
                                                          {"workspace", wsServer},
                                                          {"title", "Study"},
                                                          {"time_expect", 90},
                                                          {"created_at", kT1},
                                                          {"updated_at", kT1}}}},
            {"timer_runs", QJsonArray{QJsonObject{{"server_id", "run"},
                                                  {"id", "run"},
                                                  {"workspace", wsServer},
                                                  {"date", "2024-05-10"},
                                                  {"start_time", "2024-05-10T10:30:00+02:00"},
                                                  {"created_at", kT1},
                                                  {"updated_at", kT1}}}},
            {"timer_timelines", QJsonArray{QJsonObject{{"server_id", "tt"},
                                                       {"id", "tt"},
                                                       {"timer_run", "run"},
                                                       {"timeline", "tl"},
                                                       {"title", "ignored"},
                                                       {"start_time", kT1},
                                                       {"duration_seconds", 30},
                                                       {"created_at", kT1},
                                                       {"updated_at", kT1}}}},
            {"custom_themes", QJsonArray{QJsonObject{{"server_id", "c1"},
                                                     {"id", "c1"},
                                                     {"colors", QJsonObject{{"a", 1}}},
                                                     {"created_at", kT1},
                                                     {"updated_at", kT1}},
                                         QJsonObject{{"server_id", "c2"},
                                                     {"id", "c2"},
                                                     {"colors", QStringLiteral("{\"b\":\"#fff\"}")},
                                                     {"created_at", kT1},
                                                     {"updated_at", kT1}}}},
            {"workspace_members", QJsonArray{QJsonObject{{"server_id", "m1"},
                                                         {"id", "m1"},
                                                         {"workspace", wsServer},
                                                         {"user_id", 9},
                                                         {"role", "member"},
                                                         {"joined_at", kT1},
                                                         {"updated_at", kT1}},
                                             QJsonObject{{"server_id", "m2"},
                                                         {"id", "m2"},
                                                         {"workspace", wsServer},
                                                         {"role", "member"},
                                                         {"joined_at", kT1},
                                                         {"updated_at", kT1}}}},
        });
        // Done, even though the member without a user id is dropped below: that case is skipped
        // quietly and not counted as a failure.
        QCOMPARE(pullWith(answer).kind, SyncOutcome::Kind::Done);
        // A workspace named by the number 12 is the one whose server id is the text 12; the goal
        // book keeps its owner.
        QCOMPARE(rows(QStringLiteral("SELECT workspace_id, user_id FROM goal_books")).first().at(0).toText(),
                 QStringLiteral("w12"));
        QCOMPARE(rows(QStringLiteral("SELECT user_id FROM goal_books")).first().at(0).toText(),
                 QStringLiteral("3"));
        // The JSON number 90 is stored as text.
        QCOMPARE(rows(QStringLiteral("SELECT time_expect FROM timelines")).first().at(0).toText(),
                 QStringLiteral("90"));
        // The offset is applied: 10:30 at +02:00 is 08:30 UTC, which is 1715329800. Ignoring the
        // offset would give a value 7200 higher.
        QCOMPARE(rows(QStringLiteral("SELECT start_time FROM timer_history")).first().at(0).toInteger(),
                 1715329800);
        // The record's own title "ignored" is not used. The title comes from the timeline "tl" it
        // refers to, which arrives in the same answer and so must be written first.
        QCOMPARE(rows(QStringLiteral("SELECT title, run_id FROM timer_timelines")).first().at(0).toText(),
                 QStringLiteral("Study"));
        // Colour values become text, so the number 1 is stored as "1". Sorting by id puts "c1" in
        // row 0 and "c2" in row 1.
        QCOMPARE(
            rows(QStringLiteral("SELECT colors_json FROM custom_themes ORDER BY id")).at(0).at(0).toText(),
            QStringLiteral("{\"a\":\"1\"}"));
        // Here the colours came as a text holding an object. It is stored as that object, not
        // wrapped in a second layer of quotes.
        QCOMPARE(
            rows(QStringLiteral("SELECT colors_json FROM custom_themes ORDER BY id")).at(1).at(0).toText(),
            QStringLiteral("{\"b\":\"#fff\"}"));
        // A member without user name is named by its user id; one without user id is left out.
        // The signed-in user's owner row of the workspace made at sign-in stays beside them.
        const QList<SqlRow> pulled =
            rows(QStringLiteral("SELECT user_name FROM workspace_members WHERE role = 'member'"));
        QCOMPARE(pulled.size(), 1);
        QCOMPARE(pulled.first().at(0).toText(), QStringLiteral("9"));
        QCOMPARE(count(QStringLiteral("workspace_members WHERE role = 'owner'")), 1);
        // Neither the new workspace nor the one from the sign-in is flagged. A pulled row that was
        // flagged would be sent straight back.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM workspaces WHERE needs_push = 1"))
                     .first()
                     .at(0)
                     .toInteger(),
                 0);
    }

    // The server keeps one member row per user and workspace. An owner row made here that the
    // server has not confirmed yet (a first load, or a cycle that stopped after pushing the
    // workspace) and the server's row for the same user end as one row, in either order.
    void theServersMemberRowAndAnUnsentOwnerRowMadeHereEndAsOne_data() {
        QTest::addColumn<bool>("pulledFirst");
        // The push goes through, so the local row is already confirmed when the planted record
        // reaches it.
        QTest::newRow("pushed before the pull") << false;
        // The push is refused, so the pulled record meets a row that has no server id and is still
        // flagged.
        QTest::newRow("pulled before its push") << true;
    }
    void theServersMemberRowAndAnUnsentOwnerRowMadeHereEndAsOne() {
        QFETCH(bool, pulledFirst);
        // The test needs the signed-in user's real id, because the two rows can be recognised as
        // one only through the same user and workspace.
        const QString me = device->auth.state().userId.value();
        const QString mine =
            QStringLiteral("SELECT id, server_id FROM workspace_members WHERE workspace_id = ? "
                           "AND user_id = ?");
        // The order fits both statements that use it: the query and the insert each take the
        // workspace first and the user second.
        const QList<SqlValue> args{SqlValue(ws), SqlValue(me)};
        const QList<SqlRow> confirmed = TestSupport::run(device->db().customSelect(mine, args));
        QCOMPARE(confirmed.size(), 1);
        // Kept before the table is emptied. It is the id the surviving row must carry at the end.
        const QString serverRow = confirmed.first().at(1).toText();
        QVERIFY(!serverRow.isEmpty());
        // Puts the device back to the moment before the server's confirmation: the confirmed row
        // is replaced by "mem_here", flagged and without a server id, while the server still has
        // its own.
        device->exec(QStringLiteral("DELETE FROM workspace_members"));
        device->exec(
            QStringLiteral("INSERT INTO workspace_members (id, workspace_id, user_id, user_name, role, "
                           "needs_push, joined_at) VALUES ('mem_here', ?, ?, 'ann', 'owner', 1, 1)"),
            args);
        if (pulledFirst) {
            server->answer(QStringLiteral("POST"), QStringLiteral("sync/push/"), 200,
                           QByteArray("{\"results\":{\"workspace_members\":[{\"local_id\":\"mem_here\","
                                      "\"errors\":{\"x\":[\"busy\"]}}]}}"),
                           1);
        }
        // The record carries the id of the deleted row, not "mem_here", so the local id can't be
        // what brings the two together.
        const QJsonObject record{{"server_id", serverRow}, {"id", confirmed.first().at(0).toText()},
                                 {"workspace", wsServer},  {"user_id", me},
                                 {"user", "ann"},          {"role", "owner"},
                                 {"joined_at", kT1},       {"updated_at", kT1}};
        // Failed in the second case comes from the refused push alone; the merge has to work in
        // both.
        QCOMPARE(pullWith(answerOf(QJsonObject{{"workspace_members", QJsonArray{record}}})).kind,
                 pulledFirst ? SyncOutcome::Kind::Failed : SyncOutcome::Kind::Done);
        QCOMPARE(TestSupport::run(device->db().customSelect(mine, args)).size(), 1);
        // The next cycles (the server's own, from the start) confirm that one row, and later
        // pulls meet one row for its server id.
        TestSupport::run(device->db().resetSyncMeta());
        // Two rounds, because the first pulls from the start after the reset and the second from
        // the cursor the first has set. A leftover duplicate would have to get through both.
        for (int cycle = 0; cycle < 2; ++cycle) {
            const SyncOutcome next = device->sync();
            QVERIFY2(next.kind == SyncOutcome::Kind::Done, qPrintable(next.message));
        }
        QCOMPARE(device->engine().lastPull().failed, 0);
        const QList<SqlRow> now = TestSupport::run(device->db().customSelect(mine, args));
        QCOMPARE(now.size(), 1);
        // Which local id survived is left open. The server id must be the original one, or later
        // pulls would add a second row.
        QCOMPARE(now.first().at(1).toText(), serverRow);
    }

    // A record whose parent is unknown is not an error, so each cycle ends as Done. The cursor is
    // held back instead, so that the server sends the record again in case the parent turns up.
    // The limit keeps a parent that never comes from stopping the cursor for good.
    void recordsWhoseParentIsUnknownHoldTheCursorThreePullsAtMost() {
        const QByteArray orphan =
            answerOf(QJsonObject{{"notes", QJsonArray{note("n-1", "n1", QStringLiteral("w-unknown"), kT1)}}},
                     QStringLiteral("2024-06-01T00:00:11.000Z"));
        const std::optional<QString> start = cursor();
        QCOMPARE(pullWith(orphan).kind, SyncOutcome::Kind::Done);
        // First pull with the orphan: the time in the answer is not taken.
        QCOMPARE(cursor(), start);
        QCOMPARE(pullWith(orphan).kind, SyncOutcome::Kind::Done);
        QCOMPARE(cursor(), start);
        QCOMPARE(pullWith(orphan).kind, SyncOutcome::Kind::Done);
        // The third pull gives up waiting and takes the time of the answer, second 11.
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:11.000Z"));
        // Moving on doesn't mean writing the note without its workspace; it stays out, and the log
        // says how many were passed.
        QCOMPARE(count(QStringLiteral("notes")), 0);
        QVERIFY(device->errors().contains(
            QStringLiteral("Pull moved past 1 records whose parent is not known on this device")));
        // A goal whose goal book arrives in a later answer then lands.
        const QByteArray goal =
            answerOf(QJsonObject{{"goals", QJsonArray{QJsonObject{{"server_id", "g"},
                                                                  {"id", "g"},
                                                                  {"goal_book", "gb-late"},
                                                                  {"created_at", kT1},
                                                                  {"updated_at", kT1}}}}},
                     QStringLiteral("2024-06-01T00:00:12.000Z"));
        QCOMPARE(pullWith(goal).kind, SyncOutcome::Kind::Done);
        // The wait begins anew for this goal: its first pull leaves the cursor at second 11, not
        // 12, even though the note before it had used up its three.
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:11.000Z"));
        QJsonObject both{{"goal_books", QJsonArray{QJsonObject{{"server_id", "gb-late"},
                                                               {"id", "gb-late"},
                                                               {"workspace", wsServer},
                                                               {"created_at", kT1},
                                                               {"updated_at", kT1}}}},
                         {"goals", QJsonArray{QJsonObject{{"server_id", "g"},
                                                          {"id", "g"},
                                                          {"goal_book", "gb-late"},
                                                          {"created_at", kT1},
                                                          {"updated_at", kT1}}}}};
        QCOMPARE(pullWith(answerOf(both, QStringLiteral("2024-06-01T00:00:13.000Z"))).kind,
                 SyncOutcome::Kind::Done);
        // The goal is written once its book is there, and with nothing left waiting the cursor can
        // move to second 13 at once.
        QCOMPARE(count(QStringLiteral("goals")), 1);
        QCOMPARE(cursor(), QStringLiteral("2024-06-01T00:00:13.000Z"));
    }

    // The second copy has to be recognised by its server id as the row the first one has just
    // made, within the same answer. Looking only at the rows present before the pull would insert
    // it twice.
    void aRecordRepeatedInOneAnswerMakesOneRow() {
        const QJsonObject n = note("n-5", "n5", wsServer, kT1);
        QCOMPARE(pullWith(answerOf(QJsonObject{{"notes", QJsonArray{n, n}}})).kind, SyncOutcome::Kind::Done);
        QCOMPARE(count(QStringLiteral("notes")), 1);
    }

    // Two server records share the local id "same". The first answer shows just the foreign one,
    // which could also be the local note under a new server id. The device must not guess, so it
    // is expected to ask again from the beginning before it decides.
    void aNewRecordWhoseIdIsTakenByAnotherRecordGetsItsOwnRow() {
        TestSupport::run(device->db().customStatement(
            QStringLiteral(
                "INSERT INTO notes (id, server_id, workspace_id, title, content, delta_json, needs_push, "
                "created_at) VALUES ('same', 'n-mine', ?, 'Mine', 'c', '[]', 0, 1)"),
            {SqlValue(ws)}));
        // Only a pull of everything tells whether the server still has the local row's record;
        // it does, so the new one is another record.
        const QJsonObject everything{
            {"workspaces",
             QJsonArray{
                 QJsonObject{{"server_id", wsServer}, {"id", ws}, {"created_at", kT1}, {"updated_at", kT1}}}},
            {"notes",
             QJsonArray{note("n-mine", "same", wsServer, kT1), note("n-theirs", "same", wsServer, kT1)}}};
        // The answers are used in the order they are planted: first the partial one that raises
        // the question, then the full one that settles it. Swapping them would skip the case under
        // test.
        server->answer(QStringLiteral("POST"), kPull, 200,
                       answerOf(QJsonObject{{"notes", QJsonArray{note("n-theirs", "same", wsServer, kT1)}}}),
                       1);
        server->answer(QStringLiteral("POST"), kPull, 200, answerOf(everything), 1);
        QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
        // The last request starts at 1970, which proves that the second pull asked for everything
        // and not just for what changed since the cursor.
        QCOMPARE(
            server->requests(QStringLiteral("POST"), kPull).last().object().value(QStringLiteral("since")),
            QJsonValue(QStringLiteral("1970-01-01T00:00:00Z")));
        QCOMPARE(count(QStringLiteral("notes")), 2);
        // The note that was here first keeps its id and its server id; the newcomer gets a row
        // under another id.
        QCOMPARE(rows(QStringLiteral("SELECT server_id FROM notes WHERE id = 'same'")).first().at(0).toText(),
                 QStringLiteral("n-mine"));
    }
};

// The class is declared in a .cpp file, so the code that moc generates for it has to be included
// at the end, under this file's own name, or the program won't link.
TOLVANE_TEST_MAIN(PullTest)
#include "tst_pull.moc"
