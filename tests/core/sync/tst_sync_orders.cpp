// Two devices of one user, each with its own store, against the fake server, in every order of
// their edits, syncs, deletes and restarts. After the steps both run until they agree, and the
// records of the kind are counted on the server and on both devices: every edit is in its record
// or in a copy, a copy exists only where both devices changed the record since the version each
// last saw, a delete never erases an edit it did not see, and both devices hold the same records.
// The kinds without copies merge a record changed on both devices field by field: a field changed
// on one device only takes that change, a field changed on both keeps the last syncer's value and
// that device is told; the device whose value the server had taken is told nothing.
#include "core/sync/sync_status_text.h"
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QSet>

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");
const QString kCopy = QStringLiteral(" (from another device)");

// A kind of record as the test edits it: its table, the column the user types into, and how a
// row is made and changed the way the kind's screen does it.
struct KindUnderTest {
    QString table;
    QString model;
    QString textColumn;
    // Whether a change made on both devices keeps the other version as a copy.
    bool copies;
};

KindUnderTest kindNamed(const QString& table) {
    if (table == QLatin1String("notes"))
        return {table, QStringLiteral("Note"), QStringLiteral("title"), true};
    if (table == QLatin1String("pages"))
        return {table, QStringLiteral("Page"), QStringLiteral("title"), true};
    if (table == QLatin1String("events"))
        return {table, QStringLiteral("Event"), QStringLiteral("title"), true};
    if (table == QLatin1String("timings"))
        return {table, QStringLiteral("Timing"), QStringLiteral("title"), true};
    return {table, QStringLiteral("Workspace"), QStringLiteral("name"), false};
}

// A kind merged field by field, as the test changes it: the record "m1" made the way its screen
// makes it ("%1" standing for the default workspace), and two fields each device sets to a value
// of its own.
struct MergedField {
    QString column;
    QString key; // on the wire
    QString initial;
    QString byA;
    QString byB;
};

struct MergedKind {
    QString table;
    QString type; // on the wire
    QStringList make;
    MergedField f1;
    MergedField f2;
};

MergedKind mergedKind(const QString& table) {
    if (table == QLatin1String("goals"))
        return {table,
                table,
                {QStringLiteral(
                     "INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', '%1', "
                     "'Book', 5)"),
                 QStringLiteral("INSERT INTO goals (id, goal_book_id, description, created_at) VALUES ('m1', "
                                "'gb', 'Read', 5)")},
                {QStringLiteral("description"), QStringLiteral("description"), QStringLiteral("Read"),
                 QStringLiteral("Read two books"), QStringLiteral("Read a book a month")},
                {QStringLiteral("completed"), QStringLiteral("completed"), QStringLiteral("0"),
                 QStringLiteral("1"), QStringLiteral("1")}};
    if (table == QLatin1String("alarms"))
        return {
            table,
            table,
            {QStringLiteral("INSERT INTO alarms (id, workspace_id, title, time, created_at) VALUES ('m1', "
                            "'%1', 'Wake', '07:00', 5)")},
            {QStringLiteral("time"), QStringLiteral("time"), QStringLiteral("07:00"), QStringLiteral("08:15"),
             QStringLiteral("09:30")},
            {QStringLiteral("is_enabled"), QStringLiteral("is_enabled"), QStringLiteral("1"),
             QStringLiteral("0"), QStringLiteral("0")}};
    if (table == QLatin1String("summaries"))
        return {
            table,
            QStringLiteral("calendar_summaries"),
            {QStringLiteral("INSERT INTO summaries (id, workspace_id, title, importance, created_at) VALUES "
                            "('m1', '%1', 'Week', 'Standard', 5)")},
            {QStringLiteral("title"), QStringLiteral("title"), QStringLiteral("Week"),
             QStringLiteral("Week 51"), QStringLiteral("Last week")},
            {QStringLiteral("importance"), QStringLiteral("importance"), QStringLiteral("Standard"),
             QStringLiteral("High"), QStringLiteral("Low")}};
    return {
        QStringLiteral("workspaces"),
        QStringLiteral("workspaces"),
        {QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) VALUES ('m1', 'Home', "
                        "'i', '#000', 5)")},
        {QStringLiteral("name"), QStringLiteral("name"), QStringLiteral("Home"), QStringLiteral("House"),
         QStringLiteral("Family")},
        {QStringLiteral("is_pinned"), QStringLiteral("is_pinned"), QStringLiteral("0"), QStringLiteral("1"),
         QStringLiteral("1")}};
}

