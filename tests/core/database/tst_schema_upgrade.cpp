/*
 * Builds database files as older schema versions left them, lets AppDatabase upgrade them to
 * version 17 and checks the schema, rows and repaired values. writeFixture derives each file from
 * the current table descriptions, leaving out what stepOfTable and stepOfColumn place after the
 * requested version. The upgrade runs on a store's first query, so a test writes its fixture and
 * any raw edits before that. shapeOf compares column definitions with those of a new store, while
 * dumpOf compares whole files after an interrupted and an uninterrupted run. A static step check
 * on AppDatabase lets a test act at, or fail, a chosen step.
 */
#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QDir>

using TestSupport::run;

namespace {
// The step that added a column to a table older than the column (absent: born with the table).
int stepOfColumn(const QString& table, const QString& column) {
    // Keys are "table.column". A column belongs in a fixture when its step is not above the
    // fixture's version: notes.paper_color has step 11, so a version 10 file lacks it and a
    // version 11 file has it.
    static const QHash<QString, int> steps{
        {QStringLiteral("notes.workspace_id"), 4},
        {QStringLiteral("goal_books.workspace_id"), 4},
        {QStringLiteral("timelines.workspace_id"), 4},
        {QStringLiteral("timings.workspace_id"), 4},
        {QStringLiteral("summaries.workspace_id"), 4},
        {QStringLiteral("workspaces.description"), 5},
        {QStringLiteral("timings.date"), 6},
        {QStringLiteral("timer_history.workspace_id"), 8},
        {QStringLiteral("notes.is_public"), 9},
        {QStringLiteral("notes.public_token"), 9},
        {QStringLiteral("alarms.ringtone"), 10},
        {QStringLiteral("notes.paper_color"), 11},
        {QStringLiteral("workspaces.needs_push"), 13},
        {QStringLiteral("notes.user_id"), 14},
        {QStringLiteral("goals.user_id"), 14},
        {QStringLiteral("timelines.user_id"), 14},
        {QStringLiteral("timings.user_id"), 14},
        {QStringLiteral("summaries.user_id"), 14},
        {QStringLiteral("events.user_id"), 14},
        {QStringLiteral("alarms.user_id"), 14},
        {QStringLiteral("pages.user_id"), 14},
        {QStringLiteral("timer_history.user_id"), 15},
        {QStringLiteral("home_records.user_id"), 15},
        {QStringLiteral("goal_books.user_id"), 16},
        {QStringLiteral("notes.community_visible"), 17},
        {QStringLiteral("pages.is_public"), 17},
        {QStringLiteral("pages.public_token"), 17},
        {QStringLiteral("pages.community_visible"), 17},
    };
    // These tables gained needs_push together in step 8. The workspaces flag came in step 13 and
    // is found through the map above; for other tables the lookup gives 0, meaning the flag is as
    // old as the table.
    static const QStringList flaggedAt8{
        QStringLiteral("notes"),         QStringLiteral("goal_books"),   QStringLiteral("goals"),
        QStringLiteral("timelines"),     QStringLiteral("timings"),      QStringLiteral("summaries"),
        QStringLiteral("timer_history"), QStringLiteral("timer_pauses"), QStringLiteral("timer_timelines"),
        QStringLiteral("home_records"),  QStringLiteral("custom_themes")};
    if (column == QLatin1String("needs_push") && flaggedAt8.contains(table))
        return 8;
    return steps.value(table + QLatin1Char('.') + column, 0);
}

// The step that created a table (0: born with the schema).
int stepOfTable(TableId t) {
    // Events and alarms count from step 4, although up to version 8 their columns were different
    // ones; writeFixture handles that layout itself.
    switch (t) {
    case TableId::CustomThemes:
        return 3;
    case TableId::Workspaces:
    case TableId::Events:
    case TableId::Alarms:
    case TableId::Boards:
    case TableId::BoardItems:
    case TableId::BoardConnections:
        return 4;
    case TableId::WorkspaceMembers:
    case TableId::ChatMessages:
    case TableId::Pages:
    case TableId::DeviceSessions:
    case TableId::Invitations:
        return 9;
    case TableId::ActivityLogs:
        return 12;
    default:
        return 0;
    }
}

// The number serves times, flags and reals alike. As a time it is valid seconds since the epoch,
// and as a flag it is non-zero and therefore true, so a false flag after an upgrade cannot come
// from the fixture.
QString literalFor(const ColumnDef& c) {
    return c.kind == ColumnKind::Text ? QStringLiteral("'x'") : QStringLiteral("1700000000");
}

// A file as a build of the given schema version left it, two rows in every table.
void writeFixture(const QString& path, int version) {
    SqliteConnection db(path);
    for (const TableInfo* t : AppDatabase::allSchemaEntities()) {
        if (stepOfTable(t->id) > version)
            continue;
        const QString name = t->name();
        QStringList defs;
        QStringList columns;
        QStringList values;
        // Reached for versions 4 to 8 only, as tables newer than the fixture were skipped above.
        // This layout shares just id, workspace_id and created_at with the current one, and its
        // rows are old1 and old2 where the other tables have r1 and r2.
        const bool earlierLayout = (t->id == TableId::Events || t->id == TableId::Alarms) && version < 9;
        if (earlierLayout) {
            db.runOnce(QStringLiteral("CREATE TABLE %1 (id TEXT PRIMARY KEY, workspace_id TEXT, name TEXT, "
                                      "when_at INTEGER, created_at INTEGER)")
                           .arg(name));
            for (int row = 1; row <= 2; ++row)
                db.runOnce(QStringLiteral("INSERT INTO %1 VALUES ('old%2', 'ws_old', 'n', 5, 1600000000)")
                               .arg(name)
                               .arg(row));
            continue;
        }
        for (const ColumnDef& c : t->columns()) {
            const QString column = QLatin1String(c.sql);
            if (stepOfColumn(name, column) > version)
                continue;
            QString def = QLatin1Char('"') + column + QStringLiteral("\" ") +
                          (c.kind == ColumnKind::Text   ? QStringLiteral("TEXT")
                           : c.kind == ColumnKind::Real ? QStringLiteral("REAL")
                                                        : QStringLiteral("INTEGER"));
            // Nullability and default are the current ones, which is why the schema test can ask
            // for an exact match on columns that no later step added.
            if (!c.nullable)
                def += QStringLiteral(" NOT NULL");
            if (c.hasDefault())
                def += QStringLiteral(" DEFAULT ") + QLatin1String(c.def.sql);
            defs << def;
            // Required columns get a value even when they have a default. Nullable ones stay null
            // apart from workspace_id, which is filled so that rows belong to a workspace; id is
            // left to the insert statement below.
            if (column != QLatin1String("id") && (!c.nullable || column == QLatin1String("workspace_id"))) {
                columns << QLatin1Char('"') + column + QLatin1Char('"');
                values << literalFor(c);
            }
        }
        if (version < 4 &&
            QStringList{QStringLiteral("notes"), QStringLiteral("goal_books"), QStringLiteral("timelines"),
                        QStringLiteral("timings"), QStringLiteral("summaries")}
                .contains(name)) {
            // Before version 4 these five tables had a nullable integer date column. It stays null
            // in the fixture, and the upgrade has to remove it or, for timings, put a text date in
            // its place, since the schema test compares the column names.
            defs << QStringLiteral("\"date\" INTEGER");
            // Rows of these tables had no workspace yet.
            const qsizetype ws = columns.indexOf(QStringLiteral("\"workspace_id\""));
            if (ws >= 0) {
                columns.removeAt(ws);
                values.removeAt(ws);
            }
        }
        // mid(1) drops the first definition because id is written out here with its primary key,
        // so id must be the first column of every table description. Passing both texts to one arg
        // call keeps a percent sign in a default from being taken for a placeholder.
        db.runOnce(QStringLiteral("CREATE TABLE \"%1\" (\"id\" TEXT NOT NULL PRIMARY KEY, %2)")
                       .arg(name, defs.mid(1).join(QStringLiteral(", "))));
        for (int row = 1; row <= 2; ++row)
            db.runOnce(QStringLiteral("INSERT INTO \"%1\" (\"id\"%2) VALUES ('r%3'%4)")
                           .arg(name, columns.isEmpty()
                                          ? QString()
                                          : QStringLiteral(", ") + columns.join(QStringLiteral(", ")))
                           .arg(row)
                           .arg(values.isEmpty() ? QString()
                                                 : QStringLiteral(", ") + values.join(QStringLiteral(", "))));
    }
    // The upgrade starts from this number: a file marked 5 runs steps 6 to 17.
    db.runOnce(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

struct ColumnShape {
    QString type;
    bool notNull;
    QString defaultValue;
    bool operator==(const ColumnShape&) const = default;
};

// The maps sort by name, so column order plays no part: a column added by a step may sit last in
// an upgraded table and elsewhere in a new one. A table missing from the file gets no entry, and
// reading it with value() gives an empty map.
QMap<QString, QMap<QString, ColumnShape>> shapeOf(AppDatabase& db) {
    QMap<QString, QMap<QString, ColumnShape>> shape;
    for (const TableInfo* t : AppDatabase::allSchemaEntities()) {
        for (const SqlRow& r : run(db.customSelect(QStringLiteral("PRAGMA table_info('%1')").arg(t->name()))))
            shape[t->name()][r.value(QStringLiteral("name")).toText()] = {
                r.value(QStringLiteral("type")).toText(), r.value(QStringLiteral("notnull")).toInteger() != 0,
                r.value(QStringLiteral("dflt_value")).toText()};
    }
    return shape;
}

qint64 count(AppDatabase& db, const QString& sql, const QList<SqlValue>& args = {}) {
    return run(db.customSelect(sql, args)).at(0).at(0).toInteger();
}

// Schema and every row of the file, with the default workspace's id (made from the clock) and the
// times taken from the clock written as the day they fall on.
QStringList dumpOf(const QString& path) {
    // A raw connection reads the file as it is, without starting an upgrade. The store on that
    // file is closed before each call.
    SqliteConnection raw(path);
    QStringList out;
    for (const SqlRow& r : raw.queryOnce(
             QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString table = r.value(QStringLiteral("name")).toText();
        out << r.value(QStringLiteral("sql")).toText();
        for (const SqlRow& row :
             raw.queryOnce(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table))) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i) {
                QString v = row.at(i).debugText();
                // Two runs may give the default workspace different ids. Masking the value in
                // every column covers both the workspace's own row and the workspace_id of rows
                // that point to it.
                if (v.startsWith(QStringLiteral("'ws_default_")))
                    v = QStringLiteral("'ws_default_*'");
                values << v;
            }
            out << table + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
    }
    out << QStringLiteral("version ") +
               raw.queryOnce(QStringLiteral("PRAGMA user_version")).at(0).at(0).toText();
    return out;
}

// The step check is static and so outlives a test. A failed assertion leaves the test early, and
// without this destructor later upgrades would still call a lambda that throws or that refers to a
// clock already destroyed.
struct StepCheckReset {
    ~StepCheckReset() { AppDatabase::setUpgradeStepCheck({}); }
};

const QStringList fiveWithWorkspace{QStringLiteral("notes"), QStringLiteral("goal_books"),
                                    QStringLiteral("timelines"), QStringLiteral("timings"),
                                    QStringLiteral("summaries")};
} // namespace

class SchemaUpgradeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the test functions. The query opens the new store, which
    // creates the current schema, and the shape taken from it is what upgraded files are measured
    // against.
    void initTestCase() {
        TestStore fresh;
        run(fresh->getWorkspaces());
        _fresh = shapeOf(fresh.db());
    }

