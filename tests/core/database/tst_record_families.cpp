/*
 * Pins down at compile time which records the generic AppDatabase operations accept, then checks
 * at run time that they behave alike on eight tables. The template checkFamilies takes a change
 * set type, derives its record type and drives a new store through insert, sync mark, replace,
 * push list, server id lookup, user filter and delete. Row "a" carries state from one step to the
 * next, so the order of the steps matters. A data-driven test picks the instantiation by table id.
 * Two more tests cover defaults taken from the current time and the order and filters of the named
 * lists.
 */
#include "core/database/app_database.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/test_store.h"

using TestSupport::run;

namespace {
const DbDateTime created = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
const DbDateTime edited = DbDateTime::fromSecsSinceEpoch(1'700'000'500);

// The generic operations reach their columns through the record's table: asking one of a record
// whose table lacks the column does not compile.
template <typename R>
concept ServerIdLookup = requires(AppDatabase& db) {
    db.getByServerId<R>(QString());
};
// The requires body is checked for validity and never run. A call rejected by the operation's
// signature or constraints makes the concept false; an error inside the operation's body would not
// be seen here.
template <typename R>
concept PushList = requires(AppDatabase& db) {
    db.getAllForPush<R>();
};
template <typename R>
concept MemberRows = requires(AppDatabase& db) {
    db.getByWorkspace<R>(QString(), std::optional<QString>());
};
template <typename R>
concept WorkspaceRows = requires(AppDatabase& db) {
    db.getByWorkspace<R>(QString());
};
static_assert(ServerIdLookup<Page> && ServerIdLookup<TimerHistoryData> && !ServerIdLookup<ActivityLog>);
static_assert(PushList<Note> && PushList<HomeRecord> && !PushList<ActivityLog> && !PushList<Board>);
// Board tells the two workspace concepts apart: it can be listed by workspace but has no user to
// filter by, so it fails here and passes WorkspaceRows.
static_assert(MemberRows<Note> && MemberRows<WorkspaceMember> && !MemberRows<Board> &&
              !MemberRows<Workspace>);
static_assert(WorkspaceRows<Board> && WorkspaceRows<Timing> && !WorkspaceRows<Workspace>);
static_assert(WithCreatedAt<Note> && !WithCreatedAt<WorkspaceMember>);

// A change set with every required column of its table.
template <typename C> C full(const QString& id, const QString& workspace = QStringLiteral("ws1"));

// Optional columns stay absent in these specialisations, and checkFamilies depends on it: a value
// for serverId, updatedAt or needsPush here would hide what insert and replace do with absent
// columns. The default workspace comes from the primary declaration, as a specialisation cannot
// state default arguments.
template <> NotesCompanion full(const QString& id, const QString& ws) {
    NotesCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.title = QStringLiteral("Note");
    c.content = QStringLiteral("Body");
    c.deltaJson = QStringLiteral("[]");
    c.createdAt = created;
    return c;
}
template <> PagesCompanion full(const QString& id, const QString& ws) {
    PagesCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.title = QStringLiteral("Page");
    c.htmlContent = QStringLiteral("<p>x</p>");
    c.createdAt = created;
    return c;
}
template <> EventsCompanion full(const QString& id, const QString& ws) {
    EventsCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.title = QStringLiteral("Event");
    c.date = created;
    c.recurrence = QStringLiteral("none");
    c.createdAt = created;
    return c;
}
template <> AlarmsCompanion full(const QString& id, const QString& ws) {
    AlarmsCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.title = QStringLiteral("Alarm");
    c.time = QStringLiteral("07:05");
    c.createdAt = created;
    return c;
}
template <> TimelinesCompanion full(const QString& id, const QString& ws) {
    TimelinesCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.title = QStringLiteral("Timeline");
    c.createdAt = created;
    return c;
}
template <> WorkspacesCompanion full(const QString& id, const QString&) {
    WorkspacesCompanion c = WorkspacesCompanion::insert(id, QStringLiteral("W"), QStringLiteral("home"),
                                                        QStringLiteral("#123456"));
    c.createdAt = created;
    return c;
}
template <> CustomThemesCompanion full(const QString& id, const QString&) {
    CustomThemesCompanion c;
    c.id = id;
    c.name = QStringLiteral("Dusk");
    c.colorsJson = QStringLiteral("{}");
    c.createdAt = created;
    return c;
}
// Unlike the other change sets, this one names a user, which is why checkFamilies leaves members
// out of its user filter check.
template <> WorkspaceMembersCompanion full(const QString& id, const QString& ws) {
    WorkspaceMembersCompanion c;
    c.id = id;
    c.workspaceId = ws;
    c.userId = QStringLiteral("u9");
    c.userName = QStringLiteral("Kim");
    c.role = QStringLiteral("member");
    c.joinedAt = created;
    return c;
}

template <typename C> using RecordOf = typename C::RecordType;

// A failed assertion returns from this function only, so a caller must not go on after the call;
// the switch below returns it directly.
template <typename C> void checkFamilies() {
    using R = RecordOf<C>;
    FakeClock clock(QDateTime(QDate(2026, 2, 2), QTime(12, 0)));
    TestStore store;
    AppDatabase& db = store.db();

    // Insert, then mark synced: only needs_push changes.
    C first = full<C>(QStringLiteral("a"));
    first.serverId = QStringLiteral("srv");
    first.updatedAt = edited;
    run(db.insertRow(first));
    run(db.markSynced<R>(QStringLiteral("a")));
    R row = *run(db.getById<R>(QStringLiteral("a")));
    QVERIFY(!row.needsPush);
    QCOMPARE(row.updatedAt, std::optional<DbDateTime>(edited));

    // Insert-or-update of an existing id writes only the present columns.
    C again = full<C>(QStringLiteral("a"));
    // This change set lacks serverId, updatedAt and needsPush, so "srv", the edit time and the
    // cleared flag must survive; resetting needsPush to its default would make it true again.
    run(db.insertRow(again));
    row = *run(db.getById<R>(QStringLiteral("a")));
    QVERIFY(!row.needsPush);
    QCOMPARE(row.serverId, std::optional<QString>(QStringLiteral("srv")));
    QCOMPARE(row.updatedAt, std::optional<DbDateTime>(edited));

    // A replace resets absent columns that have a default and keeps the others.
    C replacement = full<C>(QStringLiteral("a"));
    // Null and absent differ: updatedAt is present as null and gets written, serverId is absent
    // without a default and keeps "srv", needsPush is absent with a default and returns to true.
    replacement.updatedAt = sqlNull;
    QVERIFY(run(db.replaceRow(replacement)));
    row = *run(db.getById<R>(QStringLiteral("a")));
    QVERIFY(row.needsPush);
    QCOMPARE(row.serverId, std::optional<QString>(QStringLiteral("srv")));
    QVERIFY(!row.updatedAt);
    // Replace only updates: for an unknown id it returns false and inserts nothing.
    QVERIFY(!run(db.replaceRow(full<C>(QStringLiteral("missing")))));
    QVERIFY(!run(db.getById<R>(QStringLiteral("missing"))));

    // The stored row as a change set names every column, nulls included: rewriting it with one
    // column changed keeps the rest, the creation time among them.
    const R stored = *run(db.getById<R>(QStringLiteral("a")));
    C rewrite = changeSetOf(stored);
    rewrite.visit([](int, const auto& field) { QVERIFY(field.isPresent()); });
    QVERIFY(rewrite.updatedAt.isNull());
    rewrite.updatedAt = edited;
    QVERIFY(run(db.replaceRow(rewrite)));
    R expected = stored;
    expected.updatedAt = edited;
    QCOMPARE(*run(db.getById<R>(QStringLiteral("a"))), expected);

    // A change set without its required columns changes nothing, on either path.
    C partial;
    // The id exists, so a plain update of these two columns could succeed. Both calls must refuse
    // before writing, which the flag still being true confirms.
    partial.id = QStringLiteral("a");
    partial.needsPush = false;
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, run(db.insertRow(partial)));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, run(db.replaceRow(partial)));
    QVERIFY(run(db.getById<R>(QStringLiteral("a")))->needsPush);

