// Open screens follow the store in place. A list whose table takes a commit (a pull, a save made
// elsewhere) keeps its scroll, its focused card and the cards of the rows that stayed, and never
// shows the list emptied on the way; a timeline tile shows a run's share in its total at once,
// for a run uploaded here and for one pulled from another device, and the day's runs and their
// total show a pulled run at once.
#include "core/providers/selected_user_provider.h"
#include "core/utils/duration_text.h"
#include "features/goals/providers/goal_provider.h"
#include "features/goals/widgets/goal_list_widget.h"
#include "features/home/screens/home_time_detail_page.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/widgets/notes_list.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/widgets/timeline_list_widget.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/screens/timer_screen.h"
#include "features/timer/widgets/history_list.h"
#include "features/timings/providers/timing_provider.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/slot_grid.h"
#include "features/timings/widgets/timing/timing_card.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_list_screen.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "support/settle.h"
#include "support/time_zone.h"
#include "support/ui/pull_from_elsewhere.h"
#include "support/ui/view_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
const QString ws = QStringLiteral("ws_1");
// The day of the seeded, pulled and saved timings, and the day the detail page is opened for.
// Timings are counted for this day alone, so one on another date would not be seen as added.
const QString today = QStringLiteral("2025-03-07");
// The time stamp of every pulled record, both created and updated, and the time handed to each
// pull. It lies after created(), the moment given to the seeded rows.
const QString kT1 = QStringLiteral("2025-03-07T08:00:00Z");

// Seeds only the workspace and leaves the rows to each test. The providers are replaced before a
// view is opened, so the view and the test read the same notifiers on the same database.
struct Fixture : ViewFixture {
    Fixture()
        : ViewFixture(QSize(1000, 760)) {
        const auto user = registry.read(selectedUserIdProvider);
        registry.override(notesProvider, new NotesNotifier(db(), sync, user, signedInUser));
        registry.override(timingsProvider, new TimingsNotifier(db(), sync, user, signedInUser));
        registry.override(goalBooksProvider, new GoalBooksNotifier(db(), sync, user, signedInUser));
        registry.override(goalsProvider, new GoalsNotifier(db(), sync, user, signedInUser));
        registry.override(timelineProvider, new TimelineNotifier(db(), sync, user, signedInUser));
        // The timer gets the holder of the selected workspace and not its id, which is why it can
        // be made before the id is set below.
        registry.override(
            timerProvider,
            new TimerNotifier(db(), sync, registry.read(selectedWorkspaceIdProvider), user, signedInUser));
        registry.read(selectedWorkspaceIdProvider)->set(ws);
        // The pulled records name their workspace 'srv-ws', and this row ties that server id to
        // the local 'ws_1' under which the tests count.
        TestSupport::run(
            db()->customStatement(QStringLiteral("INSERT INTO workspaces (id, server_id, name, icon, color, "
                                                 "created_at, needs_push) VALUES ('ws_1', 'srv-ws', 'Home', "
                                                 "'home', '#000000', 1, 0)")));
    }

    // Rows are seeded in one transaction, as many as a long list needs.
    template <typename Companion> void seed(const QList<Companion>& rows) {
        // The rows are captured by value, so the batch has its own copies however late its
        // function is called. With one batch for all rows the database takes them in one step and
        // not in sixty.
        TestSupport::run(db()->batch([rows](Batch& batch) {
            for (const Companion& row : rows)
                batch.insert(row);
        }));
    }

