/*
 * Drives the export and import service from end to end: rows are seeded by SQL, exported to a JSON
 * file, picked again through a fake file dialog and merged into a store. Export takes two calls,
 * one that gathers the data and one that writes it, and import takes two as well, one that picks
 * and parses the file and one that checks and merges its data. Dialog answers sit in a queue, so a
 * test must enqueue them before the call that asks. Stores are compared as text snapshots, and
 * messages and counts are compared word for word. Fixed clock, time zone and seed values make the
 * expected names, times and counts exact, so changing a seed row means changing the counts in
 * several tests.
 */
#include "core/services/backup_format.h"
#include "core/services/export_import_service.h"
#include "i18n/locale_settings.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>

using TestSupport::run;

namespace {
// 2026-02-25 06:13:20 UTC and a day later.
constexpr qint64 T1 = 1772000000;
// Exactly 86,400 seconds after T1, so a swapped created_at and updated_at would show up as a
// different day. In the fixture's zone, five and a half hours ahead of UTC, the two read as
// 11:43:20 on 25 and 26 February.
constexpr qint64 T2 = 1772086400;

// Every table the backup holds, with values that need care (escapes, non-ASCII, nulls, a second
// user's records), plus rows of tables that never belong in it.
void seed(AppDatabase& db) {
    // A new store already holds a workspace, so the table is emptied first to leave exactly ws_1
    // and ws_2. Parents come before the rows that point to them. The backed-up rows add up to 19
    // (2 workspaces, 2 notes, 1 goal book, 2 goals, 1 each of timeline, timing, summary, event,
    // alarm and page, 2 themes, 2 runs, 1 break, 1 run timeline), a sum the import messages below
    // rely on.
    const QStringList statements = {
        QStringLiteral("DELETE FROM workspaces"),
        QStringLiteral("INSERT INTO workspaces (id, server_id, name, icon, color, description, is_pinned, "
                       "created_at, updated_at) VALUES ('ws_1', 'srv_ws_1', 'Alpha', 'briefcase', '#112233', "
                       "NULL, 1, %1, NULL)"),
        QStringLiteral("INSERT INTO workspaces (id, name, icon, color, description, created_at, updated_at) "
                       "VALUES ('ws_2', 'Empty', 'home', '#445566', 'Nothing here', %2, %2)"),
        QStringLiteral("INSERT INTO notes (id, user_id, server_id, workspace_id, title, content, delta_json, "
                       "is_public, public_token, community_visible, created_at, updated_at) VALUES ('n_1', "
                       "'u_1', 'srv_n_1', 'ws_1', 'Tab\there \"quoted\" \\ ü', '<p>é</p>', "
                       "'[{\"insert\":\"x\\n\"}]', 1, 'secret_token', 0, %1, %2)"),
        QStringLiteral(
            "INSERT INTO notes (id, user_id, workspace_id, paper_color, title, content, delta_json, "
            "created_at) VALUES ('n_2', 'u_2', 'ws_1', '#FFEEDD', 'Other user', '', '', %1)"),
        QStringLiteral("INSERT INTO goal_books (id, user_id, workspace_id, title, created_at) VALUES "
                       "('gb_1', 'u_1', 'ws_1', 'Book', %1)"),
        QStringLiteral("INSERT INTO goals (id, user_id, goal_book_id, description, completed, created_at) "
                       "VALUES ('g_1', 'u_1', 'gb_1', 'First', 1, %1)"),
        QStringLiteral("INSERT INTO goals (id, user_id, goal_book_id, description, created_at, updated_at) "
                       "VALUES ('g_2', 'u_1', 'gb_1', 'Second', %1, %2)"),
        QStringLiteral("INSERT INTO timelines (id, user_id, workspace_id, title, time_to_spend_in, "
                       "created_at) VALUES ('tl_1', 'u_1', 'ws_1', 'Line', '02:00', %1)"),
        QStringLiteral("INSERT INTO timings (id, user_id, workspace_id, date, title, color, slotted, "
                       "start_slot, end_slot, created_at) VALUES ('tm_1', 'u_1', 'ws_1', '2026-02-25', "
                       "'Plan', '#123456', 1, 4, 9, %1)"),
        QStringLiteral("INSERT INTO summaries (id, user_id, workspace_id, title, importance, created_at) "
                       "VALUES ('s_1', 'u_1', 'ws_1', 'Sum', 'High', %1)"),
        QStringLiteral("INSERT INTO events (id, user_id, workspace_id, title, date, recurrence, "
                       "reminder_minutes_before, created_at) VALUES ('evt_1', 'u_1', 'ws_1', 'Meet', %2, "
                       "'weekly', 15, %1)"),
        QStringLiteral("INSERT INTO alarms (id, user_id, workspace_id, title, time, days_of_week, vibrate, "
                       "created_at, ringtone) VALUES ('alm_1', 'u_1', 'ws_1', 'Wake', '07:30', '1,2', 0, %1, "
                       "NULL)"),
        QStringLiteral("INSERT INTO pages (id, user_id, workspace_id, title, html_content, is_public, "
                       "public_token, community_visible, emoji, created_at) VALUES ('pag_1', 'u_1', 'ws_1', "
                       "'Page', '<h1>Hi</h1>', 1, 'page_token', 0, '🙂', %1)"),
        QStringLiteral("INSERT INTO custom_themes (id, server_id, name, colors_json, is_dark, \"order\", "
                       "created_at) VALUES ('th_b', NULL, 'Second', '{\"a\":\"#000000\"}', 1, 2, %1)"),
        QStringLiteral("INSERT INTO custom_themes (id, name, colors_json, \"order\", created_at) VALUES "
                       "('th_a', 'First', '{}', 1, %1)"),
        QStringLiteral(
            "INSERT INTO timer_history (id, server_id, workspace_id, date, start_time, total_seconds, "
            "pause_seconds, created_at) VALUES ('run_1', 'srv_run_1', 'ws_1', %1, %1, 3600, 300, %1)"),
        QStringLiteral("INSERT INTO timer_history (id, date, start_time, created_at) VALUES "
                       "('run_2', %2, %2, %2)"),
        QStringLiteral(
            "INSERT INTO timer_pauses (id, run_id, stop_time, resume_time, duration_seconds, created_at) "
            "VALUES ('brk_1', 'run_1', %1, %2, 300, %1)"),
        QStringLiteral(
            "INSERT INTO timer_timelines (id, run_id, timeline_id, title, start_time, elapsed_seconds, "
            "created_at) VALUES ('rtl_1', 'run_1', 'tl_1', 'Line', %1, 1200, %1)"),
        // Never part of a backup.
        QStringLiteral("INSERT INTO workspace_members (id, workspace_id, user_id, user_name, role) VALUES "
                       "('mem_1', 'ws_1', 'u_2', 'Bob', 'member')"),
        QStringLiteral("INSERT INTO home_records (id, date) VALUES ('home_1', %1)"),
    };
    // The markers are filled with replace() because arg() fills the lowest marker it finds: in the
    // ws_2 row, which has %2 but no %1, a first arg(T1) would land in the place meant for T2.
    // replace() also puts the value in at each repeat of a marker and leaves a statement without
    // markers as it is.
    for (const QString& s : statements)
        run(db.customStatement(QString(s)
                                   .replace(QStringLiteral("%1"), QString::number(T1))
                                   .replace(QStringLiteral("%2"), QString::number(T2))));
}

// Gives empty bytes when the file cannot be opened, so a missing export shows up in the caller's
// comparison and not as an error here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are on disk before a caller hands the
// path to the import. A failed QVERIFY returns from this helper alone: the test is marked as
// failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every row of the backed-up tables, without needs_push, as comparable text.
QStringList snapshot(AppDatabase& db) {
    // One line per row, such as notes|id='n_1'|...|is_public=1|public_token='secret_token', with
    // texts in quotes and nulls as NULL. Tests patch these lines by plain text replacement, so a
    // change to the separator or the quoting breaks their expected values.
    QStringList out;
    // The kinds come from the backup format itself, so a table added there is compared here
    // without a change to this function.
    for (const BackupFormat::Kind* kind : BackupFormat::allKinds()) {
        const QString table = tableInfo(kind->table).name();
        // Without the ORDER BY, rows put back by an import could come out in another order than
        // the original ones, and equal stores would compare as different.
        for (const SqlRow& row :
             run(db.customSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(table)))) {
            QStringList cells{table};
            // The import flags restored rows for pushing, so this column may differ between a
            // store and its restored copy. It is left out here and counted on its own in the round
            // trip test.
            for (const QString& name : row.names())
                if (name != QLatin1String("needs_push"))
                    cells << name + QLatin1Char('=') + row.value(name).debugText();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Members are built in the order they are declared, and that order matters: the zone is set before
// the clock's local time is made, and the store and dialogs exist before the service that refers
// to them. They go away in the reverse order, so the service is gone before the store.
struct Fixture {
    ScopedTimeZone tz{"Asia/Kolkata"};
    FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123))};
    TestStore store;
    FakeFileDialogs dialogs;
    ExportImportService service{store.db(), dialogs};
    QTemporaryDir dir;