    // Rows to push, and server ids that are not unique.
    C second = full<C>(QStringLiteral("b"));
    // Sharing "srv" with row "a" makes the server id lookup ambiguous, while needsPush false keeps
    // "b" off the push list.
    second.serverId = QStringLiteral("srv");
    second.needsPush = false;
    run(db.insertRow(second));
    QList<R> toPush = run(db.getAllForPush<R>());
    // A default workspace made by the store itself may also wait for a push; without this the
    // count would not be 1 for the workspaces table.
    toPush.removeIf([](const R& r) { return r.id.startsWith(QStringLiteral("ws_default_")); });
    QCOMPARE(toPush.size(), 1);
    QCOMPARE(toPush.first().id, QStringLiteral("a"));
    // Two matches throw instead of returning either row, while no match gives an empty result.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, run(db.getByServerId<R>(QStringLiteral("srv"))));
    QVERIFY(!run(db.getByServerId<R>(QStringLiteral("other"))));

    // The user filter of workspace lists leaves out rows without that user.
    if constexpr (requires(C c) {
                      // For types without these fields the branch is discarded uninstantiated, so
                      // naming them is no error. Members have both fields, but their full always
                      // sets "u9", so no row would lack a user.
                      c.workspaceId;
                      c.userId = QString();
                  } &&
                  !std::is_same_v<C, WorkspaceMembersCompanion>) {
        C mine = full<C>(QStringLiteral("c"), QStringLiteral("ws2"));
        mine.userId = QStringLiteral("u1");
        C theirs = full<C>(QStringLiteral("d"), QStringLiteral("ws2"));
        theirs.userId = QStringLiteral("u2");
        C nobody = full<C>(QStringLiteral("e"), QStringLiteral("ws2"));
        run(db.insertRow(mine));
        run(db.insertRow(theirs));
        run(db.insertRow(nobody));
        QCOMPARE(run(db.getByWorkspace<R>(QStringLiteral("ws2"))).size(), 3);
        const QList<R> filtered = run(db.getByWorkspace<R>(QStringLiteral("ws2"), QStringLiteral("u1")));
        QCOMPARE(filtered.size(), 1);
        QCOMPARE(filtered.first().id, QStringLiteral("c"));
    }

