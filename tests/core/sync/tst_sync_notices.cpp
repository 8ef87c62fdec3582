// What two or three homes on one account are told about each other's changes, read from the sync
// strip's own texts: a change made after seeing this home's value is no clash, whether or not
// this home pulled again in between; a title changed
// on both homes is told on both; a deletion that another home's save undid is told on both, and
// only once the server holds what is named; copies made at once on several homes never share a
// title; and a record the server sent that this home cannot take is named once.
#include "core/sync/sync_status_text.h"
#include "support/sync_device.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");

QString text(SyncDevice& device, const QString& sql, const QList<SqlValue>& args = {}) {
    const QList<SqlRow> rows = TestSupport::run(device.db().customSelect(sql, args));
    return rows.isEmpty() || rows.first().at(0).isNull() ? QString() : rows.first().at(0).toText();
}

QStringList column(SyncDevice& device, const QString& sql) {
    QStringList out;
    for (const SqlRow& r : TestSupport::run(device.db().customSelect(sql)))
        out << r.at(0).toText();
    out.sort();
    return out;
}

// A field of a record, by the record's server id.
QString fieldOf(SyncDevice& device, const QString& table, const QString& field, const QString& serverId) {
    return text(device, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE server_id = ?").arg(field, table),
                {SqlValue(serverId)});
}

QString personalOf(SyncDevice& d) {
    return text(d, QStringLiteral("SELECT id FROM workspaces ORDER BY created_at LIMIT 1"));
}

// What the device's sync strip tells its user after its last cycle.
QString notice(SyncDevice& device) {
    const SyncState& state = device.engine().syncState();
    return SyncStatusText::notice(state) + SyncStatusText::reason(state);
}

// Every title once among the records of a table, on a device or on the server.
void titlesUnique(const QStringList& titles, const QString& where) {
    const QSet<QString> distinct(titles.cbegin(), titles.cend());
    QVERIFY2(distinct.size() == titles.size(), qPrintable(where + QStringLiteral(": ") + titles.join(" | ")));
}

QStringList serverTitles(FakeServer& server, const QString& type) {
    QStringList titles;
    for (const QJsonObject& r : server.sync().records(type))
        titles << r.value(QStringLiteral("title")).toString();
    titles.sort();
    return titles;
}
} // namespace

class SyncNoticesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<SyncDevice> a, b, c;

    // A record of the table, its field in question "Plan", made on A and synced to both homes: its
    // server id.
    QString sharedRecord(const QString& table) {
        const QString ws = personalOf(*a);
        QString id = ws;
        if (table == QLatin1String("summaries")) {
            id = QStringLiteral("sm1");
            a->exec(QStringLiteral("INSERT INTO summaries (id, workspace_id, title, importance, description, "
                                   "created_at, updated_at) VALUES ('sm1', ?, 'Week', 'high', 'Plan', 1, 1)"),
                    {SqlValue(ws)});
        } else if (table == QLatin1String("alarms")) {
            id = QStringLiteral("al1");
            a->exec(
                QStringLiteral("INSERT INTO alarms (id, workspace_id, title, time, created_at, updated_at) "
                               "VALUES ('al1', ?, 'Plan', '07:00', 1, 1)"),
                {SqlValue(ws)});
        } else {
            a->exec(QStringLiteral("UPDATE workspaces SET description = 'Plan', needs_push = 1 WHERE id = ?"),
                    {SqlValue(ws)});
        }
        syncAll({a.get(), b.get()});
        return text(*a, QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table),
                    {SqlValue(id)});
    }

    // Another client pushes a workspace whose name is longer than this application takes; its name.
    QString pushWorkspaceTooLongToTake() {
        const QString big = QStringLiteral("Big") + QString(40000, QLatin1Char('x'));
        const QByteArray pushed =
            QJsonDocument(
                QJsonObject{{QStringLiteral("workspaces"),
                             QJsonArray{QJsonObject{
                                 {"local_id", "wsBig"}, {"name", big}, {"icon", "i"}, {"color", "#000"}}}}})
                .toJson();
        const bool taken = server->sync().push(server->user(kUser)->id, pushed).status == 200;
        QTest::qVerify(taken, "the server took the push", "", __FILE__, __LINE__);
        return big;
    }

    void syncAll(std::initializer_list<SyncDevice*> devices, int rounds = 2) {
        for (int i = 0; i < rounds; ++i) {
            for (SyncDevice* d : devices)
                QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
        }
    }