    // The last version here is one below the current one. A new schema step means raising this
    // bound, the end of the failing-step range further down and the checks for 17, and entering
    // its tables and columns in the two step functions.
    void everyOlderFileEndsWithTheCurrentSchema_data() {
        QTest::addColumn<int>("version");
        for (int v = 1; v <= 16; ++v)
            QTest::addRow("version %d", v) << v;
    }
    void everyOlderFileEndsWithTheCurrentSchema() {
        QFETCH(int, version);
        // The time is local and close to midnight, so a day taken in UTC would differ in zones
        // west of it: at UTC-5 it is already 04:30 on 8 March, while the test expects 2026-03-07.
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(23, 30)));
        TestStore store;
        writeFixture(store.filePath(), version);
        // This query is the first on the store, so the whole upgrade runs before the version is
        // read.
        QCOMPARE(count(store.db(), QStringLiteral("PRAGMA user_version")), 17);

        const auto shape = shapeOf(store.db());
        for (auto table = _fresh.cbegin(); table != _fresh.cend(); ++table) {
            QMap<QString, ColumnShape> columns = shape.value(table.key());
            // An upgraded notes table may keep these two columns, which a new one does not have.
            // They are taken out so that the column names can be compared exactly.
            if (table.key() == QLatin1String("notes")) {
                columns.remove(QStringLiteral("cover_image"));
                columns.remove(QStringLiteral("emoji"));
            }
            QCOMPARE(columns.keys(), table.value().keys());
            for (auto c = table.value().cbegin(); c != table.value().cend(); ++c) {
                // A column that a step added carries that step's definition; only its type is fixed.
                if (stepOfColumn(table.key(), c.key()) > version)
                    QCOMPARE(columns.value(c.key()).type, c.value().type);
                else
                    QCOMPARE(columns.value(c.key()), c.value());
            }
        }

        // Every row stays, and the store reads each of them.
        for (const TableInfo* t : AppDatabase::allSchemaEntities()) {
            // A table that a later step creates had no fixture rows to keep.
            if (stepOfTable(t->id) > version)
                continue;
            const qint64 expected = t->id == TableId::Workspaces && version < 4 ? 1 : 2;
            QCOMPARE(count(store.db(), QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t->name())),
                     expected);
        }
        QCOMPARE(run(store->select(Query<Note>())).size(), 2);
        QCOMPARE(run(store->select(Query<Timing>())).size(), 2);

        // These files had no workspaces. The upgrade creates a default one and assigns both rows
        // of each of the five tables to it.
        if (version < 4) {
            const QString defaultId = run(store->getWorkspaces()).first().id;
            QVERIFY(defaultId.startsWith(QStringLiteral("ws_default_")));
            for (const QString& table : fiveWithWorkspace)
                QCOMPARE(count(store.db(),
                               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE workspace_id = ?").arg(table),
                               {SqlValue(defaultId)}),
                         2);
        }
        // Timings without a text date get the day on which the upgrade runs, here the fake
        // clock's.
        if (version < 6) {
            for (const Timing& t : run(store->select(Query<Timing>())))
                QCOMPARE(t.date, QStringLiteral("2026-03-07"));
        }
        // Rows older than the flag count as not yet pushed, so step 8 must set it on them. Themes
        // are skipped below version 3 because step 3 creates their table empty.
        if (version < 8) {
            for (const QString& table : {QStringLiteral("notes"), QStringLiteral("goals"),
                                         QStringLiteral("timer_pauses"), QStringLiteral("custom_themes")}) {
                if (table == QLatin1String("custom_themes") && version < 3)
                    continue;
                QCOMPARE(count(store.db(),
                               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE needs_push = 1").arg(table)),
                         2);
            }
        }
    }

    void textDatesAreRepaired() {
        TestStore store;
        writeFixture(store.filePath(), 6);
        {
            // SQLite keeps text that is not a number as text even in an INTEGER column, so these
            // updates leave real text dates for the upgrade to find.
            SqliteConnection raw(store.filePath());
            raw.runOnce(
                QStringLiteral("UPDATE workspaces SET created_at = '2024-05-01T10:00:00Z' WHERE id = 'r1'"));
            raw.runOnce(QStringLiteral("UPDATE workspaces SET updated_at = 'abc' WHERE id = 'r2'"));
            raw.runOnce(QStringLiteral("UPDATE timings SET created_at = '2024-05-01 12:30' WHERE id = 'r1'"));
        }
        const QList<SqlRow> rows = run(store->customSelect(QStringLiteral(
            "SELECT id, created_at, updated_at, typeof(updated_at) AS t FROM workspaces ORDER BY id")));
        // 2024-05-01T10:00:00Z is 1714557600 seconds after the epoch. Row r2 already held a number
        // and keeps it, and "abc", which is no date, stays as it was instead of being cleared. A
        // date without a zone, as in timings, is read as local time.
        QCOMPARE(rows.at(0).value(QStringLiteral("created_at")).toInteger(), 1714557600);
        QCOMPARE(rows.at(1).value(QStringLiteral("created_at")).toInteger(), 1700000000);
        QCOMPARE(rows.at(1).value(QStringLiteral("updated_at")).toText(), QStringLiteral("abc"));
        const qint64 local = QDateTime(QDate(2024, 5, 1), QTime(12, 30)).toSecsSinceEpoch();
        QCOMPARE(count(store.db(), QStringLiteral("SELECT created_at FROM timings WHERE id = 'r1'")), local);
    }

    void laterStepsAddWhatIsMissing() {
        TestStore store;
        writeFixture(store.filePath(), 10);
        NotesCompanion c;
        c.id = QStringLiteral("n");
        c.workspaceId = QStringLiteral("w");
        c.title = QStringLiteral("t");
        c.content = QStringLiteral("c");
        c.deltaJson = QStringLiteral("[]");
        c.createdAt = DbDateTime::fromSecsSinceEpoch(1);
        run(store->insertRow(c));
        // The new row leaves paperColor absent and r1 was written before the column existed. Both
        // read the same colour, so the step's default reaches old rows as well as new ones.
        QCOMPARE(run(store->getById<Note>(QStringLiteral("n")))->paperColor, QStringLiteral("#FFFFFF"));
        QCOMPARE(run(store->getById<Note>(QStringLiteral("r1")))->paperColor, QStringLiteral("#FFFFFF"));

        TestStore at16;
        writeFixture(at16.filePath(), 16);
        const Page page = run(at16->select(Query<Page>())).first();
        // Step 17 adds these columns: existing pages become visible to the community but not
        // public, and have no token.
        QVERIFY(!page.isPublic && page.communityVisible && !page.publicToken);
        QVERIFY(run(at16->getById<Note>(QStringLiteral("r1")))->communityVisible);
    }

    void eventsAndAlarmsOfAnEarlierLayoutKeepTheirRows() {
        FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        TestStore store;
        writeFixture(store.filePath(), 5);
        // The old name "n" and when_at 5 are not carried over. The title becomes empty, and both
        // date and createdAt take the old created_at, 1600000000.
        const QList<Event> events = run(store->select(Query<Event>().orderBy(EventsTable::id)));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.first().id, QStringLiteral("old1"));
        QCOMPARE(events.first().workspaceId, QStringLiteral("ws_old"));
        QCOMPARE(events.first().title, QString());
        QCOMPARE(events.first().recurrence, QStringLiteral("none"));
        QCOMPARE(events.first().date.toStoredSeconds(), 1600000000);
        QCOMPARE(events.first().createdAt.toStoredSeconds(), 1600000000);
        QVERIFY(events.first().needsPush && !events.first().isCompleted);
        const QList<Alarm> alarms = run(store->select(Query<Alarm>()));
        QCOMPARE(alarms.size(), 2);
        QCOMPARE(alarms.first().time, QStringLiteral("00:00"));
        QVERIFY(alarms.first().isEnabled);
        // No table or other object with "earlier" in its name may remain once the rows have been
        // moved.
        QVERIFY(run(store->customSelect(
                        QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%earlier%'")))
                    .isEmpty());
    }

    void interruptedUpgradeEndsLikeOneRun() {
        TestStore once;
        writeFixture(once.filePath(), 2);
        const auto expected = shapeOf(once.db());

        TestStore store;
        writeFixture(store.filePath(), 2);
        {
            // A view in the way of a table that an early step creates fails the upgrade at the
            // first step that changes that table (step 8).
            SqliteConnection raw(store.filePath());
            raw.runOnce(QStringLiteral("CREATE VIEW custom_themes AS SELECT 1 AS id"));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(store->getWorkspaces()));
        store.close();
        {
            SqliteConnection raw(store.filePath());
            // The steps before it stay done.
            QCOMPARE(raw.queryOnce(QStringLiteral("PRAGMA user_version")).at(0).at(0).toInteger(), 7);
            raw.runOnce(QStringLiteral("DROP VIEW custom_themes"));
        }
        // With the view dropped there is no custom_themes table, and step 3 is already recorded as
        // done. The run from step 8 must therefore create the table itself to reach the expected
        // shape, and must not add a second default workspace.
        store.reopen();
        QCOMPARE(shapeOf(store.db()), expected);
        QCOMPARE(count(store.db(), QStringLiteral("SELECT COUNT(*) FROM workspaces")), 1);
        QCOMPARE(count(store.db(), QStringLiteral("SELECT COUNT(*) FROM notes WHERE workspace_id IS NULL")),
                 0);
        QCOMPARE(count(store.db(), QStringLiteral("PRAGMA user_version")), 17);
    }

    // An upgrade that fails at the end of any step and runs again the next day ends with the
    // schema and rows of one run without interruption in which the steps after the failure ran
    // on that next day.
    void upgradeInterruptedAtAnyStepAndRunAgainNextDay_data() {
        QTest::addColumn<int>("failingStep");
        for (int step = 3; step <= 17; ++step)
            QTest::addRow("step %d", step) << step;
    }
    void upgradeInterruptedAtAnyStepAndRunAgainNextDay() {
        QFETCH(int, failingStep);
        const QDateTime firstDay(QDate(2026, 3, 7), QTime(23, 30));
        const QDateTime nextDay(QDate(2026, 3, 8), QTime(9, 0));
        StepCheckReset reset;

        // The reference run changes day once step failingStep - 1 is done. With 6, steps 3 to 5
        // run on 7 March and 6 to 17 on 8 March, so step 6 fills timings.date with 2026-03-08. The
        // fixture is at version 2, so no step 2 is reported, and for 3 the clock has to start on
        // the next day.
        FakeClock clock(failingStep == 3 ? nextDay : firstDay);
        TestStore once;
        writeFixture(once.filePath(), 2);
        AppDatabase::setUpgradeStepCheck([&clock, failingStep, nextDay](int step) {
            if (step == failingStep - 1)
                clock.set(nextDay);
        });
        run(once->getWorkspaces());
        once.close();
        const QStringList expected = dumpOf(once.filePath());

        // The reference run left the clock on the next day, while the steps before the failure
        // belong to the first.
        clock.set(firstDay);
        TestStore store;
        writeFixture(store.filePath(), 2);
        AppDatabase::setUpgradeStepCheck([failingStep](int step) {
            if (step == failingStep)
                throw DatabaseError(QStringLiteral("interrupted"));
        });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(store->getWorkspaces()));
        store.close();
        {
            SqliteConnection raw(store.filePath());
            // The check throws before the step's version is recorded, so the file stays at the
            // step before it: failing at step 9 leaves 8.
            QCOMPARE(raw.queryOnce(QStringLiteral("PRAGMA user_version")).at(0).at(0).toInteger(),
                     qint64(std::max(failingStep - 1, 2)));
        }

        clock.set(nextDay);
        // The check has to go before the store reopens, or the same step would fail again.
        AppDatabase::setUpgradeStepCheck({});
        store.reopen();
        QCOMPARE(run(store->getWorkspaces()).size(), 1);
        store.close();
        // Equal dumps also show that the failed step left no rows or tables behind for its second
        // run to duplicate.
        QCOMPARE(dumpOf(store.filePath()), expected);
    }

    // Earlier builds could leave events with text dates and with one id on two rows.
    void earlierLayoutDatesAreRepairedAndTakenIdsSkipped() {
        FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        TestStore store;
        writeFixture(store.filePath(), 5);
        {
            SqliteConnection raw(store.filePath());
            raw.runOnce(QStringLiteral("DROP TABLE events"));
            // Without a primary key the table accepts e1 twice, and created_at holds text. The
            // first e1 wins: 1714557600 is its 1 May time, while the second one would give
            // 1714644000, a day later.
            raw.runOnce(QStringLiteral(
                "CREATE TABLE events (id TEXT, workspace_id TEXT, name TEXT, created_at TEXT)"));
            raw.runOnce(
                QStringLiteral("INSERT INTO events VALUES ('e1', 'ws_old', 'a', '2024-05-01T10:00:00Z')"));
            raw.runOnce(
                QStringLiteral("INSERT INTO events VALUES ('e1', 'ws_old', 'b', '2024-05-02T10:00:00Z')"));
            raw.runOnce(
                QStringLiteral("INSERT INTO events VALUES ('e2', 'ws_old', 'c', '2024-05-03 12:00')"));
        }
        const QList<Event> events = run(store->select(Query<Event>().orderBy(EventsTable::id)));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).createdAt.toStoredSeconds(), 1714557600);
        QCOMPARE(events.at(0).date.toStoredSeconds(), 1714557600);
        QCOMPARE(events.at(1).createdAt.toStoredSeconds(),
                 QDateTime(QDate(2024, 5, 3), QTime(12, 0)).toSecsSinceEpoch());
        QCOMPARE(count(store.db(), QStringLiteral("PRAGMA user_version")), 17);
    }

private:
    QMap<QString, QMap<QString, ColumnShape>> _fresh;
};

TOLVANE_TEST_MAIN(SchemaUpgradeTest)
#include "tst_schema_upgrade.moc"