    // The result is the number of rows removed; deleting an id that is gone gives 0 and no error.
    QCOMPARE(run(db.deleteById<R>(QStringLiteral("b"))), 1);
    QCOMPARE(run(db.deleteById<R>(QStringLiteral("b"))), 0);
}
} // namespace

class RecordFamiliesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covering another table takes an entry in this list, a case in the switch below and a
    // specialisation of full.
    void familiesBehaveAlikeOverTables_data() {
        QTest::addColumn<int>("table");
        for (TableId t :
             {TableId::Notes, TableId::Pages, TableId::Events, TableId::Alarms, TableId::Timelines,
              TableId::Workspaces, TableId::CustomThemes, TableId::WorkspaceMembers})
            QTest::newRow(tableInfo(t).sqlName) << int(t);
    }
    void familiesBehaveAlikeOverTables() {
        QFETCH(int, table);
        switch (TableId(table)) {
        case TableId::Notes:
            return checkFamilies<NotesCompanion>();
        case TableId::Pages:
            return checkFamilies<PagesCompanion>();
        case TableId::Events:
            return checkFamilies<EventsCompanion>();
        case TableId::Alarms:
            return checkFamilies<AlarmsCompanion>();
        case TableId::Timelines:
            return checkFamilies<TimelinesCompanion>();
        case TableId::Workspaces:
            return checkFamilies<WorkspacesCompanion>();
        case TableId::CustomThemes:
            return checkFamilies<CustomThemesCompanion>();
        case TableId::WorkspaceMembers:
            return checkFamilies<WorkspaceMembersCompanion>();
        // A table listed above without a case fails here instead of passing untested.
        default:
            QFAIL("no case for this table");
        }
    }

    // The insert stores 1700000000 as createdAt and the replacement leaves it out, so a kept value
    // would fail the last check. No fake clock is set because the lower bound is read from the
    // system clock.
    void replaceSetsCurrentTimeWhereTheDefaultIsNow() {
        TestStore store;
        run(store->insertRow(full<WorkspacesCompanion>(QStringLiteral("w1"))));
        WorkspacesCompanion edit = WorkspacesCompanion::insert(
            QStringLiteral("w1"), QStringLiteral("W"), QStringLiteral("home"), QStringLiteral("#123456"));
        edit.isPinned = Field<bool>::absent();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(run(store->replaceRow(edit)));
        const Workspace w = *run(store->getById<Workspace>(QStringLiteral("w1")));
        QVERIFY(!w.isPinned);
        QVERIFY(w.createdAt.toStoredSeconds() >= before);
    }

    void namedListsKeepTheirOrderAndFilters() {
        TestStore store;
        // Inserting 3, 1, 2 keeps insertion order from passing for the sorted one. The creation
        // times of 1 to 3 seconds after the epoch also put w1 ahead of a default workspace created
        // at the current time.
        for (int i : {3, 1, 2}) {
            CustomThemesCompanion t = full<CustomThemesCompanion>(QStringLiteral("t%1").arg(i));
            t.order = i;
            run(store->insertRow(t));
            WorkspacesCompanion w = full<WorkspacesCompanion>(QStringLiteral("w%1").arg(i));
            w.createdAt = DbDateTime::fromSecsSinceEpoch(i);
            run(store->insertRow(w));
        }
        QStringList themes;
        for (const CustomTheme& t : run(store->getCustomThemes()))
            themes << t.id;
        QCOMPARE(themes, (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}));
        QCOMPARE(run(store->getWorkspaces()).first().id, QStringLiteral("w1"));

        TimingsCompanion timing;
        timing.id = QStringLiteral("tm1");
        timing.workspaceId = QStringLiteral("ws1");
        timing.date = QStringLiteral("2024-05-01");
        timing.title = QStringLiteral("Plan");
        timing.createdAt = created;
        run(store->insertRow(timing));
        // The change set is reused with a new id and date. "2024-5-1" means the same day but is
        // different text, and the lookup matches text, so only tm1 is found.
        timing.id = QStringLiteral("tm2");
        timing.date = QStringLiteral("2024-5-1");
        run(store->insertRow(timing));
        const QList<Timing> day = run(store->getTimingsByWorkspaceAndDate(
            QStringLiteral("ws1"), QStringLiteral("2024-05-01"), std::nullopt));
        QCOMPARE(day.size(), 1);
        QCOMPARE(day.first().id, QStringLiteral("tm1"));
        QVERIFY(!day.first().slotted);
        QCOMPARE(day.first().startSlot, 0);

        GoalBooksCompanion book;
        book.id = QStringLiteral("gb");
        book.workspaceId = QStringLiteral("ws1");
        book.title = QStringLiteral("Book");
        book.createdAt = created;
        run(store->insertRow(book));
        GoalsCompanion goal;
        goal.id = QStringLiteral("g");
        goal.goalBookId = QStringLiteral("gb");
        goal.description = QStringLiteral("Run");
        goal.createdAt = created;
        run(store->insertRow(goal));
        // Deleting a goal book does not reach its goals: the goal can still be listed by the id of
        // the deleted book.
        run(store->deleteById<GoalBook>(QStringLiteral("gb")));
        QCOMPARE(run(store->getGoals(QStringLiteral("gb"))).size(), 1);
    }
};

TOLVANE_TEST_MAIN(RecordFamiliesTest)
#include "tst_record_families.moc"