    // Writes the bytes to a file, queues its path as the dialog's answer and returns what the
    // service says about it: success, plus data when accepted or message when refused. The same
    // file name is used again on a second call, which replaces the earlier content.
    QJsonObject importBytes(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("in.tolvane.json"));
        writeFile(path, bytes);
        dialogs.answers.enqueue(path);
        return run(service.importFromFile());
    }
    // Picks and merges a file, expecting the file to be accepted.
    QJsonObject importAll(const QByteArray& bytes) {
        // A refusal is printed but does not stop the test. The reason then stands in the log next
        // to the comparison that fails later, since the merge below goes on with an empty object.
        const QJsonObject picked = importBytes(bytes);
        if (!picked.value(QStringLiteral("success")).toBool())
            qWarning() << picked;
        return run(service.importData(picked.value(QStringLiteral("data")).toObject()));
    }
    // Queues a single answer, the folder, because a chosen folder means the save dialog is not
    // asked. The service picks the file name itself.
    QByteArray exportBytes() {
        const QJsonObject backup = run(service.exportAllData());
        dialogs.answers.enqueue(dir.path());
        const ExportOutcome outcome = run(service.exportToFile(backup));
        if (outcome.kind != ExportOutcome::Kind::Written)
            qWarning() << outcome.message;
        // The date in the name is the fake clock's day, 5 March 2026, so this name has to change
        // together with the clock in the fixture.
        return readAll(dir.filePath(QStringLiteral("tolvane_export_2026-03-05.tolvane.json")));
    }
};

