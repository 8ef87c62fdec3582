// The push request as the server receives it: every type's record with its keys in order, the
// hold-back of records whose parents are not on the server yet, and the order of types.
#include "core/database/app_database.h"
#include "core/sync/push_collector.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

namespace {
// 2024-05-10T08:30:00Z, and local midnight of 2024-05-10 in Tokyo.
constexpr const char* kAt = "1715329800";
// 63000 seconds (17.5 hours) before kAt, so in UTC the instant is 15:00 on 2024-05-09. A day taken
// from UTC would come out as the 9th, and a day taken from the Tokyo clock as the 10th, which lets
// the tests tell the two apart.
constexpr const char* kTokyoMidnight = "1715266800";

// Fills the $AT and $DAY placeholders with bare integers, so a statement writes them without
// quotes. The text is taken by value because QString::replace changes it in place; a statement
// without placeholders comes back as it was.
QString sql(QString text) {
    return text.replace(QStringLiteral("$AT"), QLatin1String(kAt))
        .replace(QStringLiteral("$DAY"), QLatin1String(kTokyoMidnight));
}
} // namespace

// Each test fills a fresh TestStore with rows by plain SQL, runs the collector over it without a
// server, and checks the PushBatch that comes back: its body, its record count, its sent ids and
// the pass to go on with.
class PushEncodingTest : public QObject {
    Q_OBJECT

    PushBatch collect(TestStore& store, const QStringList& statements) {
        // The rows must be in the store before collecting. A default PushPass starts at the
        // beginning and default PushLimits leave the small data sets here in one request.
        fill(store, statements);
        return collectFrom(store, PushPass(), PushLimits());
    }

    // Runs the collector inside a transaction and waits for its batch. The lambda captures by
    // value, so it holds its own copies of the converter, the pass and the limits.
    static PushBatch collectFrom(TestStore& store, const PushPass& from, const PushLimits& limits) {
        const auto convert = [](const QString& delta) { return QStringLiteral("<html>") + delta; };
        return TestSupport::run(store->inTransaction<PushBatch>(
            [=](Transaction& tx) { return PushCollector::collect(tx, convert, from, limits); }));
    }