    // Waits until the window is really on the screen, as focus and scroll ranges depend on a shown
    // and laid out window. A failed QVERIFY leaves only this function; the calling test goes on,
    // already marked as failed.
    void show(QWidget* view) {
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The caller names the workspace itself, because not every record has one: a workspace has
    // none, and a timeline's share names its run and timeline instead. The server id also stands
    // under "id".
    static QJsonObject wire(const QString& serverId, QJsonObject fields) {
        fields.insert(QStringLiteral("server_id"), serverId);
        fields.insert(QStringLiteral("id"), serverId);
        fields.insert(QStringLiteral("user_id"), QStringLiteral("u1"));
        fields.insert(QStringLiteral("created_at"), kT1);
        fields.insert(QStringLiteral("updated_at"), kT1);
        return fields;
    }
};

// One fixed moment for all seeded rows, in September 2020, so it does not depend on when the test
// runs. Rows of a list therefore tie on their creation time.
DbDateTime created() {
    return DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
}

// Pads the number to two digits, so numbered("n", 7) gives "n07" and sorting the ids as text
// follows the numbers. This holds up to 99; the longest list here has 60 rows.
QString numbered(const QString& prefix, int i) {
    return prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

// One list under test: how it is seeded and opened, where its scroll bar and cards are, and the
// two commits it meets.
struct Subject {
    // Has to run before open(). The workspaces subject also installs its provider in this step.
    std::function<void(Fixture&)> seed;
    // Returns the view as a plain QWidget. The callbacks below cast it back to the class made
    // here, so they must be given a view of the same subject.
    std::function<QWidget*(Fixture&)> open;
    std::function<QScrollBar*(QWidget*)> scrollBar;
    // The cards that exist, by id.
    std::function<QHash<QString, QWidget*>(QWidget*)> cards;
    // The number of rows the holder lists for the workspace.
    std::function<qsizetype(Fixture&)> listed;
    // The common base class lets one test connect to the changed signal of any of the lists. It is
    // a plain function pointer, so only a lambda without captures can be assigned.
    HolderBase* (*holder)(Fixture&);
    // A pull that brings one new row (and, for some, changes one in view).
    std::function<void(Fixture&)> pull;
    // A save made on another screen that commits to the list's table.
    std::function<void(Fixture&)> saveElsewhere;
    // Whether the list shows what the save wrote, given the rows listed before; by default one
    // more row.
    std::function<bool(Fixture&, qsizetype)> saved;
};

// Callers write the card type out, as in byId<NoteCard>, because a lambda turns into the function
// pointer idOf only when the type need not be deduced from it. If two cards had the same id, the
// later one would replace the earlier in the result.
template <typename Card> QHash<QString, QWidget*> byId(const QList<Card*>& cards, QString (*idOf)(Card*)) {
    QHash<QString, QWidget*> out;
    for (Card* card : cards)
        out.insert(idOf(card), card);
    return out;
}

// Sixty notes make the list longer than the window, so there is something to scroll and rows above
// and below the cards in view.
Subject notesSubject() {
    Subject s;
    s.seed = [](Fixture& f) {
        QList<NotesCompanion> rows;
        for (int i = 0; i < 60; ++i) {
            NotesCompanion row;
            row.id = numbered(QStringLiteral("n"), i);
            row.userId = QStringLiteral("u1");
            row.serverId = QStringLiteral("srv-") + row.id.value();
            row.workspaceId = ws;
            row.paperColor = QStringLiteral("#FFF9E6");
            row.title = QStringLiteral("Note ") + row.id.value();
            row.content = QStringLiteral("text");
            row.deltaJson = QStringLiteral("[]");
            row.isPublic = false;
            row.communityVisible = true;
            // Together with the server id set above, this makes the notes look like ones already
            // uploaded, so the commit under test is the only change.
            row.needsPush = false;
            row.createdAt = created();
            rows << row;
        }
        f.seed(rows);
    };
    s.open = [](Fixture& f) -> QWidget* { return new NotesList(f.registry, &f.window); };
    s.scrollBar = [](QWidget* view) {
        return static_cast<NotesList*>(view)->scrollArea()->verticalScrollBar();
    };
    s.cards = [](QWidget* view) {
        return byId<NoteCard>(static_cast<NotesList*>(view)->visibleCards(),
                              [](NoteCard* card) { return card->note().id; });
    };
    // Before the notes of the workspace are loaded, value() gives an empty list and the count is
    // 0. The test uses that to wait for the load.
    s.listed = [](Fixture& f) { return f.registry.read(notesProvider)->state().value(ws).size(); };
    s.holder = [](Fixture& f) -> HolderBase* { return f.registry.read(notesProvider); };
    s.pull = [](Fixture& f) {
        // No seeded note has the server id "srv-pulled" (theirs run from "srv-n00" to "srv-n59"),
        // so the pull adds a row and changes none: 60 becomes 61.
        pullFromElsewhere(
            f, QStringLiteral("notes"),
            Fixture::wire(QStringLiteral("srv-pulled"),
                          {{"workspace", "srv-ws"}, {"title", "Pulled"}, {"note", "<p>from elsewhere</p>"}}),
            kT1);
    };
    // Saves through the notifier the list reads from, without touching the list widget, just as
    // another screen would. No saved() is set, so the test waits for one more row.
    s.saveElsewhere = [](Fixture& f) {
        TestSupport::run(
            f.registry.read(notesProvider)
                ->addNote(NoteFields{ws, QStringLiteral("Saved"), QStringLiteral("text"),
                                     QStringLiteral("[]"), QStringLiteral("#FFF9E6"), false, true}));
    };
    return s;
}

Subject timingsSubject() {
    Subject s;
    s.seed = [](Fixture& f) {
        // On the same hours, so each takes a lane of its own and the day scrolls down.
        QList<TimingsCompanion> rows;
        for (int i = 0; i < 40; ++i) {
            TimingsCompanion row;
            row.id = numbered(QStringLiteral("t"), i);
            row.userId = QStringLiteral("u1");
            row.serverId = QStringLiteral("srv-") + row.id.value();
            row.workspaceId = ws;
            row.date = today;
            row.title = QStringLiteral("Timing ") + row.id.value();
            row.color = QStringLiteral("4CAF50");
            // The pulled and the saved timing use these same hours too. They join the crowded part
            // of the day, where a careless rebuild would move or replace the cards already there.
            row.timeStart = QStringLiteral("09:00:00");
            row.timeStop = QStringLiteral("11:00:00");
            row.slotted = true;
            row.startSlot = 9;
            row.endSlot = 10;
            row.needsPush = false;
            row.createdAt = created();
            rows << row;
        }
        f.seed(rows);
    };
    s.open = [](Fixture& f) -> QWidget* {
        auto* page = new TimingPage(f.registry, true, &f.window);
        // Replaces the step that opens the editor with one that does nothing, so the page stays
        // the only view in the window.
        page->setEditorOpener([](const QString&, const std::optional<QString>&, const QString&) {});
        return page;
    };
    s.scrollBar = [](QWidget* view) {
        return static_cast<TimingPage*>(view)->grid()->scrollArea()->verticalScrollBar();
    };
    s.cards = [](QWidget* view) {
        return byId<TimingCard>(static_cast<TimingPage*>(view)->grid()->cards(),
                                [](TimingCard* card) { return card->timing().id; });
    };
    // Counts one day of one workspace. The new timings carry today's date for this reason;
    // otherwise the expected count of 41 would not be reached.
    s.listed = [](Fixture& f) { return f.registry.read(timingsProvider)->timingsFor(ws, today).size(); };
    s.holder = [](Fixture& f) -> HolderBase* { return f.registry.read(timingsProvider); };
    s.pull = [](Fixture& f) {
        pullFromElsewhere(f, QStringLiteral("calendar_timings"),
                          Fixture::wire(QStringLiteral("srv-pulled"), {{"workspace", "srv-ws"},
                                                                       {"date", today},
                                                                       {"title", "Pulled"},
                                                                       {"color", "4CAF50"},
                                                                       {"time_start", "09:00:00"},
                                                                       {"time_stop", "11:00:00"},
                                                                       {"slotted", true},
                                                                       {"start_slot", 9},
                                                                       {"end_slot", 10}}),
                          kT1);
    };
    s.saveElsewhere = [](Fixture& f) {
        TestSupport::run(
            f.registry.read(timingsProvider)
                ->addTiming(NewTiming{ws, today, QStringLiteral("Saved"), QString(), QStringLiteral("4CAF50"),
                                      QString(), QStringLiteral("09:00:00"), QStringLiteral("11:00:00")}));
    };
    return s;
}

Subject goalsSubject() {
    Subject s;
    s.seed = [](Fixture& f) {
        QList<GoalBooksCompanion> books;
        // Each book gets one goal whose id is derived from the book's: "b00" holds "g-b00". The
        // save below relies on this pair.
        QList<GoalsCompanion> goals;
        for (int i = 0; i < 40; ++i) {
            GoalBooksCompanion book;
            book.id = numbered(QStringLiteral("b"), i);
            book.userId = QStringLiteral("u1");
            book.serverId = QStringLiteral("srv-") + book.id.value();
            book.workspaceId = ws;
            book.title = QStringLiteral("Book ") + book.id.value();
            book.needsPush = false;
            book.createdAt = created();
            books << book;
            GoalsCompanion goal;
            goal.id = QStringLiteral("g-") + book.id.value();
            goal.userId = QStringLiteral("u1");
            goal.goalBookId = book.id.value();
            goal.description = QStringLiteral("Goal of ") + book.id.value();
            goal.completed = false;
            goal.needsPush = false;
            goal.createdAt = created();
            goals << goal;
        }
        // Books go in before goals, so the book a goal names is already stored when the goal
        // arrives.
        f.seed(books);
        f.seed(goals);
    };
    s.open = [](Fixture& f) -> QWidget* { return new GoalListWidget(f.registry, &f.window); };
    s.scrollBar = [](QWidget* view) {
        return static_cast<GoalListWidget*>(view)->scrollArea()->verticalScrollBar();
    };
    s.cards = [](QWidget* view) {
        return byId<GoalBookCard>(static_cast<GoalListWidget*>(view)->visibleCards(),
                                  [](GoalBookCard* card) { return card->book().id; });
    };
    // Counts books and not goals. Ticking a goal leaves this number as it is, so this subject
    // needs its own saved() to tell when the save has arrived.
    s.listed = [](Fixture& f) { return f.registry.read(goalBooksProvider)->booksOf(ws).size(); };
    s.holder = [](Fixture& f) -> HolderBase* { return f.registry.read(goalBooksProvider); };
    s.pull = [](Fixture& f) {
        pullFromElsewhere(
            f, QStringLiteral("goal_books"),
            Fixture::wire(QStringLiteral("srv-pulled"), {{"workspace", "srv-ws"}, {"title", "Pulled"}}), kT1);
    };
    // A goal ticked on another screen (the dashboard).
    s.saveElsewhere = [](Fixture& f) {
        // The goal was seeded as not completed, so one toggle turns it to completed. The commit
        // goes to the goals table, while the cards being watched are those of the books.
        TestSupport::run(f.registry.read(goalsProvider)
                             ->toggleGoalCompletion(QStringLiteral("b00"), QStringLiteral("g-b00")));
    };
    // Ignores the earlier count, which a tick does not change. "b00" has a single goal, so first()
    // is the ticked one, and the check for an empty list protects first() if the goals are not
    // loaded yet.
    s.saved = [](Fixture& f, qsizetype) {
        const QList<GoalModel> goals = f.registry.read(goalsProvider)->goalsOf(QStringLiteral("b00"));
        return !goals.isEmpty() && goals.first().completed;
    };
    return s;
}

Subject workspacesSubject() {
    Subject s;
    s.seed = [](Fixture& f) {
        QList<WorkspacesCompanion> rows;
        // With the workspace of the fixture the list has 41 entries, and 42 after the commit.
        for (int i = 0; i < 40; ++i) {
            WorkspacesCompanion row = WorkspacesCompanion::insert(
                numbered(QStringLiteral("w"), i), QStringLiteral("Space %1").arg(i), QStringLiteral("home"),
                QStringLiteral("#5B4EE8"));
            row.createdAt = created();
            row.needsPush = false;
            rows << row;
        }
        f.seed(rows);
        // Made once the store holds its workspaces, as the application's is after its start.
        auto* workspaces = new WorkspaceNotifier(f.db(), f.sync);
        workspaces->follow(nullptr);
        // The provider is replaced during seeding and not in the fixture, so opening the screen or
        // counting the rows before seed() would not reach this notifier.
        f.registry.override(workspaceListProvider, workspaces);
    };
    s.open = [](Fixture& f) -> QWidget* { return new WorkspaceListScreen(f.registry, &f.window); };
    // Takes the first scroll area found among the screen's children, so the test depends on the
    // list's own being the first.
    s.scrollBar = [](QWidget* view) { return view->findChild<QScrollArea*>()->verticalScrollBar(); };
    s.cards = [](QWidget* view) {
        return byId<WorkspaceTile>(static_cast<WorkspaceListScreen*>(view)->tiles(),
                                   [](WorkspaceTile* tile) { return tile->workspaceId(); });
    };
    s.listed = [](Fixture& f) { return f.registry.read(workspaceListProvider)->state().size(); };
    s.holder = [](Fixture& f) -> HolderBase* { return f.registry.read(workspaceListProvider); };
    // The record is itself a workspace, so it names none. Its new server id makes it an additional
    // entry.
    s.pull = [](Fixture& f) {
        pullFromElsewhere(f, QStringLiteral("workspaces"),
                          Fixture::wire(QStringLiteral("srv-pulled"),
                                        {{"name", "Pulled"}, {"icon", "home"}, {"color", "#5B4EE8"}}),
                          kT1);
    };
    s.saveElsewhere = [](Fixture& f) {
        TestSupport::run(f.registry.read(workspaceListProvider)
                             ->createWorkspace(QStringLiteral("Saved"), QStringLiteral("#5B4EE8"),
                                               std::nullopt, QStringLiteral("home"), false));
    };
    return s;
}

// Any name other than the three compared here gives the goals, which is how "goals" from the data
// table is resolved.
Subject subjectNamed(const QString& name) {
    if (name == QLatin1String("workspaces"))
        return workspacesSubject();
    if (name == QLatin1String("notes"))
        return notesSubject();
    if (name == QLatin1String("timings"))
        return timingsSubject();
    return goalsSubject();
}
} // namespace

// Each test opens a view on stored rows, commits a change behind it and then looks at the same
// widgets again. Comparing widget pointers, and not only texts, is what tells an update in place
// from a rebuilt view that happens to look the same.
class ScreensFollowTheStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aListKeepsItsPlaceAcrossACommit_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("pulled");
        // Four lists with two commits each give eight cases. The pull and the save are separate
        // rows since they reach the table by different ways.
        for (const char* list : {"notes", "timings", "goals", "workspaces"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, a pull").arg(QLatin1String(list))))
                << QString::fromLatin1(list) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, a save elsewhere").arg(QLatin1String(list))))
                << QString::fromLatin1(list) << false;
        }
    }
    void aListKeepsItsPlaceAcrossACommit() {
        QFETCH(QString, list);
        QFETCH(bool, pulled);
        Fixture f;
        const Subject s = subjectNamed(list);
        // The rows are stored before the view is opened, so the list starts from its full length
        // and the commit later is the only growth.
        s.seed(f);
        QWidget* view = s.open(f);
        f.show(view);
        QTRY_VERIFY(s.listed(f) > 0);
        const qsizetype before = s.listed(f);
        QScrollBar* bar = s.scrollBar(view);
        // The scroll bar has a range only after the cards are laid out, so the middle cannot be
        // worked out earlier.
        QTRY_VERIFY(bar->maximum() > 0);
        // The middle leaves room on both sides. At either end a jump could go unnoticed, because
        // the bar limits its value to the range.
        bar->setValue(bar->maximum() / 2);
        QTRY_VERIFY(!s.cards(view).isEmpty());
        // Finishes the work left over from opening the view. Otherwise a late publication from
        // loading could be recorded below as if the commit had caused it.
        TestSupport::settle(*f.db());

        // A card in view has the focus; every card in view is watched.
        const QHash<QString, QWidget*> shown = s.cards(view);
        // The keys of a hash come in no fixed order. Once sorted, the middle one is the same card
        // on every run: of the seven ids n20 to n26, index 3 gives n23.
        QList<QString> ids = shown.keys();
        std::sort(ids.begin(), ids.end());
        QWidget* focused = shown.value(ids.at(ids.size() / 2));
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        // Read after the focus is set, because focusing a card may itself scroll the list. What
        // counts is that the commit moves nothing from here on.
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        // A QPointer turns null when its widget is destroyed. The plain pointers in shown cannot
        // tell this.
        QList<QPointer<QWidget>> watched;
        for (QWidget* card : shown)
            watched << card;

        // Every list the holder publishes meanwhile is a whole one.
        QList<qsizetype> published;
        // Takes the count at the moment of each signal. A list that is emptied and filled again
        // leaves a 0 here, although the final count is right. With the view as context the
        // connection ends when the view does.
        QObject::connect(s.holder(f), &HolderBase::changed, view, [&] { published << s.listed(f); });

        (pulled ? s.pull : s.saveElsewhere)(f);
        // Only the goals subject sets saved(); for the others the empty function counts as false
        // and one more row is awaited. A pull adds a row in all four lists, so it always takes the
        // second branch.
        if (!pulled && s.saved)
            QTRY_VERIFY(s.saved(f, before));
        else
            QTRY_COMPARE(s.listed(f), before + 1);
        // The new count may be there before the view has finished its update. Settling first means
        // the checks below see the final state and not one that is still correct only because
        // nothing has happened yet.
        TestSupport::settle(*f.db());

        QVERIFY2(!published.contains(0), "the list was emptied on the way");
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(QApplication::focusWidget(), focused);
        const QHash<QString, QWidget*> after = s.cards(view);
        // Goes over the cards seen before the commit, so a card that is new in view is allowed,
        // but each earlier id must still have the very same widget.
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        // Completes the comparison above: a new card could by chance get the address of a deleted
        // one and compare equal, but the QPointer to the deleted card would be null.
        for (const QPointer<QWidget>& card : std::as_const(watched))
            QVERIFY(card);
    }

