// Two homes on one account change the same field of a record merged field by field (a workspace's
// name, an alarm's title) while neither has the other's change: the home that syncs last keeps
// its value and is told which field and which value it replaced. The other home's value had been
// taken by the server: it cannot tell whether the later value was made after seeing its own, so
// it takes it as any change from another device, without advice that would undo it. Changes of
// different fields merge without a word to either. So it goes when one home's push replaced the
// other's unseen.
#include "core/sync/sync_status_text.h"
#include "support/sync_device.h"
#include "support/test_main.h"

namespace {
const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("pw");

struct Record {
    QString table;
    QString serverId;
};

QString text(SyncDevice& device, const QString& sql, const QList<SqlValue>& args = {}) {
    const QList<SqlRow> rows = TestSupport::run(device.db().customSelect(sql, args));
    return rows.isEmpty() || rows.first().at(0).isNull() ? QString() : rows.first().at(0).toText();
}

// The workspace both homes hold after signing in, or a new alarm in it; on both homes.
Record shared(const QString& kind, SyncDevice& a, SyncDevice& b, FakeServer& server) {
    if (kind == QLatin1String("workspaces"))
        return {QStringLiteral("workspaces"),
                text(a, QStringLiteral("SELECT server_id FROM workspaces ORDER BY created_at LIMIT 1"))};
    a.exec(QStringLiteral(
               "INSERT INTO alarms (id, user_id, workspace_id, title, time, days_of_week, is_enabled, "
               "vibrate, snooze, needs_push, created_at, updated_at) VALUES ('al_wake', ?, (SELECT id "
               "FROM workspaces ORDER BY created_at LIMIT 1), 'Wake up', '07:00', '1,2,3', 1, 1, 1, 1, "
               "1600000000, 1600000000)"),
           {SqlValue(server.user(kUser)->id)});
    a.sync();
    b.sync();
    return {QStringLiteral("alarms"),
            text(a, QStringLiteral("SELECT server_id FROM alarms WHERE id = 'al_wake'"))};
}

void change(SyncDevice& device, const Record& r, const QString& column, const QString& value) {
    device.exec(
        QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, needs_push = 1, updated_at = updated_at + 5 WHERE "
                       "server_id = ?")
            .arg(r.table, column),
        {SqlValue(value), SqlValue(r.serverId)});
}

// What the device's sync strip tells its user after its last cycle.
QString notice(SyncDevice& device) {
    return SyncStatusText::notice(device.engine().syncState());
}

QString column(SyncDevice& device, const Record& r, const QString& column) {
    return text(device, QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE server_id = ?").arg(column, r.table),
                {SqlValue(r.serverId)});
}
} // namespace

class FieldConflictsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHomeThatSyncsLastIsToldOfTheSameFieldChangedTwice_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("workspace name, A syncs first") << "workspaces"
                                                       << "name"
                                                       << "Name" << true;
        QTest::newRow("workspace name, B syncs first") << "workspaces"
                                                       << "name"
                                                       << "Name" << false;
        QTest::newRow("alarm title, A syncs first") << "alarms"
                                                    << "title"
                                                    << "Title" << true;
        QTest::newRow("alarm title, B syncs first") << "alarms"
                                                    << "title"
                                                    << "Title" << false;
    }

    void theHomeThatSyncsLastIsToldOfTheSameFieldChangedTwice() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(bool, aFirst);
        std::unique_ptr<FakeServer> server;
        std::unique_ptr<SyncDevice> a, b;
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const Record r = shared(kind, *a, *b, *server);
        QVERIFY(!r.serverId.isEmpty());
        change(*a, r, field, QStringLiteral("Set on A"));
        change(*b, r, field, QStringLiteral("Set on B"));
        SyncDevice& first = aFirst ? *a : *b;
        SyncDevice& last = aFirst ? *b : *a;
        const QString firstValue = aFirst ? QStringLiteral("Set on A") : QStringLiteral("Set on B");
        const QString lastValue = aFirst ? QStringLiteral("Set on B") : QStringLiteral("Set on A");

        QCOMPARE(first.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(first), QString());
        // The home that syncs last keeps its value, and names the field and the value it replaced.
        QCOMPARE(last.sync().kind, SyncOutcome::Kind::Done);
        const QString kept = notice(last);
        QVERIFY2(kept.contains(label) &&
                     kept.contains(QStringLiteral("“") + lastValue + QStringLiteral("”")) &&
                     kept.contains(QStringLiteral("“") + firstValue + QStringLiteral("”")),
                 qPrintable(kept));
        // Each value is named once: a record named by the field in question is not named by one
        // of its two values ("Name of Workspace “B” stays “B”" says nothing of what it was).
        for (const QString& value : {firstValue, lastValue})
            QVERIFY2(kept.count(QStringLiteral("“") + value + QStringLiteral("”")) == 1, qPrintable(kept));
        // The other home's value was on the server: the later one is an ordinary change to it.
        QCOMPARE(first.sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(first), QString());

        // Told once: the next cycles of both homes are quiet, and both hold the kept value.
        for (SyncDevice* device : {&last, &first, &last}) {
            QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*device), QString());
        }
        QCOMPARE(column(*a, r, field), lastValue);
        QCOMPARE(column(*b, r, field), lastValue);
    }

    void aPushRightAfterAnotherDevicesPushIsMergedByField_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fieldOnA");
        QTest::addColumn<QString>("fieldOnB");
        QTest::addColumn<QString>("label");
        QTest::newRow("workspace, name on A and description on B") << "workspaces"
                                                                   << "name"
                                                                   << "description" << QString();
        QTest::newRow("workspace name on both") << "workspaces"
                                                << "name"
                                                << "name"
                                                << "Name";
        QTest::newRow("alarm title on both") << "alarms"
                                             << "title"
                                             << "title"
                                             << "Title";
    }

    // Home B's push lands right after home A's, made without seeing it, and replaces it whole on
    // the server. A's pull right after its push sees that: the two versions are merged field by
    // field as for any conflict, and A's merged record goes again. A field changed on one home
    // only keeps that home's value without a word; one changed on both keeps A's, and A is told.
    // B's push had been taken: A's value is an ordinary change to it.
    void aPushRightAfterAnotherDevicesPushIsMergedByField() {
        QFETCH(QString, kind);
        QFETCH(QString, fieldOnA);
        QFETCH(QString, fieldOnB);
        QFETCH(QString, label);
        const bool sameField = fieldOnA == fieldOnB;
        std::unique_ptr<FakeServer> server;
        std::unique_ptr<SyncDevice> a, b;
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const Record r = shared(kind, *a, *b, *server);
        QVERIFY(!r.serverId.isEmpty());
        change(*a, r, fieldOnA, QStringLiteral("Set on A"));
        change(*b, r, fieldOnB, QStringLiteral("Set on B"));

        // B's push waits until A's has been taken, then lands before A pulls.
        const RacedCycles raced = pushRightAfter(*a, *b);
        QCOMPARE(raced.early.kind, SyncOutcome::Kind::Done);
        QCOMPARE(raced.late.kind, SyncOutcome::Kind::Done);
        const QString toldA = notice(*a);
        if (sameField)
            QVERIFY2(toldA.contains(label) && toldA.contains(QStringLiteral("“Set on A”")) &&
                         toldA.contains(QStringLiteral("“Set on B”")),
                     qPrintable(toldA));
        else
            QCOMPARE(toldA, QString());
        // A's merged record goes to the server, and B takes it without a word.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*a), QString());
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*b), QString());

        for (SyncDevice* device : {a.get(), b.get(), a.get()}) {
            QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*device), QString());
        }
        for (SyncDevice* device : {a.get(), b.get()}) {
            QCOMPARE(column(*device, r, fieldOnA), QStringLiteral("Set on A"));
            if (!sameField)
                QCOMPARE(column(*device, r, fieldOnB), QStringLiteral("Set on B"));
        }
    }

    // Home A's push reached the server but A never recorded its answer (the answer was lost, or
    // the application was killed before it stored it), and home B set the same field before
    // seeing A's value. A's next cycle finds its own value on the server and sends it again; B,
    // which changed it unseen, keeps its own and is told; A takes B's value as it would had it
    // heard back the first time: without a word.
    void aValueSentInACycleThatNeverHeardBackIsTakenOverAsAnyOther() {
        std::unique_ptr<FakeServer> server;
        std::unique_ptr<SyncDevice> a, b;
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const Record r = shared(QStringLiteral("workspaces"), *a, *b, *server);
        change(*a, r, QStringLiteral("name"), QStringLiteral("Set on A"));
        server->answer(QStringLiteral("POST"), QStringLiteral("sync/push/"), 503, QByteArray("busy"), 1);
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Failed);
        const QByteArray sent =
            server->requests(QStringLiteral("POST"), QStringLiteral("sync/push/")).last().body;
        QCOMPARE(server->sync().push(server->user(kUser)->id, sent).status, 200);
        change(*b, r, QStringLiteral("name"), QStringLiteral("Set on B"));

        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*a), QString());
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        const QString kept = notice(*b);
        QVERIFY2(kept.contains(QStringLiteral("“Set on A”")) && kept.contains(QStringLiteral("“Set on B”")),
                 qPrintable(kept));
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(notice(*a), QString());
        QCOMPARE(column(*a, r, QStringLiteral("name")), QStringLiteral("Set on B"));
    }

    // Seven fields set on both homes before either saw the other's: the workspace's name, icon
    // and colour and an alarm's time, days, ringtone and title. The home that syncs last keeps
    // every one in its list of clashes, each with its record, field and both values, after its
    // next cycles and a restart too, until its user has read them.
    void everyClashOfACycleIsKeptReadableUntilRead() {
        std::unique_ptr<FakeServer> server;
        std::unique_ptr<SyncDevice> a, b;
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const Record workspace = shared(QStringLiteral("workspaces"), *a, *b, *server);
        const Record alarm = shared(QStringLiteral("alarms"), *a, *b, *server);
        const QList<std::pair<Record, QString>> fields{
            {workspace, QStringLiteral("name")},     {workspace, QStringLiteral("icon")},
            {workspace, QStringLiteral("color")},    {alarm, QStringLiteral("time")},
            {alarm, QStringLiteral("days_of_week")}, {alarm, QStringLiteral("ringtone")},
            {alarm, QStringLiteral("title")},
        };
        for (const auto& [record, field] : fields) {
            change(*a, record, field, field + QStringLiteral(" on A"));
            change(*b, record, field, field + QStringLiteral(" on B"));
        }
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);

        const auto everyClashReadable = [&](SyncDevice& device) {
            const QList<FieldConflict> clashes = device.engine().syncState().unreadClashes;
            QCOMPARE(clashes.size(), fields.size());
            for (const auto& [record, field] : fields) {
                const auto it = std::find_if(clashes.begin(), clashes.end(),
                                             [&](const FieldConflict& c) { return c.field == field; });
                QVERIFY2(it != clashes.end(), qPrintable(field));
                QCOMPARE(it->record.model, record.table == QLatin1String("alarms")
                                               ? QStringLiteral("Alarm")
                                               : QStringLiteral("Workspace"));
                QCOMPARE(it->mine, field + QStringLiteral(" on B"));
                QCOMPARE(it->theirs, field + QStringLiteral(" on A"));
                const QString told = SyncStatusText::keptYourValue(*it);
                QVERIFY2(told.contains(SyncStatusText::fieldName(field)) && told.contains(it->mine) &&
                             told.contains(it->theirs),
                         qPrintable(told));
            }
        };
        everyClashReadable(*b);
        if (QTest::currentTestFailed())
            return;
        // The strip names five and "…"; the rest are in the list it opens.
        QVERIFY(SyncStatusText::notice(b->engine().syncState()).endsWith(QStringLiteral("\n…")));
        QCOMPARE(b->sync().kind, SyncOutcome::Kind::Done);
        everyClashReadable(*b);
        b->reopen(true);
        everyClashReadable(*b);
        if (QTest::currentTestFailed())
            return;
        // Read: gone from this home, also after a restart.
        b->engine().markClashesRead(fields.size());
        QTRY_VERIFY(b->engine().syncState().unreadClashes.isEmpty());
        b->reopen(true);
        QVERIFY(b->engine().syncState().unreadClashes.isEmpty());
        // The home whose values were replaced took B's as any change from another device.
        QCOMPARE(a->sync().kind, SyncOutcome::Kind::Done);
        QVERIFY(a->engine().syncState().unreadClashes.isEmpty());
        for (const auto& [record, field] : fields)
            QCOMPARE(column(*a, record, field), field + QStringLiteral(" on B"));
    }

    // A home that changed one field and another that changed another: both changes stay, and
    // neither home is told of a conflict; a later change made on purpose after a pull is no
    // conflict either.
    void differentFieldsMergeWithoutAWord() {
        std::unique_ptr<FakeServer> server;
        std::unique_ptr<SyncDevice> a, b;
        twoHomesOnOneAccount(server, a, b, kUser, kPassword);
        const Record r = shared(QStringLiteral("workspaces"), *a, *b, *server);
        change(*a, r, QStringLiteral("name"), QStringLiteral("Trips"));
        change(*b, r, QStringLiteral("description"), QStringLiteral("Tickets"));
        for (SyncDevice* device : {a.get(), b.get(), a.get(), b.get()}) {
            QCOMPARE(device->sync().kind, SyncOutcome::Kind::Done);
            QCOMPARE(notice(*device), QString());
        }
        for (SyncDevice* device : {a.get(), b.get()}) {
            QCOMPARE(column(*device, r, QStringLiteral("name")), QStringLiteral("Trips"));
            QCOMPARE(column(*device, r, QStringLiteral("description")), QStringLiteral("Tickets"));
        }
    }
};

TOLVANE_TEST_MAIN(FieldConflictsTest)
#include "tst_field_conflicts.moc"
