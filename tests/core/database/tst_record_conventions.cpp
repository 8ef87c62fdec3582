/*
 * Pins down how records pass between C++ values and SQLite rows. A companion carries only the
 * columns that were set, validate judges it before an insert, defaults fill what was left absent,
 * and a table's map turns the resulting row into a data record. The tests write through companions
 * and use raw SQL where they need to see the stored form or plant a value that a companion would
 * not write. Date-times are whole seconds in the database but milliseconds in memory and in JSON,
 * which several expected values depend on.
 */
#include "core/database/app_database.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/time_zone.h"

#include <QJsonDocument>
#include <cmath>

using TestSupport::run;

namespace {
// Sets just the columns a note cannot be inserted without. The others stay absent, so tests can
// see their defaults or set a single one to something invalid.
NotesCompanion note(const QString& id) {
    NotesCompanion c;
    c.id = id;
    c.workspaceId = QStringLiteral("ws1");
    c.title = QStringLiteral("T");
    c.content = QStringLiteral("C");
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = DbDateTime::fromSecsSinceEpoch(1000);
    return c;
}

// Turns a refused write into its message. A write that goes through gives "(no error)", so the
// caller's check fails instead of passing unnoticed, and exceptions of other types pass on to the
// test.
QString invalidMessage(const std::function<void()>& write) {
    try {
        write();
    } catch (const InvalidDataError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}
} // namespace

class RecordConventionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The negative row tells truncation from rounding down: -1500 ms must become -1, where
    // rounding down would give -2.
    void dateTimesKeepWholeSecondsTruncatedTowardZero_data() {
        QTest::addColumn<qint64>("writtenMs");
        QTest::addColumn<qint64>("storedSeconds");
        QTest::newRow("fraction dropped") << qint64(1'700'000'000'750) << qint64(1'700'000'000);
        QTest::newRow("before the epoch") << qint64(-1500) << qint64(-1);
        QTest::newRow("whole second") << qint64(5000) << qint64(5);
    }
    void dateTimesKeepWholeSecondsTruncatedTowardZero() {
        QFETCH(qint64, writtenMs);
        QFETCH(qint64, storedSeconds);
        // A zone other than UTC is needed here, or a value read back in UTC could not be told from
        // one read back in local time.
        ScopedTimeZone zone("Europe/Berlin");
        TestStore store;
        NotesCompanion c = note(QStringLiteral("n1"));
        // Written in UTC, read back in local time as the same instant.
        c.createdAt = DbDateTime(QDateTime::fromMSecsSinceEpoch(writtenMs, Qt::UTC));
        run(store->insertRow(c));
        // Reads the column without mapping it to a Note, so the check sees the integer that is
        // really stored.
        const QList<SqlRow> raw = run(store->customSelect(QStringLiteral("SELECT created_at FROM notes")));
        QCOMPARE(raw.at(0).at(0).toInteger(), storedSeconds);
        const Note read = *run(store->getById<Note>(QStringLiteral("n1")));
        QCOMPARE(read.createdAt.toMSecsSinceEpoch(), storedSeconds * 1000);
        QCOMPARE(read.createdAt.toLocal().timeSpec(), Qt::LocalTime);
        Note written = read;
        written.createdAt = DbDateTime::fromMSecsSinceEpoch(writtenMs);
        // Equality goes by the full milliseconds. With 1,700,000,000,750 written, the record in
        // memory differs from the one read back, which ends in 000; with 5000 the two are equal.
        // Code that compares a record with its stored copy has to expect this.
        QCOMPARE(written == read, writtenMs == storedSeconds * 1000);
    }

    // Reading goes by the type the column is declared to have, not by the type of the value found
    // there: a 2 in a boolean column reads as true, and a number in a text column reads as its
    // text.
    void storedValuesReadByColumnKind() {
        TestStore store;
        run(store->insertRow(note(QStringLiteral("n1"))));
        // Lets the following UPDATE store a 2 in a boolean column even where a CHECK constraint
        // would refuse it.
        run(store->customStatement(QStringLiteral("PRAGMA ignore_check_constraints = 1")));
        run(store->customStatement(QStringLiteral(
            "UPDATE notes SET is_public = 2, community_visible = 0, title = 5, user_id = 2.5")));
        const Note n = *run(store->getById<Note>(QStringLiteral("n1")));
        QVERIFY(n.isPublic);
        QVERIFY(!n.communityVisible);
        QCOMPARE(n.title, QStringLiteral("5"));
        QCOMPARE(n.userId, std::optional<QString>(QStringLiteral("2.5")));

        // A text that is no integer in a date-time column, or a NULL in a required column, fails
        // the read.
        run(store->customStatement(QStringLiteral("UPDATE notes SET created_at = 'abc'")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(store->getById<Note>(QStringLiteral("n1"))));
        // Makes the date readable again, so the next failure can come only from the columns the
        // select leaves out, such as content.
        run(store->customStatement(QStringLiteral("UPDATE notes SET created_at = 7")));
        QList<SqlRow> rows = run(store->customSelect(
            QStringLiteral("SELECT id, workspace_id, title, delta_json, created_at FROM notes")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, NotesTable::map(rows.at(0)));
    }

    // Validation does not stop at the first problem: it gathers each failing column in column
    // order and reports them in one message. The texts are compared word for word, so a changed
    // wording or line break fails here.
    void validationNamesEveryFailingColumnInOrder() {
        TestStore store;
        GoalsCompanion goal;
        goal.id = QStringLiteral("g1");
        goal.description = QStringLiteral("Run");
        goal.createdAt = DbDateTime::fromSecsSinceEpoch(1);
        const QString twoMissing = invalidMessage([&] {
            NotesCompanion c;
            c.id = QStringLiteral("n1");
            c.title = QStringLiteral("T");
            c.content = QStringLiteral("C");
            c.deltaJson = QStringLiteral("[]");
            run(store->insertRow(c));
        });
        // The message prints the whole companion first, with set columns as Value(...) and
        // untouched ones as Value.absent().
        QVERIFY(twoMissing.startsWith(
            QStringLiteral("Sorry, NotesCompanion(id: Value(n1), userId: Value.absent(), ")));
        QVERIFY(
            twoMissing.endsWith(QStringLiteral("rowid: Value.absent()) cannot be used for that because: \n"
                                               "• workspaceId: This value was required, but isn't present\n"
                                               "• createdAt: This value was required, but isn't present\n")));

        NotesCompanion explicitNull = note(QStringLiteral("n2"));
        // An explicit null is not the same as an absent value. needsPush has a default, but it
        // applies only when the column is left absent; a null is refused.
        explicitNull.needsPush = sqlNull;
        QVERIFY(invalidMessage([&] { run(store->insertRow(explicitNull)); })
                    .endsWith(
                        QStringLiteral("• needsPush: This column is not nullable and doesn't have a default "
                                       "value. Null fields thus can't be inserted.\n")));
        // Neither of the two refused inserts left a row behind.
        QVERIFY(run(store->select(Query<Note>())).isEmpty());

        // Absent instead of null: the default applies.
        run(store->insertRow(note(QStringLiteral("n3"))));
        const Note stored = *run(store->getById<Note>(QStringLiteral("n3")));
        QCOMPARE(stored.paperColor, QStringLiteral("#FFFFFF"));
        QVERIFY(!stored.isPublic && stored.communityVisible && stored.needsPush);
        QVERIFY(!stored.userId && !stored.serverId && !stored.publicToken && !stored.updatedAt);

        // A partial update does not ask for required columns.
        NotesCompanion partial;
        partial.id = QStringLiteral("n3");
        // The second argument says whether the companion is meant for an insert. With only the id
        // set, an update is fine, while an insert lacks five columns: workspaceId, title, content,
        // deltaJson and createdAt.
        QVERIFY(NotesTable::validate(partial, false).isEmpty());
        QCOMPARE(NotesTable::validate(partial, true).size(), 5);

        TimingsCompanion timing;
        timing.id = QStringLiteral("t1");
        timing.workspaceId = QStringLiteral("ws1");
        timing.title = QStringLiteral("Plan");
        timing.createdAt = DbDateTime::fromSecsSinceEpoch(1);
        // Everything required except the date is set, so exactly one failure is expected.
        const QList<ValidationFailure> failures = TimingsTable::validate(timing, true);
        QCOMPARE(failures,
                 (QList<ValidationFailure>{{QStringLiteral("date"),
                                            QStringLiteral("This value was required, but isn't present")}}));
    }

    void defaultsFillAbsentColumns() {
        FakeClock clock(QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0)));
        TestStore store;
        // Taken from the real clock, because the FakeClock does not reach SQLite's own time. The
        // upper limit five seconds later leaves room for a slow run.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        AlarmsCompanion alarm;
        alarm.id = QStringLiteral("alm_1");
        alarm.workspaceId = QStringLiteral("ws1");
        alarm.title = QStringLiteral("Wake");
        alarm.time = QStringLiteral("07:05");
        run(store->insertRow(alarm));
        const Alarm a = *run(store->getById<Alarm>(QStringLiteral("alm_1")));
        QVERIFY(a.isEnabled && a.vibrate && a.snooze && a.needsPush);
        QVERIFY(!a.userId && !a.serverId && !a.daysOfWeek && !a.updatedAt && !a.ringtone);
        // SQLite's own clock fills created_at.
        QVERIFY(a.createdAt.toStoredSeconds() >= before && a.createdAt.toStoredSeconds() <= before + 5);

        // Sets only the id and the update time; the counter and both flags must come from
        // defaults, and the optional columns must stay null.
        TimerStateTableCompanion state;
        state.id = QStringLiteral("current_ws1");
        state.updatedAt = DbDateTime(clock.now());
        run(store->insertRow(state));
        const TimerStateTableData s =
            *run(store->getById<TimerStateTableData>(QStringLiteral("current_ws1")));
        QCOMPARE(s.accumulatedSeconds, 0);
        QVERIFY(!s.isRunning && !s.isPaused && !s.startTime && !s.currentRunId);
    }

    // Covers the comparison rules that callers rely on to notice changes: absent differs from set,
    // empty differs from null, and NaN differs from itself.
    void recordsCompareHashAndPrintField_by_field() {
        SummariesCompanion a;
        SummariesCompanion b;
        // toColumns returns only what was set, so an untouched companion gives no columns at all.
        QCOMPARE(a.toColumns().size(), 0);
        QVERIFY(a == b);
        a.id = QStringLiteral("s1");
        a.importance = QStringLiteral("Standard");
        QCOMPARE(a.toColumns().keys(), (QStringList{QStringLiteral("id"), QStringLiteral("importance")}));
        QVERIFY(!(a == b));

        // The description here is present but empty, while in the next record it is missing.
        // Equality and the printed form must both keep the two apart.
        Summary empty{.id = QStringLiteral("s1"),
                      .workspaceId = QStringLiteral("w"),
                      .title = QStringLiteral("t"),
                      .importance = QStringLiteral("Standard"),
                      .description = QString()};
        Summary none = empty;
        none.description.reset();
        QVERIFY(!(empty == none));
        QVERIFY(empty.toString() != none.toString());
        QVERIFY(none.toString().contains(QStringLiteral("description: null")));
        Summary copy = empty;
        QVERIFY(copy == empty);
        QCOMPARE(qHash(copy), qHash(empty));

        // Coordinates are compared as floating-point numbers, and NaN is unequal to everything, so
        // a record holding one is not even equal to itself.
        BoardItem item{.id = QStringLiteral("b"), .x = std::nan(""), .y = 1.0};
        QVERIFY(!(item == item));
        const QJsonObject json = item.toJson();
        // A missing key would read as undefined, not null, so this also proves that unset fields
        // are still written to the JSON.
        QVERIFY(json.value(QStringLiteral("width")).isNull());
        QVERIFY(json.contains(QStringLiteral("targetId")));

        const Alarm alarm{.id = QStringLiteral("a"), .createdAt = DbDateTime::fromMSecsSinceEpoch(5000)};
        QVERIFY(alarm.toString().startsWith(QStringLiteral("Alarm(id: a, userId: null")));
        QVERIFY(alarm.toString().endsWith(QStringLiteral("ringtone: null)")));
        // JSON carries milliseconds, so this stays 5000, while the database column would hold 5.
        QCOMPARE(alarm.toJson().value(QStringLiteral("createdAt")).toInteger(), 5000);
        QVERIFY(AlarmsTableDefs::info.createSql().endsWith(
            QStringLiteral("\"updated_at\" INTEGER NULL, \"ringtone\" TEXT NULL, PRIMARY KEY (\"id\"));")));
    }

    // Table descriptors are equal when their names are. An alias changes the name the table goes
    // by in a query, so the aliased descriptor no longer equals the plain one.
    void descriptorsGoByTheirName() {
        AppDatabase db(openConnection());
        QVERIFY(db.notes() == db.notes());
        QVERIFY(!(db.notes() == db.notes().aliased(QStringLiteral("n"))));
        QCOMPARE(db.notes().aliased(QStringLiteral("n")).actualName(), QStringLiteral("n"));
        QCOMPARE(db.customThemes().sqlName(), QStringLiteral("custom_themes"));
        // The keyword column is quoted wherever it is written.
        QVERIFY(CustomThemesTableDefs::info.createSql().contains(
            QStringLiteral("\"order\" INTEGER NOT NULL DEFAULT 0")));
        // Imitates a row from a joined query, where each column name carries the alias of its
        // table. Names and values are matched by position, so both lists must keep the same order
        // and length.
        SqlRow row(std::make_shared<const QStringList>(
                       QStringList{QStringLiteral("w.id"), QStringLiteral("w.name"), QStringLiteral("w.icon"),
                                   QStringLiteral("w.color"), QStringLiteral("w.is_pinned"),
                                   QStringLiteral("w.needs_push"), QStringLiteral("w.created_at")}),
                   {SqlValue("ws"), SqlValue("N"), SqlValue("i"), SqlValue("#fff"), SqlValue(1), SqlValue(0),
                    SqlValue(10)});
        // The second argument is the alias to look under: with "w", the id is read from "w.id".
        // The integers 1 and 0 become the flags, and created_at is taken as seconds.
        const Workspace w = WorkspacesTable::map(row, QStringLiteral("w"));
        QVERIFY(w.isPinned && !w.needsPush);
        QCOMPARE(w.createdAt.toStoredSeconds(), 10);
    }
};

TOLVANE_TEST_MAIN(RecordConventionsTest)
#include "tst_record_conventions.moc"