    void aTimelineTileShowsARunsTotalAtOnce_data() {
        QTest::addColumn<bool>("pulled");
        QTest::newRow("a run uploaded here") << false;
        QTest::newRow("a run pulled from another device") << true;
    }
    void aTimelineTileShowsARunsTotalAtOnce() {
        QFETCH(bool, pulled);
        Fixture f;
        TimelinesCompanion timeline;
        timeline.id = QStringLiteral("tl");
        timeline.userId = QStringLiteral("u1");
        // The pulled share names its timeline by this server id, so both must stay the same text.
        timeline.serverId = QStringLiteral("srv-tl");
        timeline.workspaceId = ws;
        timeline.title = QStringLiteral("Study");
        timeline.needsPush = false;
        timeline.createdAt = created();
        f.seed(QList<TimelinesCompanion>{timeline});
        // An earlier run's share: the tile starts from a total of its own.
        TimerTimelinesCompanion earlier;
        // Only the share is stored, without a row for "run-0", so the ten minutes on the tile come
        // from the share itself. Its 600 seconds are the starting total of 00:10:00.
        earlier.id = QStringLiteral("share-0");
        earlier.runId = QStringLiteral("run-0");
        earlier.timelineId = QStringLiteral("tl");
        earlier.title = QStringLiteral("Study");
        earlier.startTime = DbDateTime(QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
        earlier.elapsedSeconds = 600;
        f.seed(QList<TimerTimelinesCompanion>{earlier});

        auto* tab = new TimelineListWidget(f.registry, &f.window);
        f.show(tab);
        QTRY_VERIFY(tab->cardFor(QStringLiteral("tl")));
        // This pointer is kept to the end of the test, where the tab must still return it for the
        // same timeline.
        TimelineCard* tile = tab->cardFor(QStringLiteral("tl"));
        QTRY_COMPARE(tile->totalText(), QStringLiteral("00:10:00"));

        if (pulled) {
            // The run and its share arrive in one pull. The share points to both of its parents by
            // server id: "srv-run", new in this pull, and "srv-tl", seeded above.
            pullRecordsFromElsewhere(
                f,
                QJsonObject{{QStringLiteral("timer_runs"),
                             QJsonArray{Fixture::wire(QStringLiteral("srv-run"),
                                                      {{"workspace", "srv-ws"},
                                                       {"date", "2025-03-07"},
                                                       {"start_time", "2025-03-07T08:00:00Z"},
                                                       {"total_seconds", 16},
                                                       {"upload_time", "2025-03-07T08:00:16Z"}})}},
                            {QStringLiteral("timer_timelines"),
                             QJsonArray{Fixture::wire(QStringLiteral("srv-share"),
                                                      {{"timer_run", "srv-run"},
                                                       {"timeline", "srv-tl"},
                                                       {"start_time", "2025-03-07T08:00:00Z"},
                                                       {"duration_seconds", 16},
                                                       {"upload_time", "2025-03-07T08:00:16Z"}})}}},
                kT1);
        } else {
            // The stopwatch runs 16 seconds with the timeline attached, and its run is uploaded.
            TimerNotifier* timer = f.registry.read(timerProvider);
            // The order matters: the state is loaded, the stopwatch started and the timeline
            // attached before the clock moves, so the timeline is active for all 16 seconds. The
            // fixture's clock is moved by hand, so the test does not wait for real time.
            TestSupport::run(timer->loadState(ws));
            TestSupport::run(timer->play(ws));
            timer->addActiveTimeline(ws, QStringLiteral("tl"), QStringLiteral("Study"));
            TestSupport::settle(*f.db());
            f.clock.advanceSecs(16);
            TestSupport::run(timer->upload(ws));
        }
        // The same tile, with the run's share in its total.
        QTRY_COMPARE(tile->totalText(), QStringLiteral("00:10:16"));
        // The total went from 600 to 616 seconds, that is 00:10:16. The tab must show it on the
        // card it had before the run arrived, not on a new one.
        QCOMPARE(tab->cardFor(QStringLiteral("tl")), tile);
    }

    // Today's history under the timer and a day's page list the runs of the day, with their total.
    void aPulledRunShowsAmongTheDaysRunsAtOnce_data() {
        QTest::addColumn<bool>("timerTab");
        QTest::newRow("the timer's history") << true;
        QTest::newRow("the day's page") << false;
    }
    void aPulledRunShowsAmongTheDaysRunsAtOnce() {
        QFETCH(bool, timerTab);
        // The seeded times are local and the pulled ones end in Z. With UTC as the zone both mean
        // the same clock and fall on 7 March; elsewhere a run could land on a neighbouring day.
        // The zone is set before the fixture and the times are made.
        ScopedTimeZone zone("UTC");
        Fixture f;
        TimerHistoryCompanion run;
        run.id = QStringLiteral("run-here");
        run.userId = QStringLiteral("u1");
        run.workspaceId = ws;
        run.date = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
        run.startTime = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(7, 0)));
        // Matches the times around it: a start at 07:00 and an upload at 07:10 are 600 seconds
        // apart.
        run.totalSeconds = 600;
        run.uploadTime = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(7, 10)));
        run.needsPush = false;
        run.createdAt = created();
        f.seed(QList<TimerHistoryCompanion>{run});

        // Two small readers hide which view is open, so the checks at the end are written once for
        // both. They capture the view's pointer, which stays valid because the window owns the
        // view.
        std::function<int()> rows;
        std::function<QString()> total;
        if (timerTab) {
            auto* screen = new TimerScreen(f.registry, ws, &f.window);
            f.show(screen);
            rows = [screen] { return int(screen->historyList()->model()->entries().size()); };
            total = [screen] { return screen->historyList()->totalLabel()->text(); };
        } else {
            // The page is handed the day's total of 600 seconds along with the date. After the
            // pull it must show 616, so the number given at the start is not enough.
            auto* page = new HomeTimeDetailPage(f.registry, HomeActivity{today, 600}, &f.window);
            f.show(page);
            rows = [page] { return int(page->rowTexts().size()); };
            total = [page] { return page->footerText(); };
        }
        // Waits for the seeded run first. Without this the later wait for two rows could not tell
        // a list that was updated from one that had not loaded until then.
        QTRY_COMPARE(rows(), 1);
        QCOMPARE(total(), formatDuration(600));

        // The new server id makes this a second run of the day, with 16 seconds of its own, next
        // to the one recorded here.
        pullFromElsewhere(f, QStringLiteral("timer_runs"),
                          Fixture::wire(QStringLiteral("srv-run"), {{"workspace", "srv-ws"},
                                                                    {"date", "2025-03-07"},
                                                                    {"start_time", "2025-03-07T08:00:00Z"},
                                                                    {"total_seconds", 16},
                                                                    {"upload_time", "2025-03-07T08:00:16Z"}}),
                          kT1);
        // Only the number of rows is waited for. The total is compared without another try, so it
        // has to be right as soon as the second run is listed: 600 + 16 = 616 seconds.
        QTRY_COMPARE(rows(), 2);
        QCOMPARE(total(), formatDuration(616));
    }
};

TOLVANE_TEST_MAIN(ScreensFollowTheStoreTest)
#include "tst_screens_follow_the_store.moc"