    // The flagged rows, over parents already on the server, a workspace and a goal book that are
    // not, and a deleted workspace.
    static void fill(TestStore& store, const QStringList& statements) {
        // A workspace the store starts with would be collected too if it were flagged, and would
        // upset the bodies compared byte for byte and the record counts.
        TestSupport::run(store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        // All parents are written with needs_push 0, so they do not turn up in a batch themselves.
        // The rows given by the tests leave the column out and rely on its default, which flags
        // them. ws2 and gb2 have no server_id: they exist locally, but records below them have
        // nothing to name as their parent.
        const QStringList parents{
            "INSERT INTO workspaces (id, server_id, name, icon, color, is_pinned, needs_push, created_at) "
            "VALUES ('ws1', 'sw1', 'Work', 'briefcase', '#5B4EE8', 0, 0, 1700000000)",
            "INSERT INTO workspaces (id, name, icon, color, needs_push, created_at) "
            "VALUES ('ws2', 'New', 'home', '#000000', 0, 1700000001)",
            "INSERT INTO goal_books (id, server_id, workspace_id, title, needs_push, created_at) "
            "VALUES ('gb1', 'sgb1', 'ws1', 'Books', 0, 1700000000)",
            "INSERT INTO goal_books (id, workspace_id, title, needs_push, created_at) "
            "VALUES ('gb2', 'ws1', 'Unsent', 0, 1700000000)",
            "INSERT INTO timer_history (id, server_id, workspace_id, date, start_time, needs_push, "
            "created_at) "
            "VALUES ('run1', 'srun1', 'ws1', 1700000000, 1700000000, 0, 1700000000)",
            "INSERT INTO timelines (id, server_id, workspace_id, title, needs_push, created_at) "
            "VALUES ('tl1', 'stl1', 'ws1', 'Study', 0, 1700000000)",
        };
        // Parents go in before the test's own rows, one statement at a time, and both lists pass
        // through sql() so that either may use the placeholders.
        for (const QString& s : parents + statements)
            TestSupport::run(store->customStatement(sql(s)));
    }

private Q_SLOTS:
    // Each case gives the INSERT statements and the exact bytes expected. Since the text is
    // compared and not the parsed JSON, a key that moves, a null that turns into a missing key, or
    // a changed number format fails the case. One statement must insert one record, because the
    // number of statements is also the expected record count.
    void eachTypeIsEncodedWithItsKeysInOrder_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("body");
        // With server_id and updated_at unset, both keys are left out altogether, not sent as
        // null. The unset description is sent as "", unlike the null descriptions of timelines,
        // timings, summaries and events below.
        QTest::newRow("workspace: null description sent empty, no server id or update time")
            << QStringList{"INSERT INTO workspaces (id, name, icon, color, is_pinned, created_at) "
                           "VALUES ('w9', 'Home', 'home', '#5B4EE8', 1, 1700000000)"}
            << QByteArray("{\"workspaces\":[{\"local_id\":\"w9\",\"name\":\"Home\",\"icon\":\"home\","
                          "\"color\":\"#5B4EE8\","
                          "\"description\":\"\",\"is_pinned\":true}]}");
        // The parent is named by its server id: the row stores 'ws1' and the body says "sw1". gb1
        // and gb2 are in the same table but are not flagged, so they stay out of the array.
        QTest::newRow("goal book")
            << QStringList{"INSERT INTO goal_books (id, workspace_id, title, created_at) "
                           "VALUES ('g9', 'ws1', 'Reading', 1700000000)"}
            << QByteArray(
                   "{\"goal_books\":[{\"local_id\":\"g9\",\"workspace\":\"sw1\",\"title\":\"Reading\"}]}");
        // Here server_id and updated_at are set, and their keys come right after local_id, with
        // the time in UTC and milliseconds. The Delta reaches the converter unparsed, as the
        // "<html>" before the stored text shows; its \n is two characters in the column, so its
        // backslash is escaped once more in the body. The plain content 'Hi' is not sent.
        QTest::newRow("note: body converted from its Delta")
            << QStringList{"INSERT INTO notes (id, server_id, workspace_id, title, content, delta_json, "
                           "public_token, created_at, updated_at) VALUES ('n1', 'sn1', 'ws1', 'Plan', 'Hi', "
                           "'[{\"insert\":\"Hi\\n\"}]', NULL, 1700000000, $AT)"}
            << QByteArray("{\"notes\":[{\"local_id\":\"n1\",\"server_id\":\"sn1\",\"updated_at\":\"2024-05-"
                          "10T08:30:00.000Z\","
                          "\"workspace\":\"sw1\",\"title\":\"Plan\",\"note\":\"<html>[{\\\"insert\\\":"
                          "\\\"Hi\\\\n\\\"}]\","
                          "\"paper_color\":\"#FFFFFF\",\"is_public\":false,\"public_token\":null,\"community_"
                          "visible\":true}]}");
        // 'not json' cannot be parsed, so "note" carries the content column without the "<html>"
        // mark: the converter's output is not used. The sharing columns are set here, against the
        // unset ones of the case before.
        QTest::newRow("note: a Delta that does not read sends the plain content")
            << QStringList{"INSERT INTO notes (id, workspace_id, title, content, delta_json, is_public, "
                           "public_token, created_at) VALUES ('n2', 'ws1', 'T', 'plain', 'not json', 1, "
                           "'tok', "
                           "1700000000)"}
            << QByteArray("{\"notes\":[{\"local_id\":\"n2\",\"workspace\":\"sw1\",\"title\":\"T\",\"note\":"
                          "\"plain\","
                          "\"paper_color\":\"#FFFFFF\",\"is_public\":true,\"public_token\":\"tok\","
                          "\"community_visible\":true}]}");
        // The table is timelines but the key in the request is "calendar_timelines"; timings and
        // summaries get the same prefix. An unset description is sent as null here.
        QTest::newRow("timeline keeps time_expect")
            << QStringList{"INSERT INTO timelines (id, workspace_id, title, time_to_spend_in, time_expect, "
                           "created_at) VALUES ('t9', 'ws1', 'Study', '2h', '3h', 1700000000)"}
            << QByteArray(
                   "{\"calendar_timelines\":[{\"local_id\":\"t9\",\"workspace\":\"sw1\",\"title\":\"Study\","
                   "\"time_to_spend_in\":\"2h\",\"description\":null,\"time_expect\":\"3h\"}]}");
        // time_expect is filled with '1h' on purpose: the column exists and has a value, yet the
        // body must not mention it. The date is stored as text and goes out unchanged, with no
        // time zone involved.
        QTest::newRow("timing has no time_expect key")
            << QStringList{"INSERT INTO timings (id, workspace_id, date, title, time_expect, color, slotted, "
                           "start_slot, end_slot, created_at) VALUES ('tm1', 'ws1', '2024-05-10', 'Focus', "
                           "'1h', "
                           "'#FF0000', 1, 4, 8, 1700000000)"}
            << QByteArray(
                   "{\"calendar_timings\":[{\"local_id\":\"tm1\",\"workspace\":\"sw1\",\"date\":\"2024-05-"
                   "10\","
                   "\"title\":\"Focus\",\"time_to_spend_in\":null,\"color\":\"#FF0000\",\"description\":null,"
                   "\"time_start\":null,\"time_stop\":null,\"slotted\":true,\"start_slot\":4,\"end_slot\":8}]"
                   "}");
        QTest::newRow("summary")
            << QStringList{"INSERT INTO summaries (id, workspace_id, title, importance, created_at) "
                           "VALUES ('s1', 'ws1', 'Week', 'High', 1700000000)"}
            << QByteArray(
                   "{\"calendar_summaries\":[{\"local_id\":\"s1\",\"workspace\":\"sw1\",\"title\":\"Week\","
                   "\"importance\":\"High\",\"description\":null}]}");
        // Two kinds of time in one record: date becomes a calendar day in the local zone, while
        // start_time stays an instant in UTC. $DAY is 15:00 on the 9th in UTC, so "2024-05-10"
        // comes out only if the Tokyo zone is applied.
        QTest::newRow("timer run: the local day of its date")
            << QStringList{"INSERT INTO timer_history (id, workspace_id, date, start_time, total_seconds, "
                           "pause_seconds, created_at) VALUES ('r9', 'ws1', $DAY, $AT, 3600, 60, 1700000000)"}
            << QByteArray(
                   "{\"timer_runs\":[{\"local_id\":\"r9\",\"workspace\":\"sw1\",\"date\":\"2024-05-10\","
                   "\"start_time\":\"2024-05-10T08:30:00.000Z\",\"total_seconds\":3600,\"pause_seconds\":60,"
                   "\"upload_time\":null,\"is_running\":false}]}");
        // A home record has no workspace or other parent, so it has nothing to wait for. Its day
        // is worked out as for a timer run.
        QTest::newRow("home record: the local day")
            << QStringList{"INSERT INTO home_records (id, date, total_seconds) VALUES ('h1', $DAY, 120)"}
            << QByteArray("{\"home_records\":[{\"local_id\":\"h1\",\"date\":\"2024-05-10\",\"total_seconds\":"
                          "120}]}");
        // colors_json is text in the database but must be nested in the body as JSON, not as a
        // quoted string. The order column is quoted in the SQL because ORDER is a keyword.
        QTest::newRow("custom theme: colours as an object")
            << QStringList{"INSERT INTO custom_themes (id, name, colors_json, is_dark, \"order\") "
                           "VALUES ('c1', 'Dusk', '{\"color-primary-500\":\"#112233\"}', 1, 2)"}
            << QByteArray("{\"custom_themes\":[{\"local_id\":\"c1\",\"name\":\"Dusk\","
                          "\"colors\":{\"color-primary-500\":\"#112233\"},\"is_dark\":true,\"order\":2}]}");
        // A goal names its goal book and not a workspace: 'gb1' becomes "sgb1".
        QTest::newRow("goal")
            << QStringList{"INSERT INTO goals (id, goal_book_id, description, completed, created_at) "
                           "VALUES ('gl1', 'gb1', 'Read', 1, 1700000000)"}
            << QByteArray("{\"goals\":[{\"local_id\":\"gl1\",\"goal_book\":\"sgb1\",\"description\":\"Read\","
                          "\"completed\":true}]}");
        // Two parents are translated, run1 to "srun1" and tl1 to "stl1". The stored title is left
        // out, and elapsed_seconds goes out under the name duration_seconds.
        QTest::newRow("timer timeline: no title")
            << QStringList{"INSERT INTO timer_timelines (id, run_id, timeline_id, title, start_time, "
                           "elapsed_seconds) VALUES ('tt1', 'run1', 'tl1', 'Study', $AT, 90)"}
            << QByteArray("{\"timer_timelines\":[{\"local_id\":\"tt1\",\"timer_run\":\"srun1\",\"timeline\":"
                          "\"stl1\","
                          "\"start_time\":\"2024-05-10T08:30:00.000Z\",\"duration_seconds\":90,\"upload_"
                          "time\":null}]}");
        // A pause of no length: the 0 must be sent as a number and not be taken for an unset
        // value.
        QTest::newRow("timer pause")
            << QStringList{"INSERT INTO timer_pauses (id, run_id, stop_time, resume_time, duration_seconds) "
                           "VALUES ('p1', 'run1', $AT, $AT, 0)"}
            << QByteArray(
                   "{\"timer_pauses\":[{\"local_id\":\"p1\",\"timer_run\":\"srun1\","
                   "\"stop_time\":\"2024-05-10T08:30:00.000Z\",\"resume_time\":\"2024-05-10T08:30:00.000Z\","
                   "\"duration_seconds\":0}]}");
        // user_id goes out as the text "7" under "user", and the stored name 'Ann' is left out.
        QTest::newRow("member: the member's user, no name")
            << QStringList{"INSERT INTO workspace_members (id, workspace_id, user_id, user_name, role) "
                           "VALUES ('m1', 'ws1', '7', 'Ann', 'member')"}
            << QByteArray("{\"workspace_members\":[{\"local_id\":\"m1\",\"workspace\":\"sw1\",\"user\":\"7\","
                          "\"role\":\"member\","
                          "\"is_banned\":false}]}");
        // Unlike the date of a timer run or home record, an event's date is an instant and keeps
        // its time of day.
        QTest::newRow("event")
            << QStringList{"INSERT INTO events (id, workspace_id, title, date, recurrence, "
                           "reminder_minutes_before) VALUES ('e1', 'ws1', 'Call', $AT, 'none', 15)"}
            << QByteArray(
                   "{\"events\":[{\"local_id\":\"e1\",\"workspace\":\"sw1\",\"title\":\"Call\","
                   "\"description\":null,"
                   "\"date\":\"2024-05-10T08:30:00.000Z\",\"recurrence\":\"none\",\"custom_interval\":null,"
                   "\"reminder_minutes_before\":15,\"is_completed\":false}]}");
        // The time and the days are sent as the text they are stored as. vibrate is set to 0
        // against the defaults of is_enabled and snooze, which come out true.
        QTest::newRow("alarm")
            << QStringList{"INSERT INTO alarms (id, workspace_id, title, time, days_of_week, vibrate) "
                           "VALUES ('a1', 'ws1', 'Wake', '07:00', '1,2', 0)"}
            << QByteArray("{\"alarms\":[{\"local_id\":\"a1\",\"workspace\":\"sw1\",\"title\":\"Wake\","
                          "\"time\":\"07:00\","
                          "\"days_of_week\":\"1,2\",\"is_enabled\":true,\"vibrate\":false,\"snooze\":true,"
                          "\"ringtone\":null}]}");
        QTest::newRow("page: a null token stays as null")
            << QStringList{"INSERT INTO pages (id, workspace_id, title, html_content, emoji) "
                           "VALUES ('pg1', 'ws1', 'Doc', '<p>x</p>', '📚')"}
            << QByteArray("{\"pages\":[{\"local_id\":\"pg1\",\"workspace\":\"sw1\",\"title\":\"Doc\",\"html_"
                          "content\":\"<p>x</p>\","
                          "\"is_public\":false,\"public_token\":null,\"community_visible\":true,\"cover_"
                          "image\":null,"
                          "\"emoji\":\"📚\",\"template_id\":null}]}");
        // The rows are inserted as theme, home record, goal book and must come out the other way
        // round. The expected order is not alphabetical either, which would put custom_themes
        // first, so a body written from a QJsonObject, which sorts its keys, would fail.
        QTest::newRow("types in the server's key order")
            << QStringList{"INSERT INTO custom_themes (id, name, colors_json) VALUES ('c2', 'X', '{}')",
                           "INSERT INTO home_records (id, date) VALUES ('h2', $DAY)",
                           "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('g8', "
                           "'ws1', "
                           "'B', 1700000000)"}
            << QByteArray(
                   "{\"goal_books\":[{\"local_id\":\"g8\",\"workspace\":\"sw1\",\"title\":\"B\"}],"
                   "\"home_records\":[{\"local_id\":\"h2\",\"date\":\"2024-05-10\",\"total_seconds\":0}],"
                   "\"custom_themes\":[{\"local_id\":\"c2\",\"name\":\"X\",\"colors\":{},\"is_dark\":false,"
                   "\"order\":0}]}");
    }
    void eachTypeIsEncodedWithItsKeysInOrder() {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, body);
        // Set before anything is collected and kept until the end of the test, so the local days
        // do not depend on the zone of the machine.
        const ScopedTimeZone tokyo("Asia/Tokyo");
        TestStore store;
        const PushBatch batch = collect(store, rows);
        // The raw bytes are compared because parsing into a QJsonObject would sort the keys and
        // hide a wrong order.
        QCOMPARE(batch.body, body);
        QCOMPARE(batch.records, int(rows.size()));
    }

    // A push goes in requests of bounded size, each taking up where the one before it ended:
    // together they carry what one request would, in its order, each record once, and a record
    // waiting for its parent in none of them.
    void requestsOfBoundedSizeCarryWhatOneRequestWould_data() {
        // records and bytes are the limits of one request; requests is how many batches with at
        // least one record the eight sendable rows must make.
        QTest::addColumn<int>("records");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("requests");
        // The byte limit of 1 << 30 is far above what these rows need, so the record limit alone
        // decides: 8 / 1 = 8 requests.
        QTest::newRow("one record a request") << 1 << qint64(1 << 30) << 8;
        // No record fits into one byte, yet each request must still carry one. Otherwise the pass
        // could not move on and the loop of the test would not end.
        QTest::newRow("two records, but one by their bytes") << 2 << qint64(1) << 8;
        // Eight records in four requests means that a request may mix types. By type the rows
        // count 1, 3, 1, 2 and 1, so starting a new request for each type would take 1 + 2 + 1 + 1
        // + 1 = 6.
        QTest::newRow("two records a request") << 2 << qint64(1 << 30) << 4;
        QTest::newRow("four records a request") << 4 << qint64(1 << 30) << 2;
        QTest::newRow("everything in one request") << 1000 << qint64(1 << 30) << 1;
    }
    void requestsOfBoundedSizeCarryWhatOneRequestWould() {
        QFETCH(int, records);
        QFETCH(qint64, bytes);
        QFETCH(int, requests);
        TestStore store;
        // Eight of the eleven rows can be sent: w9, n1, n3, n4, g2, t1, t3 and e1. n2 waits for
        // ws2, g1 for gb2, and the workspace of t2 does not exist. The waiting rows lie among the
        // others, so a pass has to step over them both within a request and where it takes up
        // again.
        fill(store,
             {"INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('w9', 'W', 'i', '#000', 1)",
              "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
              "VALUES ('n1', 'ws1', 'A', 'a', '[]', 1), ('n2', 'ws2', 'B', 'b', '[]', 1), "
              "('n3', 'ws1', 'C', 'c', '[]', 1), ('n4', 'ws1', 'D', 'd', '[]', 1)",
              "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g1', 'gb2', 'x', 1), "
              "('g2', 'gb1', 'y', 1)",
              "INSERT INTO timings (id, workspace_id, date, title, created_at) VALUES "
              "('t1', 'ws1', '2024-05-10', 'T', 1), ('t2', 'gone', '2024-05-10', 'U', 1), "
              "('t3', 'ws1', '2024-05-10', 'V', 1)",
              "INSERT INTO events (id, workspace_id, title, date, recurrence) VALUES "
              "('e1', 'ws1', 'E', 1715329800, 'none')"});
        // The same rows in one request, as the measure for the divided passes. Collecting leaves
        // the flags alone, so the loop below finds the same eight records again.
        const PushBatch whole = collectFrom(store, PushPass(), PushLimits());
        QCOMPARE(whole.records, 8);
        QVERIFY(whole.next.finished);

        QHash<QString, QJsonArray> carried;
        int made = 0;
        // The rows do not change between rounds, so the position in the pass is all that keeps a
        // record from being sent twice. The loop ends when a batch reports its next pass as
        // finished.
        for (PushPass pass; !pass.finished;) {
            const PushBatch batch = collectFrom(store, pass, PushLimits{records, bytes});
            // Taken over before the check for an empty batch; after it, the continue would repeat
            // the same pass forever.
            pass = batch.next;
            // A batch may come back empty, for example when just waiting rows are left. It makes
            // no request, so it is not counted.
            if (batch.records == 0)
                continue;
            ++made;
            QVERIFY(batch.records <= records);
            const QJsonObject body = QJsonDocument::fromJson(batch.body).object();
            for (auto it = body.begin(); it != body.end(); ++it) {
                // batch.sent must name exactly the local ids found in the body, type by type. Both
                // lists are sorted, so this compares which ids there are and not their order.
                QStringList sent = batch.sent.value(it.key()).keys();
                QStringList ids;
                for (const QJsonValue& record : it.value().toArray()) {
                    // Appended in the order of arrival, so the arrays can be compared with those
                    // of the single request: a lost, repeated or misplaced record makes them
                    // differ.
                    carried[it.key()].append(record);
                    ids << record.toObject().value(QStringLiteral("local_id")).toString();
                }
                sent.sort();
                ids.sort();
                QCOMPARE(ids, sent);
            }
        }
        QCOMPARE(made, requests);
        const QJsonObject expected = QJsonDocument::fromJson(whole.body).object();
        // The loop below visits just the expected types; comparing the number of keys catches a
        // type that was carried but not expected.
        QCOMPARE(carried.keys().size(), expected.keys().size());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(carried.value(it.key()), it.value().toArray());
    }

    // Each case is a single flagged row that has to stay behind, either because its parent exists
    // without a server id or because there is no such parent at all.
    void recordsWaitForTheirParentsOnTheServer_data() {
        QTest::addColumn<QString>("row");
        QTest::newRow("note of a workspace without server id")
            << "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
               "VALUES ('n5', 'ws2', 'T', '', '[]', 1700000000)";
        QTest::newRow("note of a deleted workspace")
            << "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
               "VALUES ('n6', 'gone', 'T', '', '[]', 1700000000)";
        // workspace_id is left out and so is null: a run without a workspace waits just like one
        // whose workspace is unknown.
        QTest::newRow("timer run without workspace")
            << "INSERT INTO timer_history (id, date, start_time, created_at) VALUES ('r5', 1, 1, 1)";
        QTest::newRow("goal of a goal book without server id")
            << "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('gl5', 'gb2', 'x', 1)";
        QTest::newRow("pause of a missing run")
            << "INSERT INTO timer_pauses (id, run_id, stop_time) VALUES ('p5', 'nope', 1)";
        // One of the two parents is known, run1 with its server id. The missing timeline alone is
        // enough to hold the record back.
        QTest::newRow("timer timeline of a missing timeline")
            << "INSERT INTO timer_timelines (id, run_id, timeline_id, title, start_time) "
               "VALUES ('tt5', 'run1', 'nope', 'x', 1)";
    }
    void recordsWaitForTheirParentsOnTheServer() {
        QFETCH(QString, row);
        TestStore store;
        const PushBatch batch = collect(store, {row});
        // With nothing to send the body is empty, not an object without keys.
        QVERIFY(batch.body.isEmpty());
        QCOMPARE(batch.records, 0);
        // Still flagged for a later cycle.
        const QList<SqlRow> flagged = TestSupport::run(store->customSelect(QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT needs_push FROM notes UNION ALL SELECT needs_push FROM "
            "timer_history "
            "UNION ALL SELECT needs_push FROM goals UNION ALL SELECT needs_push FROM timer_pauses "
            "UNION ALL SELECT needs_push FROM timer_timelines) WHERE needs_push = 1")));
        // The five tables are those the cases insert into. Their one row from fill(), run1, is not
        // flagged, so a count of 1 is the waiting row itself.
        QCOMPARE(flagged.first().at(0).toInteger(), 1);
    }

    // A pass after one that made parents carries only the records below them, whatever their
    // kind: the rest was sent already, or waits for parents of its own.
    void aPassBelowNewParentsCarriesOnlyTheirRecords() {
        TestStore store;
        // g1 and g2 are of one type but under different goal books, so the pass has to choose by
        // parent and not by type. The note, the pause and the theme could be sent too, and must
        // stay out although they are still flagged.
        fill(store,
             {"INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g2', 'gb2', 'x', 1)",
              "INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('g1', 'gb1', 'y', 1)",
              "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
              "VALUES ('n1', 'ws1', 'T', '', '[]', 1)",
              "INSERT INTO timer_pauses (id, run_id, stop_time) VALUES ('p1', 'run1', 1)",
              "INSERT INTO custom_themes (id, name, colors_json) VALUES ('th', 'Dusk', '{}')"});
        // Before the pass: gb2 had no server id, and the pass before this one made it.
        TestSupport::run(store->customStatement(
            QStringLiteral("UPDATE goal_books SET server_id = 'sgb2' WHERE id = 'gb2'")));
        PushPass below;
        // Parents are named as type, slash and local id, so that equal ids of different types stay
        // apart.
        below.below = std::make_shared<const QSet<QString>>(QSet<QString>{QStringLiteral("goal_books/gb2")});
        const PushBatch batch = collectFrom(store, below, PushLimits());
        QCOMPARE(batch.sent.keys(), QStringList{QStringLiteral("goals")});
        QCOMPARE(batch.sent.value(QStringLiteral("goals")).keys(), QStringList{QStringLiteral("g2")});
        // "sgb2" was written after g2 was inserted: the parent's server id is looked up when
        // collecting, not kept with the goal.
        QCOMPARE(batch.body, QByteArray("{\"goals\":[{\"local_id\":\"g2\",\"goal_book\":\"sgb2\","
                                        "\"description\":\"x\",\"completed\":false}]}"));
        // The whole pass carries everything whose parents are known.
        QCOMPARE(collectFrom(store, PushPass(), PushLimits()).records, 5);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included here, after the
// class definition it needs.
TOLVANE_TEST_MAIN(PushEncodingTest)
#include "tst_push_encoding.moc"