// A field as the server holds it, in the store's words (a flag as 0 or 1).
QString onServer(const QJsonValue& v) {
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble())
        return QString::number(v.toInteger());
    return v.toString();
}
} // namespace

class SyncOrdersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;
    KindUnderTest kind;
    QString personal;
    // "A: title" of every record a device was told it kept its own value of (changed on both
    // devices in the same field), over the whole run.
    QStringList told;

    SyncDevice& device(QChar name) { return name == QLatin1Char('A') ? *a : *b; }

    // One cycle on a device, with what it tells its user kept.
    SyncOutcome cycle(SyncDevice& d) {
        const SyncOutcome outcome = d.sync();
        const SyncState& state = d.engine().syncState();
        for (const FieldConflict& r : state.keptHere) {
            told << (&d == a.get() ? QStringLiteral("A: ") : QStringLiteral("B: ")) + r.record.title;
            // Told in the words of the other notices, naming the record.
            const QString notice = SyncStatusText::notice(state);
            if (!notice.contains(r.record.title) || !notice.contains(QStringLiteral("another device")))
                told << QStringLiteral("not in the notice: ") + notice;
        }
        return outcome;
    }

    void start() {
        told.clear();
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        personal = TestSupport::run(a->db().customSelect(QStringLiteral("SELECT id FROM workspaces")))
                       .first()
                       .at(0)
                       .toText();
    }

    void add(SyncDevice& d, const QString& id, const QString& text) {
        if (kind.table == QLatin1String("notes")) {
            d.exec(
                QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                               "VALUES (?, ?, ?, ?, '[]', 1)"),
                {SqlValue(id), SqlValue(personal), SqlValue(text), SqlValue(text + QStringLiteral(" body"))});
        } else if (kind.table == QLatin1String("pages")) {
            d.exec(QStringLiteral("INSERT INTO pages (id, workspace_id, title, html_content, created_at) "
                                  "VALUES (?, ?, ?, ?, 1)"),
                   {SqlValue(id), SqlValue(personal), SqlValue(text),
                    SqlValue(QStringLiteral("<p>%1 body</p>").arg(text))});
        } else if (kind.table == QLatin1String("timings")) {
            // A planned time of its own: a value that the push does not carry stays here.
            d.exec(
                QStringLiteral(
                    "INSERT INTO timings (id, workspace_id, date, title, description, time_expect, "
                    "created_at) VALUES (?, ?, '2026-12-16', ?, ?, '30', 1)"),
                {SqlValue(id), SqlValue(personal), SqlValue(text), SqlValue(text + QStringLiteral(" body"))});
        } else if (kind.table == QLatin1String("events")) {
            d.exec(
                QStringLiteral("INSERT INTO events (id, workspace_id, title, description, date, recurrence, "
                               "created_at) VALUES (?, ?, ?, ?, 1780000000, 'none', 1)"),
                {SqlValue(id), SqlValue(personal), SqlValue(text), SqlValue(text + QStringLiteral(" body"))});
        } else {
            d.exec(QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) VALUES (?, ?, "
                                  "'i', '#000', 5)"),
                   {SqlValue(id), SqlValue(text)});
        }
    }

    // What the kind's editor saves: the text and, for the kinds with a body, the body with it.
    void edit(SyncDevice& d, const QString& id, const QString& text) {
        const QString body = text + QStringLiteral(" body");
        QString sql;
        QList<SqlValue> args{SqlValue(text)};
        if (kind.table == QLatin1String("notes")) {
            sql = QStringLiteral("UPDATE notes SET title = ?, content = ?, delta_json = ?");
            args << SqlValue(body) << SqlValue(QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(body));
        } else if (kind.table == QLatin1String("pages")) {
            sql = QStringLiteral("UPDATE pages SET title = ?, html_content = ?");
            args << SqlValue(QStringLiteral("<p>%1</p>").arg(body));
        } else if (kind.table == QLatin1String("events") || kind.table == QLatin1String("timings")) {
            sql = QStringLiteral("UPDATE \"%1\" SET title = ?, description = ?").arg(kind.table);
            args << SqlValue(body);
        } else {
            sql = QStringLiteral("UPDATE workspaces SET name = ?");
        }
        sql += QStringLiteral(", updated_at = 2000000000, needs_push = 1 WHERE id = ?");
        args << SqlValue(id);
        d.exec(sql, args);
    }

    void remove(SyncDevice& d, const QString& id) {
        const QList<SqlRow> rows = TestSupport::run(d.db().customSelect(
            QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(kind.table), {SqlValue(id)}));
        if (!rows.isEmpty() && !rows.first().at(0).isNull())
            TestSupport::run(d.engine().deleteFromServer(kind.model, rows.first().at(0).toText()));
        d.exec(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(kind.table), {SqlValue(id)});
    }

    // The texts of the kind's records on a device, the default workspace left out.
    QStringList textsOn(SyncDevice& d) {
        QStringList texts;
        for (const SqlRow& r : TestSupport::run(d.db().customSelect(
                 QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(kind.textColumn, kind.table))))
            texts << r.at(0).toText();
        texts.removeAll(QStringLiteral("Personal"));
        texts.sort();
        return texts;
    }

    QStringList textsOnServer() {
        const QString type =
            kind.table == QLatin1String("timings") ? QStringLiteral("calendar_timings") : kind.table;
        QStringList texts;
        for (const QJsonObject& r : server->sync().records(type))
            texts << r.value(kind.textColumn).toString();
        texts.removeAll(QStringLiteral("Personal"));
        texts.sort();
        return texts;
    }

    // A record's body as the device holds it (the Delta of a note when it has one).
    QString bodyOn(SyncDevice& d, const QString& text) {
        QString column = QStringLiteral("description");
        if (kind.table == QLatin1String("notes"))
            column = QStringLiteral("content || delta_json");
        else if (kind.table == QLatin1String("pages"))
            column = QStringLiteral("html_content");
        const QList<SqlRow> rows = TestSupport::run(d.db().customSelect(
            QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ?").arg(column, kind.table, kind.textColumn),
            {SqlValue(text)}));
        return rows.isEmpty() ? QString() : rows.first().at(0).toText();
    }

    qint64 flagged(SyncDevice& d) {
        qint64 n = 0;
        for (const char* table : {"workspaces", "notes", "pages", "events", "timings", "goal_books", "goals",
                                  "alarms", "summaries"})
            n += d.scalar(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE needs_push = 1 OR server_id IS NULL")
                    .arg(QLatin1String(table)));
        return n;
    }

    // Cycles on both devices in turn until a round changes nothing; the number of rounds, -1
    // when they never agree.
    int converge() {
        for (int round = 1; round <= 8; ++round) {
            bool quiet = true;
            for (SyncDevice* d : {a.get(), b.get()}) {
                const SyncOutcome outcome = cycle(*d);
                const SyncState& state = d->engine().syncState();
                quiet = quiet && outcome.kind == SyncOutcome::Kind::Done && flagged(*d) == 0 &&
                        d->engine().lastPull().written == 0 && d->engine().lastPull().keptLocal == 0 &&
                        state.restored.isEmpty() && state.copies.isEmpty() && state.keptHere.isEmpty();
            }
            if (quiet)
                return round;
        }
        return -1;
    }

    void runSteps(const QString& steps) {
        QHash<QChar, int> edits;
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar who = step.at(0);
            SyncDevice& d = device(who);
            const QString what = step.mid(2);
            if (what == QLatin1String("edit")) {
                edit(d, QStringLiteral("r1"), QStringLiteral("%1%2").arg(who).arg(++edits[who]));
            } else if (what == QLatin1String("edit2")) {
                edit(d, QStringLiteral("r2"), QStringLiteral("%1 r2").arg(who));
            } else if (what == QLatin1String("del")) {
                remove(d, QStringLiteral("r1"));
            } else if (what == QLatin1String("f1") || what == QLatin1String("f2")) {
                const MergedKind merged = mergedKind(kind.table);
                const MergedField& f = what == QLatin1String("f1") ? merged.f1 : merged.f2;
                d.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, updated_at = 2000000000, needs_push = 1 "
                                      "WHERE id = 'm1'")
                           .arg(merged.table, f.column),
                       {SqlValue(who == QLatin1Char('A') ? f.byA : f.byB)});
            } else if (what == QLatin1String("sync")) {
                const SyncOutcome outcome = cycle(d);
                QVERIFY2(outcome.kind == SyncOutcome::Kind::Done,
                         qPrintable(step + QLatin1Char(' ') + outcome.message));
            } else if (what == QLatin1String("check")) {
                d.engine().checkServerNextCycle();
                QCOMPARE(cycle(d).kind, SyncOutcome::Kind::Done);
            } else if (what == QLatin1String("reopen")) {
                d.reopen();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }

private Q_SLOTS:
    void cleanup() {
        a.reset();
        b.reset();
        server.reset();
    }

    void everyOrderKeepsEveryEdit_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("steps");
        // The texts of the kind's records at the end, everywhere; "X+" stands for X and its copy
        // "X (from another device)" where the kind keeps copies.
        QTest::addColumn<QStringList>("expected");
        // Whether the last syncer is told that both devices changed the same field (the kinds
        // without copies).
        QTest::addColumn<bool>("bothTold");

        struct Order {
            const char* name;
            const char* steps;
            QStringList expected;
        };
        const QList<Order> orders{
            {"A edits and syncs, then B edits without syncing first",
             "A:edit A:sync B:edit B:sync A:sync",
             {"B1", "A1+", "r2"}},
            {"both edit, A syncs first", "A:edit B:edit A:sync B:sync", {"B1", "A1+", "r2"}},
            {"both edit, B syncs first", "A:edit B:edit B:sync A:sync", {"A1", "B1+", "r2"}},
            {"B syncs before editing: no conflict",
             "A:edit A:sync B:sync B:edit B:sync A:sync",
             {"B1", "r2"}},
            {"different records, A syncs first", "A:edit B:edit2 A:sync B:sync", {"A1", "B r2"}},
            {"different records, B syncs first", "A:edit B:edit2 B:sync A:sync", {"A1", "B r2"}},
            {"A deletes, B edits, A syncs first", "A:del B:edit A:sync B:sync", {"B1", "r2"}},
            {"A deletes, B edits, B syncs first", "A:del B:edit B:sync A:sync", {"B1", "r2"}},
            {"B edits and syncs, then A deletes unseen", "B:edit B:sync A:del A:sync", {"B1", "r2"}},
            {"A deletes and syncs, then B edits unseen", "A:del A:sync B:edit B:sync", {"B1", "r2"}},
            {"A deletes and syncs, B checks everything", "A:del A:sync B:sync B:check A:check", {"r2"}},
            {"A deletes after seeing B's edit", "B:edit B:sync A:sync A:del A:sync B:check", {"r2"}},
            {"A offline while B edits across several syncs",
             "A:edit B:edit B:sync B:edit B:sync B:sync A:sync",
             {"A1", "B2+", "r2"}},
            {"A edits twice offline across B's syncs",
             "A:edit B:edit B:sync A:edit B:sync A:sync",
             {"A2", "B1+", "r2"}},
            {"B edits again after the copy",
             "A:edit A:sync B:edit B:sync B:edit B:sync A:sync B:sync A:sync",
             {"B2", "A1+", "r2"}},
            {"A edits again after seeing the copy",
             "A:edit A:sync B:edit B:sync A:sync A:edit A:sync B:sync",
             {"A2", "A1+", "r2"}},
            {"both edit again after the copy, each having seen it",
             "A:edit A:sync B:edit B:sync A:sync A:edit A:sync B:sync B:edit B:sync A:sync",
             {"B2", "A1+", "r2"}},
            {"B closed and reopened between its edit and its sync",
             "A:edit A:sync B:edit B:reopen B:sync A:sync",
             {"B1", "A1+", "r2"}},
            {"B reopened after seeing A's edit: no conflict",
             "A:edit A:sync B:sync B:reopen B:edit B:sync A:sync",
             {"B1", "r2"}},
            {"A reopened between its delete and its sync",
             "B:edit B:sync A:del A:reopen A:sync",
             {"B1", "r2"}},
        };
        for (const char* table : {"notes", "pages", "events", "timings", "workspaces"}) {
            const bool copies = kindNamed(QString::fromLatin1(table)).copies;
            for (const Order& o : orders) {
                QStringList expected;
                bool bothChanged = false;
                for (const QString& e : o.expected) {
                    if (!e.endsWith(QLatin1Char('+'))) {
                        expected << e;
                        continue;
                    }
                    bothChanged = true;
                    if (copies)
                        expected << e.chopped(1) + kCopy;
                }
                QTest::addRow("%s: %s", table, o.name)
                    << QString::fromLatin1(table) << QString::fromLatin1(o.steps) << expected
                    << (bothChanged && !copies);
            }
        }
    }
    void everyOrderKeepsEveryEdit() {
        QFETCH(QString, table);
        QFETCH(QString, steps);
        QFETCH(QStringList, expected);
        QFETCH(bool, bothTold);
        kind = kindNamed(table);
        start();
        add(*a, QStringLiteral("r1"), QStringLiteral("r1"));
        add(*a, QStringLiteral("r2"), QStringLiteral("r2"));
        QVERIFY(converge() > 0);
        QCOMPARE(textsOn(*b), (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));

        runSteps(steps);
        if (QTest::currentTestFailed())
            return;
        const int rounds = converge();
        QVERIFY2(rounds > 0, "the devices never agree");
        // A full comparison with the server on each changes nothing more.
        for (SyncDevice* d : {a.get(), b.get()}) {
            d->engine().checkServerNextCycle();
            QCOMPARE(cycle(*d).kind, SyncOutcome::Kind::Done);
        }
        QVERIFY(converge() > 0);
        QVERIFY2(told.isEmpty() != bothTold, qPrintable(told.join(QStringLiteral("; "))));

        expected.sort();
        QCOMPARE(textsOnServer(), expected);
        QCOMPARE(textsOn(*a), expected);
        QCOMPARE(textsOn(*b), expected);
        // Each text arrived with its own body, and a copy holds the other device's body.
        for (const QString& text : std::as_const(expected)) {
            QString own = text;
            own.remove(kCopy);
            if (own == QLatin1String("r2") || kind.table == QLatin1String("workspaces"))
                continue;
            for (SyncDevice* d : {a.get(), b.get()})
                QVERIFY2(bodyOn(*d, text).contains(own + QStringLiteral(" body")),
                         qPrintable(text + QStringLiteral(": ") + bodyOn(*d, text)));
        }
        QCOMPARE(flagged(*a), 0);
        QCOMPARE(flagged(*b), 0);
    }

    // A record of a kind without copies changed on both devices: what each changed survives on
    // the server and both devices; where both changed the same field the last syncer's value stays
    // and only that device is told, once. A change made after seeing the other device's value is
    // told to neither.
    void changesOfBothDevicesAreMerged_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("steps");
        // Whose value each field holds at the end: 'A', 'B', or '-' for the value it was made with.
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("f2");
        // The devices told that both changed the same field and their value stays.
        QTest::addColumn<QStringList>("toldOn");

        struct Order {
            const char* name;
            const char* steps;
            const char* f1;
            const char* f2;
            QStringList toldOn;
        };
        const QList<Order> orders{
            {"A changes one field and syncs, then B another without syncing first",
             "A:f1 A:sync B:f2 B:sync A:sync",
             "A",
             "B",
             {}},
            {"different fields, A syncs first", "A:f1 B:f2 A:sync B:sync", "A", "B", {}},
            {"different fields, B syncs first", "A:f1 B:f2 B:sync A:sync", "A", "B", {}},
            {"different fields, B reopened before its sync",
             "A:f1 A:sync B:f2 B:reopen B:sync A:sync",
             "A",
             "B",
             {}},
            {"different fields, A offline across B's syncs", "A:f2 B:f1 B:sync B:sync A:sync", "B", "A", {}},
            {"the same field, A syncs first", "A:f1 B:f1 A:sync B:sync", "B", "-", {"B"}},
            {"the same field, B syncs first", "A:f1 B:f1 B:sync A:sync", "A", "-", {"A"}},
            {"A changes both fields, B one of them and syncs last",
             "A:f1 A:f2 B:f1 A:sync B:sync",
             "B",
             "A",
             {"B"}},
            {"merged twice, each device having seen the other's merge",
             "A:f2 A:sync B:f1 B:sync A:f1 A:sync B:f2 B:sync A:sync",
             "A",
             "B",
             {"A"}},
            {"B changes a field and syncs, then A changes it after seeing it",
             "B:f1 B:sync A:sync A:f1 A:sync B:sync",
             "A",
             "-",
             {}},
        };
        for (const char* table : {"workspaces", "goals", "alarms", "summaries"}) {
            for (const Order& o : orders)
                QTest::addRow("%s: %s", table, o.name)
                    << QString::fromLatin1(table) << QString::fromLatin1(o.steps) << QString::fromLatin1(o.f1)
                    << QString::fromLatin1(o.f2) << o.toldOn;
        }
    }
    void changesOfBothDevicesAreMerged() {
        QFETCH(QString, table);
        QFETCH(QString, steps);
        QFETCH(QString, f1);
        QFETCH(QString, f2);
        QFETCH(QStringList, toldOn);
        const MergedKind merged = mergedKind(table);
        kind = {table, QString(), merged.f1.column, false};
        start();
        for (const QString& sql : merged.make)
            a->exec(sql.contains(QStringLiteral("%1")) ? sql.arg(personal) : sql);
        QVERIFY(converge() > 0);

        runSteps(steps);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(converge() > 0, "the devices never agree");
        for (SyncDevice* d : {a.get(), b.get()}) {
            d->engine().checkServerNextCycle();
            QCOMPARE(cycle(*d).kind, SyncOutcome::Kind::Done);
        }
        QVERIFY(converge() > 0);

        const auto value = [](const MergedField& f, const QString& whose) {
            return whose == QLatin1String("A") ? f.byA : whose == QLatin1String("B") ? f.byB : f.initial;
        };
        QJsonObject record;
        for (const QJsonObject& r : server->sync().records(merged.type)) {
            if (r.value(QStringLiteral("id")).toString() == QLatin1String("m1"))
                record = r;
        }
        QVERIFY2(!record.isEmpty(), "the record is not on the server");
        for (const auto& [f, whose] : {std::pair{merged.f1, f1}, std::pair{merged.f2, f2}}) {
            QCOMPARE(onServer(record.value(f.key)), value(f, whose));
            for (SyncDevice* d : {a.get(), b.get()})
                QCOMPARE(TestSupport::run(
                             d->db().customSelect(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = 'm1'")
                                                      .arg(f.column, merged.table)))
                             .first()
                             .at(0)
                             .toText(),
                         value(f, whose));
        }
        QCOMPARE(server->sync().count(merged.type), table == QLatin1String("workspaces") ? 2 : 1);
        QStringList toldWho;
        for (const QString& t : std::as_const(told))
            toldWho << t.left(1);
        QCOMPARE(toldWho, toldOn);
        QCOMPARE(flagged(*a), 0);
        QCOMPARE(flagged(*b), 0);
    }
};

TOLVANE_TEST_MAIN(SyncOrdersTest)
#include "tst_sync_orders.moc"