// Wraps workspaces and runs in an otherwise valid version 1.0.0 file without themes. Both
// arguments are JSON lists as text, brackets included.
QByteArray backupWith(const QString& workspacesJson,
                      const QString& stopwatchRunsJson = QStringLiteral("[]")) {
    // The two-argument arg() fills both markers in one pass, so a percent sign and digit inside
    // the first list cannot be mistaken for the place of the second.
    return QStringLiteral(R"({"version": "1.0.0", "exportedAt": "2026-03-05T10:00:00.000",
        "workspaces": %1, "customThemes": [], "stopwatchRuns": %2})")
        .arg(workspacesJson, stopwatchRunsJson)
        .toUtf8();
}
} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Tests that need a store build their own Fixture, so
// no rows, files or queued answers pass from one test or data row to the next.
class ExportImportServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The whole file byte for byte: key order, two-blank indent, local times, escapes, nulls,
    // both users' records, themes by order, and nothing of the tables a backup leaves out.
    void exportMatchesTheGoldenFile() {
        // The fixture's zone and clock are part of the expected bytes: exportedAt and the local
        // times would change with either of them.
        Fixture f;
        seed(f.store.db());
        const QByteArray written = f.exportBytes();
        const QByteArray golden = readAll(
            QStringLiteral(TOLVANE_SOURCE_ASSETS "/../tests/core/services/data/backup_golden.tolvane.json"));
        // The comparison is done by hand so that the bytes written can be kept for a diff. They go
        // to the system's temporary folder because the fixture's own folder is deleted when the
        // test ends.
        if (written != golden) {
            QFile out(QDir::temp().filePath(QStringLiteral("backup_actual.tolvane.json")));
            if (out.open(QIODevice::WriteOnly))
                out.write(written);
            QFAIL(qPrintable(QStringLiteral("export differs from the golden file; written to ") +
                             out.fileName()));
        }
    }

    void emptyStoreExportsEmptyLists() {
        Fixture f;
        // A new store is not empty, so its starting workspace has to go before the lists can be.
        run(f.store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        const QJsonObject backup = run(f.service.exportAllData());
        // toArray() gives an empty list for a missing key too, so this check covers the size of
        // the list and not the presence of the key. The golden file covers the keys.
        QCOMPARE(backup.value(QStringLiteral("workspaces")).toArray().size(), 0);
        QCOMPARE(backup.value(QStringLiteral("customThemes")).toArray().size(), 0);
        // The export time is the clock's local time with milliseconds and no zone suffix. In UTC
        // the same moment would read 08:37:09.123.
        QCOMPARE(backup.value(QStringLiteral("exportedAt")).toString(),
                 QStringLiteral("2026-03-05T14:07:09.123"));
    }

    void exportTargets_data() {
        // Each word stands for one dialog answer, in the order asked. The real paths cannot be
        // given here, since the temporary folder does not exist until the test has built its
        // fixture.
        QTest::addColumn<QStringList>("answers"); // "dir", "file", "" (cancel), "missing"
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("writtenName");
        QTest::newRow("folder chosen")
            << QStringList{QStringLiteral("dir")} << int(ExportOutcome::Kind::Written)
            << QStringLiteral("tolvane_export_2026-03-05.tolvane.json");
        // The folder dialog is asked first, and cancelling it leads to a save dialog where the
        // user names the file. Here that name is kept as chosen, chosen.json, and the proposed
        // name is not used.
        QTest::newRow("save dialog after a cancelled folder")
            << QStringList{QString(), QStringLiteral("file")} << int(ExportOutcome::Kind::Written)
            << QStringLiteral("chosen.json");
        QTest::newRow("both cancelled")
            << QStringList{QString(), QString()} << int(ExportOutcome::Kind::Cancelled) << QString();
        // A folder that cannot be written is a failure with a message, unlike a cancelled dialog,
        // and must not leave a file behind.
        QTest::newRow("unwritable folder")
            << QStringList{QStringLiteral("missing")} << int(ExportOutcome::Kind::Failed) << QString();
    }
    void exportTargets() {
        QFETCH(QStringList, answers);
        QFETCH(int, kind);
        QFETCH(QString, writtenName);
        Fixture f;
        // Turns the words into dialog answers before the export starts: nullopt is a cancel, dir
        // and file lie in the fixture's folder, and any other word becomes a folder path whose
        // parents do not exist, so writing there fails.
        for (const QString& a : answers) {
            if (a.isEmpty())
                f.dialogs.answers.enqueue(std::nullopt);
            else if (a == QLatin1String("dir"))
                f.dialogs.answers.enqueue(f.dir.path());
            else if (a == QLatin1String("file"))
                f.dialogs.answers.enqueue(f.dir.filePath(QStringLiteral("chosen.json")));
            else
                f.dialogs.answers.enqueue(f.dir.filePath(QStringLiteral("no/such/folder")));
        }
        // The data is gathered before a dialog is shown, so cancelling costs nothing but the
        // gathering.
        const QJsonObject backup = run(f.service.exportAllData());
        const ExportOutcome outcome = run(f.service.exportToFile(backup));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(f.dialogs.requests.first().title, QStringLiteral("Select Export Directory"));
        // Two answers mean that the first was a cancel, so a second request must have been made,
        // and it has to propose the same dated name a folder export would use.
        if (answers.size() > 1) {
            QCOMPARE(f.dialogs.requests.at(1).title, QStringLiteral("Save Tolvane Export"));
            QCOMPARE(f.dialogs.requests.at(1).proposedName,
                     QStringLiteral("tolvane_export_2026-03-05.tolvane.json"));
        }
        if (kind == int(ExportOutcome::Kind::Failed))
            QVERIFY(!outcome.message.isEmpty());
        // The folder is new for each row, so its listing shows exactly what the export left: one
        // file under the expected name, or nothing after a cancel or a failure.
        const QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
        QCOMPARE(files, writtenName.isEmpty() ? QStringList() : QStringList{writtenName});
    }

    // Saved under the name of the live store's file or log, a backup would take its place.
    void exportNeverTakesTheStoreFilesPlace_data() {
        QTest::addColumn<QString>("suffix");
        // An empty suffix gives the path of the store file itself. The other row gives the
        // write-ahead log that SQLite keeps beside it under the same name plus -wal.
        QTest::newRow("the file") << QString();
        QTest::newRow("its log") << QStringLiteral("-wal");
    }
    void exportNeverTakesTheStoreFilesPlace() {
        QFETCH(QString, suffix);
        Fixture f;
        const QString countSql = QStringLiteral("SELECT COUNT(*) FROM workspaces");
        // Counted before the export so that the count of zero at the end means something.
        const qint64 before = run(f.store->customSelect(countSql)).at(0).at(0).toInteger();
        // The first answer cancels the folder dialog, because only the save dialog lets a user
        // pick a full file name and so reach the store's own path.
        f.dialogs.answers.enqueue(std::nullopt);
        f.dialogs.answers.enqueue(f.store.filePath() + suffix);
        const ExportOutcome outcome = run(f.service.exportToFile(run(f.service.exportAllData())));
        QCOMPARE(int(outcome.kind), int(ExportOutcome::Kind::Failed));
        // Checking the kind alone would also pass for an ordinary write error. The words show that
        // the path was recognised as the store's.
        QVERIFY2(outcome.message.contains(QStringLiteral("own data file")), qPrintable(outcome.message));
        // The store still writes into its own file.
        QVERIFY(before > 0);
        // A delete that is then seen by a count shows that the connection still reads and writes
        // after the refused export.
        run(f.store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        QCOMPARE(run(f.store->customSelect(countSql)).at(0).at(0).toInteger(), qint64(0));
    }

    void exportingTwiceOnOneDayReplacesTheFile() {
        Fixture f;
        f.exportBytes();
        // The store is changed between the exports so that the two files differ: an empty list in
        // the second shows that the old content was replaced and not kept.
        run(f.store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        const QJsonDocument second = QJsonDocument::fromJson(f.exportBytes());
        QCOMPARE(second.object().value(QStringLiteral("workspaces")).toArray().size(), 0);
        // The clock stands still, so both exports get the same dated name, and a numbered copy
        // beside the first would raise this count to 2.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 1);
    }

    void roundTripRestoresEveryRecord() {
        Fixture f;
        seed(f.store.db());
        const QByteArray bytes = f.exportBytes();
        const QStringList before = snapshot(f.store.db());

        // A second store stands for a new installation. Its starting workspace is removed, as it
        // would otherwise appear in the snapshot as a row the first store lacks.
        TestStore other;
        run(other->customStatement(QStringLiteral("DELETE FROM workspaces")));
        // Shares the fixture's dialogs, so the path queued below is the one this second service
        // picks up.
        ExportImportService into(other.db(), f.dialogs);
        const QString path = f.dir.filePath(QStringLiteral("tolvane_export_2026-03-05.tolvane.json"));
        f.dialogs.answers.enqueue(path);
        const QJsonObject picked = run(into.importFromFile());
        QVERIFY(picked.value(QStringLiteral("success")).toBool());
        const QJsonObject result = run(into.importData(picked.value(QStringLiteral("data")).toObject()));
        // The message lists the kinds in a fixed order, with singular or plural by count. The
        // numbers add up to the 19 seeded rows.
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Restored 2 workspaces, 2 notes, 1 goal book, 2 goals, 1 timeline, 1 timing, "
                                "1 summary, 1 event, 1 alarm, 1 page, 2 themes, 2 stopwatch runs, 1 break, "
                                "1 stopwatch timeline"));
        QCOMPARE(result.value(QStringLiteral("skippedItems")).toInt(), 0);

        // Sharing flags are not in the file: imported notes are private and visible, pages keep
        // their public link but not their community flag.
        QStringList expected = before;
        for (QString& row : expected) {
            // The pattern names the note's token, so the page, whose token is page_token, keeps
            // its link. It relies on the two columns standing next to each other in the table.
            row.replace(QStringLiteral("is_public=1|public_token='secret_token'"),
                        QStringLiteral("is_public=0|public_token=NULL"));
            // This one applies to notes and pages alike: n_1 and pag_1 were both seeded with 0 and
            // come back with 1.
            row.replace(QStringLiteral("community_visible=0"), QStringLiteral("community_visible=1"));
        }
        // Beyond the sharing flags the rows must agree in full, including ids, server ids, both
        // times and the user each record belongs to.
        QCOMPARE(snapshot(other.db()), expected);
        const auto flagged =
            run(other->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM notes WHERE needs_push = 1")));
        // Both notes must be marked for pushing. The snapshot leaves this column out, so the
        // comparison above would not notice a missing mark.
        QCOMPARE(flagged.first().value(QStringLiteral("c")).toInteger(), 2);
    }

    // What the user deleted since the export comes back, in the workspace, goal book and run that
    // still hold it; nothing the store still has is duplicated or overwritten.
    void deletedRecordsAreRestored() {
        Fixture f;
        seed(f.store.db());
        const QByteArray bytes = f.exportBytes();
        const QStringList before = snapshot(f.store.db());
        // Six backed-up records go: a note, a timing, a goal, a run, and the run's break and
        // timeline, whose rows are deleted by their own statements. The note is n_2, which has no
        // sharing settings of its own, so it comes back equal without the patches the round trip
        // needs. The edited title of n_1 shows whether a record that is still present gets
        // overwritten.
        for (const char* sql :
             {"DELETE FROM notes WHERE id = 'n_2'", "DELETE FROM timings WHERE id = 'tm_1'",
              "DELETE FROM goals WHERE id = 'g_2'", "DELETE FROM timer_history WHERE id = 'run_1'",
              "DELETE FROM timer_pauses WHERE run_id = 'run_1'",
              "DELETE FROM timer_timelines WHERE run_id = 'run_1'",
              "UPDATE notes SET title = 'edited since' WHERE id = 'n_1'"})
            run(f.store->customStatement(QString::fromLatin1(sql)));

        const QJsonObject result = f.importAll(bytes);
        // 19 records in the file less the 6 deleted leaves 13 that were already here. The edited
        // note is among those 13, since matching goes by id and not by content.
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Restored 1 note, 1 goal, 1 timing, 1 stopwatch run, 1 break, 1 stopwatch "
                                "timeline; 13 records were already here"));
        // The earlier snapshot with the one title edited: restored rows must equal the deleted
        // ones, and the user's edit must survive the import.
        QStringList expected = before;
        for (QString& row : expected)
            row.replace(QStringLiteral("title='Tab\there \"quoted\" \\ ü'"),
                        QStringLiteral("title='edited since'"));
        QCOMPARE(snapshot(f.store.db()), expected);

        // Importing the same file a second time must find all 19 records present and change
        // nothing, which shows that the restored rows kept the ids they had in the file.
        const QJsonObject again = f.importAll(bytes);
        QCOMPARE(again.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Nothing was missing; 19 records were already here"));
        QCOMPARE(snapshot(f.store.db()), expected);
    }

    // Records are matched by id and by server id; children of a record the store holds under
    // another id are restored under the store's id, and references follow the same match.
    void recordsMatchByIdAndServerId() {
        Fixture f;
        seed(f.store.db());
        // The nesting sets up the conflicts. A known note and goal book sit under a new workspace,
        // n_fresh and ws_other bear server ids the store holds under n_1 and ws_1, and n_3 and
        // ws_new appear twice. The run refers to ws_other, an id that will not exist in the store,
        // so that reference has to be translated.
        const QJsonObject mixed = f.importAll(backupWith(QStringLiteral(R"([
            {"id": "ws_new", "serverId": null, "name": "New", "createdAt": "2026-03-01T09:00:00",
             "notes": [
                {"id": "n_1", "title": "would move and overwrite", "createdAt": "2026-03-01T09:00:00"},
                {"id": "n_fresh", "serverId": "srv_n_1", "title": "same server id", "createdAt": "2026-03-01T09:00:00"},
                {"id": "n_3", "title": "new", "createdAt": "2026-03-01T09:00:00"},
                {"id": "n_3", "title": "twice in the file", "createdAt": "2026-03-01T09:00:00"}],
             "goalBooks": [{"id": "gb_1", "createdAt": "2026-03-01T09:00:00",
                            "goals": [{"id": "g_9", "createdAt": "2026-03-01T09:00:00"}]}]},
            {"id": "ws_other", "serverId": "srv_ws_1", "createdAt": "2026-03-01T09:00:00",
             "notes": [{"id": "n_4", "createdAt": "2026-03-01T09:00:00"}]},
            {"id": "ws_new", "createdAt": "2026-03-01T09:00:00"}])"),
                                                         QStringLiteral(R"([
            {"id": "run_9", "workspaceId": "ws_other", "date": "2026-03-01T09:00:00",
             "startTime": "2026-03-01T09:00:00", "createdAt": "2026-03-01T09:00:00",
             "timelines": [{"id": "rtl_9", "timelineId": "tl_1", "title": "Line",
                            "startTime": "2026-03-01T09:00:00", "createdAt": "2026-03-01T09:00:00"}]}])")));
        QCOMPARE(mixed.value(QStringLiteral("success")).toBool(), true);
        // The six already here are n_1, n_fresh, the second n_3, gb_1, ws_other and the second
        // ws_new. The two notes restored are n_3 and n_4, and the goal is g_9, added although its
        // goal book was skipped.
        QCOMPARE(
            mixed.value(QStringLiteral("message")).toString(),
            QStringLiteral("Restored 1 workspace, 2 notes, 1 goal, 1 stopwatch run, 1 stopwatch timeline; "
                           "6 records were already here"));
        // The file lists n_1 under ws_new with another title, yet both its workspace and its title
        // stay as the store had them.
        const auto n1 = run(f.store->getById<Note>(QStringLiteral("n_1")));
        QCOMPARE(n1->workspaceId, QStringLiteral("ws_1"));
        QCOMPARE(n1->title, QStringLiteral("Tab\there \"quoted\" \\ ü"));
        // No second row under the file's id: the shared server id makes n_fresh the same record as
        // n_1.
        QVERIFY(!run(f.store->getById<Note>(QStringLiteral("n_fresh"))));
        // When an id occurs twice in the file, the first record is kept and the later one counts
        // as already here.
        QCOMPARE(run(f.store->getById<Note>(QStringLiteral("n_3")))->title, QStringLiteral("new"));
        // ws_other is known to the store as ws_1, so its new child must point to ws_1. Under the
        // file's id the note would belong to a workspace that does not exist.
        QCOMPARE(run(f.store->getById<Note>(QStringLiteral("n_4")))->workspaceId, QStringLiteral("ws_1"));
        // g_1 and g_2 from the seed plus g_9. The goal joins the existing book in its old
        // workspace, though the file shows the book under ws_new.
        QCOMPARE(run(f.store->getGoals(QStringLiteral("gb_1"))).size(), 3);
        // A run names its workspace by a field and not by nesting, and the same translation from
        // ws_other to ws_1 applies to it.
        QCOMPARE(run(f.store->getById<TimerHistoryData>(QStringLiteral("run_9")))->workspaceId,
                 QStringLiteral("ws_1"));
        // The file says nothing about running, and a restored run has to come in as finished.
        QCOMPARE(run(f.store->getById<TimerHistoryData>(QStringLiteral("run_9")))->isRunning, false);
    }

    // A file written before stopwatch runs were part of a backup reads as before.
    void aFileWithoutStopwatchRunsImports() {
        Fixture f;
        seed(f.store.db());
        // Starts from a complete export and takes out one key, so the file differs from a current
        // one in nothing but the missing list.
        QJsonObject backup = QJsonDocument::fromJson(f.exportBytes()).object();
        backup.remove(QStringLiteral("stopwatchRuns"));
        TestStore other;
        run(other->customStatement(QStringLiteral("DELETE FROM workspaces")));
        ExportImportService into(other.db(), f.dialogs);
        const QString path = f.dir.filePath(QStringLiteral("old.tolvane.json"));
        writeFile(path, QJsonDocument(backup).toJson());
        f.dialogs.answers.enqueue(path);
        const QJsonObject picked = run(into.importFromFile());
        const QJsonObject result = run(into.importData(picked.value(QStringLiteral("data")).toObject()));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), true);
        // The workspaces must arrive in full, and a missing list of runs counts as no runs, not as
        // an error.
        QCOMPARE(result.value(QStringLiteral("importedWorkspaces")).toInt(), 2);
        const auto runs = run(other->customSelect(QStringLiteral("SELECT COUNT(*) AS c FROM timer_history")));
        QCOMPARE(runs.first().value(QStringLiteral("c")).toInteger(), 0);
    }

    void defaultsAndCounts() {
        Fixture f;
        run(f.store->customStatement(QStringLiteral("DELETE FROM workspaces")));
        // Records carry little beyond an id and a creation time, so the other fields show their
        // defaults. The times come in several forms: date alone, UTC, offset, six-digit fraction
        // and plain local. The null timings list in ws_a has to read as an empty one.
        const QJsonObject result = f.importAll(backupWith(QStringLiteral(R"([
            {"id": "ws_a", "createdAt": "2026-03-01",
             "notes": [{"id": "n_a", "createdAt": "2026-03-01T09:00:00Z"}],
             "goalBooks": [{"id": "gb_a", "createdAt": "2026-03-01T09:00:00+01:00",
                            "goals": [{"id": "g_a", "createdAt": "2026-03-01T09:00:00.123456"},
                                      {"id": "g_b", "createdAt": "2026-03-01T09:00:00"}]}],
             "timings": null,
             "events": [{"id": "e_a", "date": "2026-03-02T08:00:00", "createdAt": "2026-03-01T09:00:00"}],
             "alarms": [{"id": "a_a", "createdAt": "2026-03-01T09:00:00"}]},
            {"id": "ws_b", "createdAt": "2026-03-01T09:00:00",
             "timings": [{"id": "t_a", "createdAt": "2026-03-01T09:00:00"}]}])")));
        // Counts run across workspaces: the one timing comes from ws_b, as the null list in ws_a
        // adds none.
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral(
                     "Restored 2 workspaces, 1 note, 1 goal book, 2 goals, 1 timing, 1 event, 1 alarm"));
        const auto ws = run(f.store->getById<Workspace>(QStringLiteral("ws_a")));
        QCOMPARE(ws->name, QStringLiteral("Imported Workspace"));
        QCOMPARE(ws->icon, QStringLiteral("briefcase"));
        QCOMPARE(ws->color, QStringLiteral("#5B4EE8"));
        // A date without a time means midnight in the local zone. In the fixture's zone, 1 March
        // 00:00 is 18:30 UTC on 28 February.
        QCOMPARE(ws->createdAt.toMSecsSinceEpoch(),
                 QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toMSecsSinceEpoch());
        const auto note = run(f.store->getById<Note>(QStringLiteral("n_a")));
        QCOMPARE(note->paperColor, QStringLiteral("#FFFFFF"));
        // Without sharing fields in the file, a note comes in private, visible to the community
        // setting and marked for pushing, the same state the round trip expects.
        QCOMPARE(note->isPublic, false);
        QCOMPARE(note->communityVisible, true);
        QCOMPARE(note->needsPush, true);
        // The Z suffix wins over the local zone: 09:00 stays 09:00 UTC. Read as local time it
        // would be 03:30 UTC.
        QCOMPARE(note->createdAt.toStoredSeconds(),
                 QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).toSecsSinceEpoch());
        // The offset is subtracted: 09:00 at +01:00 is 08:00 UTC.
        QCOMPARE(run(f.store->getById<GoalBook>(QStringLiteral("gb_a")))->createdAt.toStoredSeconds(),
                 QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc()).toSecsSinceEpoch());
        QCOMPARE(run(f.store->getById<Event>(QStringLiteral("e_a")))->recurrence, QStringLiteral("none"));
        const auto alarm = run(f.store->getById<Alarm>(QStringLiteral("a_a")));
        // A missing flag on an alarm reads as true, not as false.
        QVERIFY(alarm->isEnabled && alarm->vibrate && alarm->snooze);
        QCOMPARE(alarm->time, QStringLiteral("00:00"));
        // A timing without a date does not take the day of its createdAt, 1 March. It gets 5
        // March, the day the fixture's clock shows.
        QCOMPARE(run(f.store->getById<Timing>(QStringLiteral("t_a")))->date, QStringLiteral("2026-03-05"));
    }

    void fileChecks_data() {
        // Cancel and a missing path need marker words of their own, because empty bytes are
        // already the case of an empty file.
        QTest::addColumn<QByteArray>("bytes"); // "<none>" = cancel, "<missing>" = path that is not there
        // A text that ends in a colon and a space is a prefix, and the detail after it is left
        // open. Other texts must match in full.
        QTest::addColumn<QString>("message");  // empty = accepted
        QTest::newRow("cancelled") << QByteArray("<none>") << QStringLiteral("No file selected");
        QTest::newRow("unreadable") << QByteArray("<missing>") << QStringLiteral("Could not read file: ");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Invalid file format: ");
        QTest::newRow("not json") << QByteArray("{oops") << QStringLiteral("Invalid file format: ");
        // The byte 0xFF cannot occur in UTF-8, so the file has to be refused and not read with a
        // replacement character in the version.
        QTest::newRow("not utf-8") << QByteArray("{\"version\": \"1.0\xff\"}")
                                   << QStringLiteral("Invalid file format: ");
        QTest::newRow("a list") << QByteArray("[]") << QStringLiteral("Invalid file format: ");
        // A version of the wrong type is a format error, while a missing or null one, in the rows
        // below, counts as an unsupported version.
        QTest::newRow("numeric version")
            << QByteArray(R"({"version": 1})") << QStringLiteral("Invalid file format: ");
        QTest::newRow("no version") << QByteArray("{}") << QStringLiteral("Unsupported file version");
        QTest::newRow("null version")
            << QByteArray(R"({"version": null})") << QStringLiteral("Unsupported file version");
        QTest::newRow("version 2") << QByteArray(R"({"version": "2.0.0"})")
                                   << QStringLiteral("Unsupported file version");
        // The text is 58 bytes long, so the reported position is the end of the input, where the
        // reader still wanted more.
        QTest::newRow("cut short")
            << QByteArray(R"({"version": "1.0.0", "workspaces": [{"id": "w", "notes": [)")
            << QStringLiteral("Invalid file format: the file ends too early at byte 58");
        // Positions count from 0: the object takes bytes 0 to 19, the blank is byte 20 and the
        // second object starts at byte 21.
        QTest::newRow("text after the object")
            << QByteArray(R"({"version": "1.0.0"} {})")
            << QStringLiteral("Invalid file format: text after the end of the object at byte 21");
        // The double comma sits in a note inside a workspace. It has to be found while the file is
        // picked, before a merge is started.
        QTest::newRow("a bad record deep inside")
            << QByteArray(R"({"version": "1.0.0", "workspaces": [{"id": "w", "notes": [{"id": "n",, }]}]})")
            << QStringLiteral("Invalid file format: ");
        QTest::newRow("version 1.0.0") << QByteArray(R"({"version": "1.0.0"})") << QString();
        // A minor version above 1.0 is accepted. The number in place of the workspaces list passes
        // as well, because picking checks syntax and version and leaves the type of the lists to
        // the import step.
        QTest::newRow("version 1.9") << QByteArray(R"({"version": "1.9", "workspaces": 5})") << QString();
    }
    void fileChecks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Fixture f;
        QJsonObject answer;
        // Nothing is queued here, and the fake dialog without an answer counts as cancelled.
        if (bytes == "<none>") {
            answer = run(f.service.importFromFile());
        } else if (bytes == "<missing>") {
            // The path lies in the fixture's folder but no file is written there, so opening it
            // fails.
            f.dialogs.answers.enqueue(f.dir.filePath(QStringLiteral("gone.json")));
            answer = run(f.service.importFromFile());
        } else {
            answer = f.importBytes(bytes);
        }
        // The dialog is checked for every row, the refused ones included, as each of them asks for
        // a file once.
        QCOMPARE(f.dialogs.requests.first().title, QStringLiteral("Select Tolvane Export File"));
        QCOMPARE(f.dialogs.requests.first().extensions,
                 (QStringList{QStringLiteral("json"), QStringLiteral("tolvane.json")}));
        if (message.isEmpty()) {
            QCOMPARE(answer.value(QStringLiteral("success")).toBool(), true);
            QVERIFY(answer.value(QStringLiteral("data")).isObject());
        } else {
            QCOMPARE(answer.value(QStringLiteral("success")).toBool(), false);
            const QString text = answer.value(QStringLiteral("message")).toString();
            // For a prefix, the text must also be longer than the prefix, so a refusal without a
            // detail fails the test.
            QVERIFY2(message.endsWith(QLatin1String(": "))
                         ? text.startsWith(message) && text.size() > message.size()
                         : text == message,
                     qPrintable(text));
        }
    }

    // Reading and checking a file tell how far they have come, each up to 100 percent; the
    // import adds what is missing all the same.
    void progressIsToldWhileReadingAndChecking() {
        Fixture f;
        seed(f.store.db());
        const QByteArray bytes = f.exportBytes();
        // Without the notes the second phase has something to add, which shows that reporting
        // progress does not get in the way of the merge.
        run(f.store->customStatement(QStringLiteral("DELETE FROM notes")));
        QList<int> told;
        // Naming this as the context makes Qt run the lambda in the test's own thread, by way of
        // its event loop. The worker thread therefore does not touch the list, but the values
        // arrive only while events are processed.
        connect(&f.service, &BackupService::importProgress, this, [&told](int percent) { told << percent; });
        const QJsonObject picked = f.importBytes(bytes);
        QVERIFY(picked.value(QStringLiteral("success")).toBool());
        // Told from the worker thread, so the last word may come after the answer.
        QTRY_COMPARE(told.value(told.size() - 1), 100);
        // Takes the values of the reading phase and leaves an empty list, so the checking phase is
        // collected on its own. It must come after the wait for 100, or late values of the first
        // phase would land in the second.
        const QList<int> reading = std::exchange(told, {});
        const QJsonObject result = run(f.service.importData(picked.value(QStringLiteral("data")).toObject()));
        QVERIFY(result.value(QStringLiteral("success")).toBool());
        QVERIFY(result.value(QStringLiteral("message"))
                    .toString()
                    .startsWith(QStringLiteral("Restored 2 notes")));
        // QTRY_COMPARE processes events until the value fits or the time runs out. On an empty
        // list value(-1) gives 0 and not an error, so the wait may begin before the first report.
        QTRY_COMPARE(told.value(told.size() - 1), 100);
        for (const QList<int>& phase : {reading, told}) {
            // At least two reports, since a lone 100 at the end would tell the user nothing on the
            // way.
            QVERIFY2(phase.size() >= 2, qPrintable(QString::number(phase.size())));
            // The values may repeat but must not go back, so each phase has to start its own run
            // to 100.
            QVERIFY(std::is_sorted(phase.begin(), phase.end()));
            QCOMPARE(phase.last(), 100);
        }
    }

    // The whole file is checked before the first write: a bad record anywhere changes nothing,
    // so a second try is not fooled into skipping a half-written workspace.
    void aFailureHalfWayWritesNothing_data() {
        // Each bad note is valid JSON, so the file passes the picking step and the fault is found
        // by the check in the import step. The expected reason gives the path with indexes from 0:
        // workspaces[1] is the second workspace, notes[0] its first note.
        QTest::addColumn<QString>("badNote");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no createdAt")
            << QStringLiteral(R"({"id": "n_x"})")
            << QStringLiteral("workspaces[1].notes[0].createdAt: a date-time is required");
        QTest::newRow("wrong type") << QStringLiteral(
                                           R"({"id": "n_x", "title": 5, "createdAt": "2026-03-01T09:00:00"})")
                                    << QStringLiteral("workspaces[1].notes[0].title: a text is expected");
        QTest::newRow("bad time") << QStringLiteral(R"({"id": "n_x", "createdAt": "yesterday"})")
                                  << QStringLiteral(
                                         "workspaces[1].notes[0].createdAt: a date-time is expected");
        QTest::newRow("not an object")
            << QStringLiteral("7") << QStringLiteral("workspaces[1].notes[0]: an object is expected");
        QTest::newRow("empty id") << QStringLiteral("{\"id\": \"\", \"createdAt\": \"2026-03-01T09:00:00\"}")
                                  << QStringLiteral("workspaces[1].notes[0].id: an id is required");
        // The body is a JSON text inside a JSON string. The outer file parses, and the broken
        // inner text shows up when the field's own content is parsed.
        QTest::newRow("unreadable body")
            << QStringLiteral(
                   "{\"id\": \"n_x\", \"deltaJson\": \"[{oops\", \"createdAt\": \"2026-03-01T09:00:00\"}")
            << QStringLiteral(
                   "workspaces[1].notes[0].deltaJson: the content cannot be read (unterminated object)");
        // 32,768 is one more than the 32,767 allowed, so this row pins the limit itself. The
        // colour row below, with 50,000, shows that the same cap holds for another field.
        QTest::newRow("title over its cap")
            << QStringLiteral(R"({"id": "n_x", "title": "%1", "createdAt": "2026-03-01T09:00:00"})")
                   .arg(QString(32768, QLatin1Char('t')))
            << QStringLiteral("workspaces[1].notes[0].title: the text is too long (32,768 characters, more "
                              "than the 32,767 this field holds)");
        QTest::newRow("colour over its cap")
            << QStringLiteral(R"({"id": "n_x", "paperColor": "%1", "createdAt": "2026-03-01T09:00:00"})")
                   .arg(QString(50000, QLatin1Char('f')))
            << QStringLiteral("workspaces[1].notes[0].paperColor: the text is too long (50,000 characters, "
                              "more than the 32,767 this field holds)");
    }
    void aFailureHalfWayWritesNothing() {
        QFETCH(QString, badNote);
        QFETCH(QString, reason);
        Fixture f;
        seed(f.store.db());
        const QStringList before = snapshot(f.store.db());
        // The valid workspace stands before the bad one on purpose: an import that wrote as it
        // went would already have stored ws_ok and n_ok when it reached the fault.
        const QJsonObject result = f.importAll(backupWith(QStringLiteral(R"([
            {"id": "ws_ok", "createdAt": "2026-03-01T09:00:00",
             "notes": [{"id": "n_ok", "createdAt": "2026-03-01T09:00:00"}]},
            {"id": "ws_bad", "createdAt": "2026-03-01T09:00:00", "notes": [%1]}])")
                                                              .arg(badNote)));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), false);
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Import failed: ") + reason);
        // The message alone does not prove that nothing was written. The snapshot would show ws_ok
        // or n_ok if either had been left behind.
        QCOMPARE(snapshot(f.store.db()), before);
    }

    // The refusal of a text over its cap is told in the interface language, numbers as that
    // language writes them; the place in the file is the file's own.
    void aTooLongTextIsToldInTheInterfaceLanguage() {
        Fixture f;
        // The language setting is shared by the whole test program. The guard puts English back
        // even when a comparison below fails and returns early, as the other tests expect English
        // messages.
        const auto english = qScopeGuard([] { run(LocaleSettings::current().setLocale(AppLocale::en)); });
        run(LocaleSettings::current().setLocale(AppLocale::es));
        const QJsonObject result = f.importAll(
            backupWith(QStringLiteral(R"([{"id": "ws_bad", "createdAt": "2026-03-01T09:00:00", "notes": [
                {"id": "n_x", "title": "%1", "createdAt": "2026-03-01T09:00:00"}]}])")
                           .arg(QString(32768, QLatin1Char('t')))));
        // Spanish groups thousands with a dot, so 32,768 becomes 32.768, while the path in front
        // keeps the field names of the file.
        QCOMPARE(
            result.value(QStringLiteral("message")).toString(),
            QStringLiteral("Error en la importación: workspaces[0].notes[0].title: el texto es demasiado "
                           "largo (32.768 caracteres, más de los 32.767 que admite este campo)"));
    }

    // A title of 52 million characters would freeze the notes list that lays it out: the file is
    // refused, naming the field, and nothing is stored. The file is written in pieces and read
    // a record at a time, so the test holds little more than the one title.
    void aHugeTitleIsRefusedNotStored() {
        Fixture f;
        const QStringList before = snapshot(f.store.db());
        const QString path = f.dir.filePath(QStringLiteral("huge.tolvane.json"));
        {
            // The inner block closes the file at its end, so the last buffered bytes are written
            // before the import opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                R"({"version": "1.0.0", "workspaces": [{"id": "ws_h", "createdAt": "2026-03-01T09:00:00",
                "notes": [{"id": "n_h", "createdAt": "2026-03-01T09:00:00", "title": ")");
            // 52 pieces of 1,000,000 bytes make the 52,000,000 characters named in the message, as
            // x takes one byte in UTF-8.
            const QByteArray piece(1'000'000, 'x');
            for (int i = 0; i < 52; ++i)
                file.write(piece);
            file.write(R"("}]}], "customThemes": [], "stopwatchRuns": []})");
        }
        f.dialogs.answers.enqueue(path);
        QJsonObject picked = run(f.service.importFromFile());
        // Picking accepts the file, because the length of a field is checked in the import step
        // and not while the file is read.
        QVERIFY(picked.value(QStringLiteral("success")).toBool());
        // exchange() empties picked as its content is handed on, so the test does not hold a
        // second reference to the data during the import.
        const QJsonObject result =
            run(f.service.importData(std::exchange(picked, {}).value(QStringLiteral("data")).toObject()));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), false);
        QCOMPARE(
            result.value(QStringLiteral("message")).toString(),
            QStringLiteral("Import failed: workspaces[0].notes[0].title: the text is too long (52,000,000 "
                           "characters, more than the 32,767 this field holds)"));
        QCOMPARE(snapshot(f.store.db()), before);
    }

    // A disk that fills up half way: the answer says so in the words the editors use, not in the
    // store's (nor in those of the rollback after it), and nothing of the file stays.
    void anImportOnAFullDiskSaysSo() {
        Fixture f;
        seed(f.store.db());
        const QStringList before = snapshot(f.store.db());
        // A hundred notes of 20,000 characters come to about 2 MB, far more than the free space
        // inside the store's present pages can take. A comma goes before each note except the
        // first.
        QString notes;
        const QString body(20000, QLatin1Char('b'));
        for (int i = 0; i < 100; ++i)
            notes +=
                QStringLiteral(R"(%1{"id": "n_full%2", "content": "%3", "createdAt": "2026-03-01T09:00:00"})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i)
                    .arg(body);
        // The file is picked before the limit is set, so the full disk is met by the import's
        // writes and not while reading.
        QJsonObject picked = f.importBytes(backupWith(
            QStringLiteral(R"([{"id": "ws_full", "createdAt": "2026-03-01T09:00:00", "notes": [%1]}])")
                .arg(notes)));
        QVERIFY(picked.value(QStringLiteral("success")).toBool());
        // No room beyond the pages the store has now.
        const qint64 pages =
            run(f.store->customSelect(QStringLiteral("PRAGMA page_count"))).first().at(0).toInteger();
        // SQLite reports a full disk when a database would grow past max_page_count. Setting it to
        // the present page count gives that error without filling a disk.
        run(f.store->customSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
        const QJsonObject result = run(f.service.importData(picked.value(QStringLiteral("data")).toObject()));
        // The limit is lifted before the checks, so a failing comparison cannot leave the store
        // unable to grow.
        run(f.store->customSelect(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), false);
        QCOMPARE(result.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Import failed: The disk is full."));
        // The transaction has to be undone as a whole, including the notes that still fitted into
        // free pages before the limit was reached.
        QCOMPARE(snapshot(f.store.db()), before);
    }

    void readTimeForms_data() {
        QTest::addColumn<QString>("text");
        // Whole seconds since 1970 in UTC. The value -1 works as the mark for a refused text
        // because the valid rows lie far above zero.
        QTest::addColumn<qint64>("utcSeconds"); // -1: refused
        // Read in New York, five hours behind UTC on that day.
        const qint64 localNine = 1772373600;
        // Without a suffix the text is local time: 09:00 in New York is 14:00 UTC.
        QTest::newRow("local") << QStringLiteral("2026-03-01T09:00:00") << localNine;
        // The fraction is cut off and not rounded: .999999 stays within second 0 and does not
        // become 09:00:01.
        QTest::newRow("local with fraction") << QStringLiteral("2026-03-01T09:00:00.999999") << localNine;
        QTest::newRow("utc") << QStringLiteral("2026-03-01T09:00:00Z") << qint64(1772355600);
        // 10:30 less the offset of 1:30 is 09:00 UTC, the same moment as the row above, whatever
        // the local zone is.
        QTest::newRow("offset") << QStringLiteral("2026-03-01T10:30:00+01:30") << qint64(1772355600);
        // Midnight in New York, which is 05:00 UTC, nine hours before the local row.
        QTest::newRow("date alone") << QStringLiteral("2026-03-01") << qint64(1772341200);
        // A day outside the calendar is refused and not carried over to 2 March.
        QTest::newRow("no such day") << QStringLiteral("2026-02-30T09:00:00") << qint64(-1);
        QTest::newRow("words") << QStringLiteral("tomorrow") << qint64(-1);
    }
    void readTimeForms() {
        QFETCH(QString, text);
        QFETCH(qint64, utcSeconds);
        // Set before the read, since the forms without a suffix depend on the zone. It differs
        // from the fixture's zone and lies on the other side of UTC, so a sign error in the offset
        // would show.
        ScopedTimeZone tz("America/New_York");
        const auto read = BackupFormat::readTime(text);
        // A refused text gives an empty result, which must be tested before it is dereferenced.
        if (utcSeconds < 0)
            QVERIFY(!read);
        else
            QCOMPARE(*read, utcSeconds);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it, or the program does not link.
TOLVANE_TEST_MAIN(ExportImportServiceTest)
#include "tst_export_import_service.moc"