private Q_SLOTS:
    void cleanup() {
        a.reset();
        b.reset();
        c.reset();
        server.reset();
    }

    void aChangeMadeAfterSeeingThisDevicesValueIsNoClash_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        // Empty: A only syncs again. Otherwise A changes this field meanwhile and syncs once, so
        // its pull that finds the server still holding its value comes with an edit of its own.
        QTest::addColumn<QString>("other");
        QTest::newRow("summary description") << "summaries"
                                             << "description" << QString();
        QTest::newRow("alarm title") << "alarms"
                                     << "title" << QString();
        QTest::newRow("workspace description") << "workspaces"
                                               << "description" << QString();
        QTest::newRow("summary description, A renames it meanwhile") << "summaries"
                                                                     << "description"
                                                                     << "title";
        QTest::newRow("workspace description, A renames it meanwhile") << "workspaces"
                                                                       << "description"
                                                                       << "name";
    }

    // A sets a value and syncs; B pulls it; A syncs again and sees the server still holding its
    // value; then B, having seen it, changes it again. That is an ordinary change, not a clash.
    void aChangeMadeAfterSeeingThisDevicesValueIsNoClash() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, other);
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const QString serverId = sharedRecord(table);
        const auto append = [&](SyncDevice& d, const QString& more) {
            d.exec(
                QStringLiteral("UPDATE \"%1\" SET \"%2\" = \"%2\" || ?, needs_push = 1 WHERE server_id = ?")
                    .arg(table, field),
                {SqlValue(more), SqlValue(serverId)});
        };
        const auto value = [&](SyncDevice& d) { return fieldOf(d, table, field, serverId); };

        append(*a, QStringLiteral(" n1"));
        for (SyncDevice* d : {a.get(), b.get()}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*d), QString());
        }
        if (!other.isEmpty()) {
            a->exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'Renamed', needs_push = 1 WHERE server_id = ?")
                        .arg(table, other),
                    {SqlValue(serverId)});
        }
        for (int i = other.isEmpty() ? 0 : 1; i < 2; ++i) {
            QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*a), QString());
        }
        // B's form shows A's value; B adds to it.
        QCOMPARE(value(*b), QStringLiteral("Plan n1"));
        append(*b, QStringLiteral(" n2"));
        for (SyncDevice* d : {b.get(), a.get(), b.get(), a.get()}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*d), QString());
        }
        QCOMPARE(value(*a), QStringLiteral("Plan n1 n2"));
        QCOMPARE(value(*b), QStringLiteral("Plan n1 n2"));
        if (!other.isEmpty()) {
            for (SyncDevice* d : {a.get(), b.get()}) {
                QCOMPARE(
                    text(*d,
                         QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE server_id = ?").arg(other, table),
                         {SqlValue(serverId)}),
                    QStringLiteral("Renamed"));
            }
        }
    }

    void aValueChangedAfterSeeingItIsAnOrdinaryChange_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("summary description") << "summaries"
                                             << "description";
        QTest::newRow("alarm title") << "alarms"
                                     << "title";
        QTest::newRow("workspace description") << "workspaces"
                                               << "description";
    }

    // B saves a field and does not sync again; A pulls, sees B's value and changes it; B pulls.
    // The server had taken B's value, so A's is an ordinary change for B: neither home is told
    // anything, least of all to set B's value again, which would undo A's later edit.
    void aValueChangedAfterSeeingItIsAnOrdinaryChange() {
        QFETCH(QString, table);
        QFETCH(QString, field);
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const QString serverId = sharedRecord(table);
        const auto set = [&](SyncDevice& d, const QString& value) {
            d.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, needs_push = 1 WHERE server_id = ?")
                       .arg(table, field),
                   {SqlValue(value), SqlValue(serverId)});
        };
        const auto value = [&](SyncDevice& d) { return fieldOf(d, table, field, serverId); };

        set(*b, QStringLiteral("Set on B"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*b), QString());
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*a), QString());
        QCOMPARE(value(*a), QStringLiteral("Set on B"));
        set(*a, QStringLiteral("Set on A"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*a), QString());
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        qInfo("B is told: \"%s\"; A is told: \"%s\"", qPrintable(notice(*b)), qPrintable(notice(*a)));
        QCOMPARE(notice(*b), QString());
        for (SyncDevice* d : {a.get(), b.get()}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*d), QString());
            QCOMPARE(value(*d), QStringLiteral("Set on A"));
        }
    }

    void aTitleChangedOnBothIsToldOnBoth_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("aFirst");
        for (const char* table : {"notes", "pages", "events"}) {
            QTest::addRow("%s, A syncs first", table) << QString::fromLatin1(table) << true;
            QTest::addRow("%s, B syncs first", table) << QString::fromLatin1(table) << false;
        }
    }

    // Only the title differs on the two homes. The home that syncs last keeps its title and
    // the other one's as a copy; the first home learns that its title now lives in the copy.
    void aTitleChangedOnBothIsToldOnBoth() {
        QFETCH(QString, table);
        QFETCH(bool, aFirst);
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const QString ws = personalOf(*a);
        if (table == QLatin1String("notes"))
            a->exec(
                QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, "
                               "updated_at) VALUES ('r1', ?, 'Diary', 'Same text', '', 1, 1)"),
                {SqlValue(ws)});
        else if (table == QLatin1String("pages"))
            a->exec(QStringLiteral("INSERT INTO pages (id, workspace_id, title, html_content, created_at, "
                                   "updated_at) VALUES ('r1', ?, 'Diary', '<p>Same text</p>', 1, 1)"),
                    {SqlValue(ws)});
        else
            a->exec(
                QStringLiteral("INSERT INTO events (id, workspace_id, title, description, date, recurrence, "
                               "created_at, updated_at) VALUES ('r1', ?, 'Diary', 'Same text', 1700000000, "
                               "'none', 1, 1)"),
                {SqlValue(ws)});
        syncAll({a.get(), b.get()});
        const QString retitle =
            QStringLiteral("UPDATE \"%1\" SET title = ?, needs_push = 1 WHERE id = 'r1'").arg(table);
        a->exec(retitle, {SqlValue(QStringLiteral("Diary A"))});
        b->exec(retitle, {SqlValue(QStringLiteral("Diary B"))});
        SyncDevice& first = aFirst ? *a : *b;
        SyncDevice& last = aFirst ? *b : *a;
        const QString firstTitle = aFirst ? QStringLiteral("Diary A") : QStringLiteral("Diary B");
        const QString lastTitle = aFirst ? QStringLiteral("Diary B") : QStringLiteral("Diary A");
        const QString copy = firstTitle + QStringLiteral(" (from another device)");

        QCOMPARE(first.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(first), QString());
        QCOMPARE(last.sync().kind, SyncOutcome::Kind::Done);
        QVERIFY2(notice(last).contains(QStringLiteral("“") + copy + QStringLiteral("”")),
                 qPrintable(notice(last)));
        // The first home's title moved into the copy: it is told so.
        QCOMPARE(first.sync().kind, SyncOutcome::Kind::Done);
        QVERIFY2(notice(first).contains(QStringLiteral("“") + copy + QStringLiteral("”")),
                 qPrintable(notice(first)));
        QVERIFY(notice(first) != notice(last));
        for (SyncDevice* d : {&last, &first}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*d), QString());
        }
        const QStringList both = QStringList{lastTitle, copy};
        QStringList expected = both;
        expected.sort();
        QCOMPARE(serverTitles(*server, table), expected);
        for (SyncDevice* d : {a.get(), b.get()})
            QCOMPARE(column(*d, QStringLiteral("SELECT title FROM \"%1\"").arg(table)), expected);
    }

    void aDeleteUndoneByAnotherDevicesSaveIsToldOnBoth_data() {
        QTest::addColumn<bool>("wholeWorkspace");
        QTest::newRow("a goal book and its goals") << false;
        QTest::newRow("a workspace with a goal book and its goals") << true;
    }

    // A deletes a record with what lies under it; B, not having pulled since, saves the record.
    // B's save brings it back with everything under it in the same cycle, and B names only what
    // the server then holds; A gets it back and is told why.
    void aDeleteUndoneByAnotherDevicesSaveIsToldOnBoth() {
        QFETCH(bool, wholeWorkspace);
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        QString ws = personalOf(*a);
        if (wholeWorkspace) {
            ws = QStringLiteral("wsTrip");
            a->exec(QStringLiteral("INSERT INTO workspaces (id, name, icon, color, created_at) VALUES "
                                   "('wsTrip', 'Trip', 'i', '#000', 5)"));
        }
        a->exec(
            QStringLiteral("INSERT INTO goal_books (id, workspace_id, title, created_at) VALUES ('gb', ?, "
                           "'Fitness', 9)"),
            {SqlValue(ws)});
        a->exec(QStringLiteral("INSERT INTO goals (id, goal_book_id, description, created_at) VALUES "
                               "('g1', 'gb', 'Run 5k', 9), ('g2', 'gb', 'Swim', 9)"));
        syncAll({a.get(), b.get()});
        QCOMPARE(b->scalar(QStringLiteral("SELECT COUNT(*) FROM goals")), 2);

        // A deletes, as the app does: every record on the server, then the rows.
        const auto serverIdOf = [&](const QString& table, const QString& id) {
            return text(*a, QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table),
                        {SqlValue(id)});
        };
        for (const QString& g : {QStringLiteral("g1"), QStringLiteral("g2")})
            TestSupport::run(
                a->engine().deleteFromServer(QStringLiteral("Goal"), serverIdOf(QStringLiteral("goals"), g)));
        TestSupport::run(a->engine().deleteFromServer(
            QStringLiteral("GoalBook"), serverIdOf(QStringLiteral("goal_books"), QStringLiteral("gb"))));
        if (wholeWorkspace)
            TestSupport::run(a->engine().deleteFromServer(QStringLiteral("Workspace"),
                                                          serverIdOf(QStringLiteral("workspaces"), ws)));
        a->exec(QStringLiteral("DELETE FROM goals"));
        a->exec(QStringLiteral("DELETE FROM goal_books"));
        if (wholeWorkspace)
            a->exec(QStringLiteral("DELETE FROM workspaces WHERE id = 'wsTrip'"));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(server->sync().count(QStringLiteral("goals")), 0);

        // B saves what it shows.
        if (wholeWorkspace)
            b->exec(QStringLiteral(
                "UPDATE workspaces SET name = 'Trip 2025', needs_push = 1 WHERE id = 'wsTrip'"));
        else
            b->exec(QStringLiteral(
                "UPDATE goal_books SET title = 'Fitness 2025', needs_push = 1 WHERE id = 'gb'"));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        const QString toldB = notice(*b);
        QVERIFY2(toldB.contains(QStringLiteral("Restored on the server")) &&
                     toldB.contains(QStringLiteral("“Run 5k”")) && toldB.contains(QStringLiteral("“Swim”")),
                 qPrintable(toldB));
        // What B named is on the server now, not only at B's next cycle.
        QCOMPARE(server->sync().count(QStringLiteral("goal_books")), 1);
        QCOMPARE(server->sync().count(QStringLiteral("goals")), 2);
        QCOMPARE(
            b->scalar(QStringLiteral("SELECT COUNT(*) FROM goals WHERE needs_push = 1 OR server_id IS NULL")),
            0);

        // A, whose delete was undone, is told, by the record it deleted.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        const QString toldA = notice(*a);
        const QString back =
            wholeWorkspace ? QStringLiteral("“Trip 2025”") : QStringLiteral("“Fitness 2025”");
        QVERIFY2(toldA.contains(QStringLiteral("Not deleted")) && toldA.contains(back), qPrintable(toldA));
        QVERIFY2(!toldA.contains(QStringLiteral("Run 5k")), qPrintable(toldA));
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM goals")), 2);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM goal_books")), 1);
        for (SyncDevice* d : {b.get(), a.get()}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*d), QString());
        }
    }

    void copiesMadeOnSeveralHomesNeverShareATitle_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("one home after another") << false;
        QTest::newRow("two homes at once") << true;
    }

    // Three homes edit one note offline. However their cycles fall, every text is kept, every
    // note on every home and on the server has a title of its own, and every home whose note
    // changed under it is told where its text went.
    void copiesMadeOnSeveralHomesNeverShareATitle() {
        QFETCH(bool, atOnce);
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        c = std::make_unique<SyncDevice>(*server);
        c->signIn(kUser, kPassword);
        a->exec(QStringLiteral("INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at, "
                               "updated_at) VALUES ('d1', ?, 'Diary', 'Start', '', 1, 1)"),
                {SqlValue(personalOf(*a))});
        syncAll({a.get(), b.get(), c.get()});
        QMap<SyncDevice*, QString> said;
        const auto sync = [&](SyncDevice& d) {
            QCOMPARE(d.sync().kind, SyncOutcome::Kind::Done);
            said[&d] += notice(d);
        };
        for (SyncDevice* d : {a.get(), b.get(), c.get()})
            d->exec(QStringLiteral("UPDATE notes SET content = ?, needs_push = 1 WHERE id = 'd1'"),
                    {SqlValue(QStringLiteral("Text of ") + (d == a.get()   ? "A"
                                                            : d == b.get() ? "B"
                                                                           : "C"))});

        sync(*a);
        if (atOnce) {
            // B and C both look at the server before either pushes; B's push lands right after C's.
            const RacedCycles raced = pushRightAfter(*c, *b);
            QCOMPARE(raced.early.kind, SyncOutcome::Kind::Done);
            QCOMPARE(raced.late.kind, SyncOutcome::Kind::Done);
            said[c.get()] += notice(*c);
            said[b.get()] += notice(*b);
        } else {
            sync(*b);
            sync(*c);
        }
        for (int round = 0; round < 3; ++round) {
            for (SyncDevice* d : {a.get(), b.get(), c.get()})
                sync(*d);
        }

        const QStringList onServer = serverTitles(*server, QStringLiteral("notes"));
        titlesUnique(onServer, QStringLiteral("server"));
        for (SyncDevice* d : {a.get(), b.get(), c.get()}) {
            const QStringList titles = column(*d, QStringLiteral("SELECT title FROM notes"));
            QCOMPARE(titles, onServer);
            titlesUnique(titles, QStringLiteral("a device"));
            const QStringList bodies = column(*d, QStringLiteral("SELECT content FROM notes"));
            for (const char* who : {"A", "B", "C"})
                QVERIFY2(bodies.contains(QStringLiteral("Text of ") + QLatin1String(who)),
                         qPrintable(bodies.join(" | ")));
        }
        // Each home whose text left the note, or that kept another home's text beside its own,
        // was told, by a copy's title.
        const QString diary = text(*a, QStringLiteral("SELECT content FROM notes WHERE id = 'd1'"));
        for (SyncDevice* d : {a.get(), b.get(), c.get()}) {
            const QString own = QStringLiteral("Text of ") + (d == a.get() ? "A" : d == b.get() ? "B" : "C");
            if (own == diary)
                continue;
            QVERIFY2(said.value(d).contains(QStringLiteral("(from another device")),
                     qPrintable(said.value(d)));
        }
    }

    // Another client pushes a workspace whose name is longer than this application takes. Each
    // home names it once, counts it once, and takes the rest of the pull with the cursor.
    void aRecordThatCannotBeTakenIsNamedOnce() {
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const QString userId = server->user(kUser)->id;
        pushWorkspaceTooLongToTake();
        const QString personal = text(*a, QStringLiteral("SELECT server_id FROM workspaces LIMIT 1"));
        const QByteArray note = QJsonDocument(QJsonObject{{QStringLiteral("notes"),
                                                           QJsonArray{QJsonObject{{"local_id", "nAfter"},
                                                                                  {"workspace", personal},
                                                                                  {"title", "After"},
                                                                                  {"content", "x"}}}}})
                                    .toJson();
        QCOMPARE(server->sync().push(userId, note).status, 200);

        const auto namedOnce = [](SyncDevice& d) {
            QCOMPARE(d.sync().kind, SyncOutcome::Kind::Failed);
            const SyncState& state = d.engine().syncState();
            QCOMPARE(state.failure, SyncFailureKind::notTaken);
            QCOMPARE(state.notTaken.size(), 1);
            const QString reason = SyncStatusText::reason(state);
            QCOMPARE(reason.count(QStringLiteral("Workspace “Big")), 1);
            QVERIFY2(reason.startsWith(QStringLiteral("1 record")), qPrintable(reason));
            // The rest went through: the cycle synced.
            QVERIFY(state.lastSyncedAtLocal.has_value());
            QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM notes WHERE title = 'After'")), 1);
        };
        namedOnce(*a);
        // A home signing in meanwhile names it once too.
        c = std::make_unique<SyncDevice>(*server);
        c->signIn(kUser, kPassword);
        QCOMPARE(c->engine().syncState().notTaken.size(), 1);
        QCOMPARE(SyncStatusText::reason(c->engine().syncState()).count(QStringLiteral("Workspace “Big")), 1);
        for (SyncDevice* d : {a.get(), c.get(), a.get(), c.get()}) {
            QCOMPARE(d->sync().kind, SyncOutcome::Kind::Done);
            QVERIFY(d->engine().syncState().notTaken.isEmpty());
            QCOMPARE(d->engine().lastPull().heldBack, 0);
        }
        namedOnce(*b);
        QCOMPARE(a->scalar(QStringLiteral("SELECT COUNT(*) FROM workspaces")), 1);
    }

    // A record this home cannot take is told once: pulls of everything that bring it again
    // unchanged say nothing more, also after a restart, and the cycles end well; a new version
    // of it is told again.
    void aRecordNotTakenIsToldAgainOnlyWhenItChanges() {
        oneHomeSignedIn(server, a, kUser, kPassword);
        const QString big = pushWorkspaceTooLongToTake();
        QString bigServerId;
        for (const QJsonObject& w : server->sync().records(QStringLiteral("workspaces"))) {
            if (w.value(QStringLiteral("name")).toString() == big)
                bigServerId = w.value(QStringLiteral("server_id")).toString();
        }
        QVERIFY(!bigServerId.isEmpty());
        const auto pullEverything = [&] {
            a->engine().checkServerNextCycle();
            return a->sync().kind;
        };
        QCOMPARE(pullEverything(), SyncOutcome::Kind::Failed);
        QCOMPARE(a->engine().syncState().notTaken.size(), 1);
        for (int restart = 0; restart < 2; ++restart) {
            for (int pull = 0; pull < 2; ++pull) {
                QCOMPARE(pullEverything(), SyncOutcome::Kind::Done);
                QVERIFY(a->engine().syncState().notTaken.isEmpty());
                QCOMPARE(a->engine().lastPull().failed, 1);
            }
            a->reopen();
        }
        QVERIFY(server->sync().edit(QStringLiteral("workspaces"), bigServerId,
                                    QJsonObject{{QStringLiteral("name"), big + QStringLiteral("y")}}));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Failed);
        QCOMPARE(a->engine().syncState().notTaken.size(), 1);
        QCOMPARE(pullEverything(), SyncOutcome::Kind::Done);
        QVERIFY(a->engine().syncState().notTaken.isEmpty());
    }
};

TOLVANE_TEST_MAIN(SyncNoticesTest)
#include "tst_sync_notices.moc"
