/*
 * Drives the timer screen as a user would, with real widgets and a real database on a temporary
 * path, while the clock and the sync service are fakes. A test builds a Fixture, inserts the rows
 * it needs, calls open() and then presses controls or calls run(). What happened is read from two
 * sides: the notifier's data for the workspace, and the texts, rows and visibility of the widgets.
 * Much of the work finishes later on the event loop, so such results are awaited with QTRY_
 * macros, and plain comparisons mark what must already hold.
 */
#include "../../settings/screens/screenshot.h"
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/screens/timer_screen.h"
#include "features/timer/screens/timer_timeline_picker_page.h"
#include "features/timer/widgets/history_list.h"
#include "support/answered.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using Action = TimerButtons::Action;
// The data table below has a TimerState column, and QTest passes column values through the
// meta-type system.
Q_DECLARE_METATYPE(TimerState)

namespace {
const QString ws = QStringLiteral("ws_1");

// Member order matters here. Members are built from top to bottom and destroyed in reverse, so a
// pushed page goes first, then the window with the screen inside it, and then the registry that
// the screen refers to. The raw layout and screen pointers are owned by the window through Qt
// parenting and must not be deleted here.
struct Fixture {
    Fixture() {
        // The database and sync overrides come first because the two notifiers below are built at
        // once from what the registry returns for the database.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        // The signed-in user is fixed to "u1", the same id that seedRun() writes, so seeded runs
        // belong to this user.
        registry.override(timerProvider,
                          new TimerNotifier(registry.read(databaseProvider), sync,
                                            registry.read(selectedWorkspaceIdProvider),
                                            registry.read(selectedUserIdProvider),
                                            [] { return std::optional<QString>(QStringLiteral("u1")); }));
        registry.override(timelineProvider,
                          new TimelineNotifier(registry.read(databaseProvider), sync,
                                               registry.read(selectedUserIdProvider),
                                               [] { return std::optional<QString>(QStringLiteral("u1")); }));
        window.resize(900, 700);
        // Child widgets inherit this palette, so the screenshot shows the theme's colours.
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    TimerNotifier* timer() { return registry.read(timerProvider); }
    // Call it once per fixture: a second call would add another screen to the layout and leave the
    // member pointing at the newer one.
    TimerScreen* open() {
        // Selecting the workspace loads its timer, so the store is seeded before.
        registry.read(selectedWorkspaceIdProvider)->set(ws);
        screen = new TimerScreen(registry, ws, &window);
        // Pages the screen wants to open are kept here instead of being shown. The fixture owns
        // them, and a newly pushed page destroys the one before.
        screen->setPagePusher([this](QWidget* page) { pushed.reset(page); });
        layout->addWidget(screen);
        window.show();
        return screen;
    }
    // Stores a finished run of the given length that started at 09:05 on the fake clock's day, so
    // it counts among today's runs. Passing no upload time stores a run that was not uploaded.
    void seedRun(const QString& id, qint64 seconds, std::optional<QDateTime> upload) {
        TimerHistoryCompanion row;
        row.id = id;
        row.workspaceId = ws;
        row.userId = QStringLiteral("u1");
        row.date = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(0, 0)));
        row.startTime = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        row.totalSeconds = seconds;
        // The missing upload time is written as an explicit SQL null, so the column is set in both
        // cases.
        if (upload)
            row.uploadTime = DbDateTime(*upload);
        else
            row.uploadTime = sqlNull;
        row.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        TestSupport::run(registry.read(databaseProvider)->insertRow(row));
    }

    // Ten o'clock on the day of the seeded runs. It is declared first so that it is in place
    // before the store and the registry are built.
    FakeClock clock{QDateTime(QDate(2025, 3, 7), QTime(10, 0))};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    TimerScreen* screen = nullptr;
    // Declared last so that the page is destroyed while the window and registry still exist.
    std::unique_ptr<QWidget> pushed;
};
} // namespace

class TimerScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsFollowTheState_data() {
        QTest::addColumn<TimerState>("state");
        QTest::addColumn<bool>("selected");
        // The lists are compared with their order, so a row fixes both which controls are shown
        // and how they are arranged.
        QTest::addColumn<QList<Action>>("shown");
        QTest::newRow("initial") << TimerState::initial << false << QList<Action>{Action::Play};
        QTest::newRow("initial, a run selected")
            << TimerState::initial << true << QList<Action>{Action::DeleteSelected, Action::Play};
        QTest::newRow("running") << TimerState::running << false
                                 << QList<Action>{Action::AttachTimelines, Action::Upload, Action::Pause};
        QTest::newRow("paused") << TimerState::paused << false
                                << QList<Action>{Action::AttachTimelines, Action::Upload, Action::Resume,
                                                 Action::Stop};
    }
    void buttonsFollowTheState() {
        QFETCH(TimerState, state);
        QFETCH(bool, selected);
        QFETCH(QList<Action>, shown);
        Fixture f;
        f.open();
        // The state is set straight on the button row, past the notifier, so a combination can be
        // checked without bringing a timer into it.
        f.screen->buttons()->setState(state, selected);
        QCOMPARE(f.screen->buttons()->shownActions(), shown);
    }

    // Follows one run from start through pause to upload, and checks after the steps that the
    // notifier and the widgets agree.
    void theClockRunsAndTheControlsDriveTheTimer() {
        Fixture f;
        f.open();
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Timer"));
        QCOMPARE(f.screen->display()->text(), QStringLiteral("00  :  00  :  00"));
        // Play gets the focus first because pressing it removes it from the row. Without this the
        // focus check below would not test the hand-over.
        f.screen->buttons()->button(Action::Play)->setFocus();
        f.screen->buttons()->button(Action::Play)->click();
        QTRY_COMPARE(f.timer()->dataFor(ws).state, TimerState::running);
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(f.screen->buttons()->shownActions(),
                 (QList<Action>{Action::AttachTimelines, Action::Upload, Action::Pause}));
        // The keyboard stays in the row when the pressed control goes away.
        QVERIFY(f.screen->buttons()->isAncestorOf(QApplication::focusWidget()));
        // 3723 seconds are 1 hour, 2 minutes and 3 seconds. The clock jumps at once, but the
        // display follows on its next tick, hence the wait.
        f.clock.advanceSecs(3723);
        // The tick runs on the delay scale.
        QTRY_COMPARE(f.screen->display()->text(), QStringLiteral("01  :  02  :  03"));
        f.screen->buttons()->button(Action::Pause)->click();
        QTRY_COMPARE(f.timer()->dataFor(ws).state, TimerState::paused);
        // Nothing was seeded, so the one history entry can only be the run uploaded here.
        f.screen->buttons()->button(Action::Upload)->click();
        QTRY_COMPARE(f.timer()->dataFor(ws).history.size(), 1);
        QCOMPARE(f.screen->historyList()->model()->rowCount(), 1);
        saveScreenshot(&f.window, QStringLiteral("timer_tab"));
    }

    // The total covers both runs, uploaded or not: 600 + 1380 = 1980 seconds, which is 33 minutes.
    void theDrawerListsTodaysRunsWithTheirTotal() {
        Fixture f;
        f.seedRun(QStringLiteral("r1"), 600, QDateTime(QDate(2025, 3, 7), QTime(9, 15)));
        f.seedRun(QStringLiteral("r2"), 1380, std::nullopt);
        f.open();
        QTRY_COMPARE(f.screen->historyList()->model()->rowCount(), 2);
        QCOMPARE(f.screen->historyList()->totalLabel()->text(), QStringLiteral("00:33:00"));
        QTest::mouseClick(f.screen->historyButton(), Qt::LeftButton);
        QVERIFY(f.screen->drawer()->isVisible());
        const QList<HistoryEntry> entries = f.screen->historyList()->model()->entries();
        // Both runs start at 09:05, so the test does not rely on which of them is listed first and
        // looks the entry up by id.
        const HistoryEntry noUpload =
            entries.at(0).id == QStringLiteral("r2") ? entries.at(0) : entries.at(1);
        QCOMPARE(HistoryModel::cellTexts(noUpload).last(), QStringLiteral("—"));
        // A tap selects; the row shows the stronger tint and the delete control appears.
        QListView* view = f.screen->historyList()->view();
        // Item views receive mouse events on their viewport, and visualRect() is in viewport
        // coordinates. The drawer has to be open by now, or the row would have no place to click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 0)).center());
        QTRY_VERIFY(f.timer()->dataFor(ws).hasSelection());
        QVERIFY(f.screen->buttons()->shownActions().contains(Action::DeleteSelected));
        const QColor tint(0x40, 0x80, 0xC0);
        // The opacities are about 50 percent (128 of 255) and 30 percent (77 of 255). When both
        // flags are set the first one wins, and with neither the row stays transparent.
        QCOMPARE(HistoryCard::rowColor(tint, true, false).alpha(), 128);
        QCOMPARE(HistoryCard::rowColor(tint, false, true).alpha(), 77);
        QCOMPARE(HistoryCard::rowColor(tint, true, true).alpha(), 128);
        QCOMPARE(HistoryCard::rowColor(tint, false, false).alpha(), 0);
    }

    // Stopping a running stopwatch discards its time and deleting a run cannot be undone: both
    // ask, and a refusal keeps everything as it was.
    void stopAndDeleteAskFirst() {
        Fixture f;
        f.seedRun(QStringLiteral("r1"), 600, QDateTime(QDate(2025, 3, 7), QTime(9, 15)));
        f.open();
        QStringList asked;
        // The callback captures this by reference, so changing it later changes the reply to the
        // next question without installing a new callback.
        bool answer = false;
        f.screen->setConfirmation(
            [&](QWidget*, const QString& heading, const QString&, const QString& action) {
                asked << heading + QStringLiteral(" / ") + action;
                return answered(answer);
            });
        // Waits until the seeded run is loaded, so that the later history counts start from one.
        QTRY_COMPARE(f.screen->historyList()->model()->rowCount(), 1);
        f.screen->buttons()->button(Action::Play)->click();
        QTRY_COMPARE(f.timer()->dataFor(ws).state, TimerState::running);
        f.clock.advanceSecs(90);
        // Called directly because a running timer shows no Stop button; its row holds attach,
        // upload and pause.
        f.screen->run(Action::Stop);
        // Compared without waiting: the question has to be asked before run() returns.
        QCOMPARE(asked, QStringList{QStringLiteral("Stop the stopwatch? / Stop")});
        // Pending database work is finished first, so a stop that went ahead despite the refusal
        // would show. Waiting for "running" would prove nothing, as that is already the state.
        TestSupport::settle(*f.registry.read(databaseProvider));
        QCOMPARE(f.timer()->dataFor(ws).state, TimerState::running);
        QVERIFY(f.timer()->dataFor(ws).currentRun);
        answer = true;
        f.screen->run(Action::Stop);
        QTRY_COMPARE(f.timer()->dataFor(ws).state, TimerState::initial);

        answer = false;
        f.timer()->toggleHistorySelection(ws, QStringLiteral("r1"));
        QTRY_VERIFY(f.timer()->dataFor(ws).hasSelection());
        f.screen->run(Action::DeleteSelected);
        QCOMPARE(asked.last(), QStringLiteral("Delete Run / Delete"));
        TestSupport::settle(*f.registry.read(databaseProvider));
        // One entry means two things: the refused delete kept "r1", and the run stopped above was
        // not added to the history.
        QCOMPARE(f.timer()->dataFor(ws).history.size(), 1);
        answer = true;
        f.screen->run(Action::DeleteSelected);
        QTRY_VERIFY(f.timer()->dataFor(ws).history.isEmpty());
        // A stopwatch that holds no run stops without a question.
        const int questions = int(asked.size());
        f.screen->run(Action::Stop);
        QCOMPARE(asked.size(), questions);
    }

    void anEmptyHistorySaysSo() {
        Fixture f;
        f.open();
        QTest::mouseClick(f.screen->historyButton(), Qt::LeftButton);
        // The workspace appears in the state once its data is loaded. This tells an empty history
        // from one that has not arrived yet.
        QTRY_VERIFY(f.timer()->state().contains(ws));
        QVERIFY(f.screen->historyList()->emptyLabel()->isVisible());
        QVERIFY(!f.screen->historyList()->totalLabel()->isVisible());
    }

    // Goes from stored tracking shares through the picker's tiles to the timelines attached to the
    // running timer, and then adds a timeline while the picker is still open.
    void thePickerAttachesInTheOrderOfTapping() {
        Fixture f;
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            TimelinesCompanion row;
            row.id = id;
            row.workspaceId = ws;
            row.title = id.toUpper();
            row.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
            TestSupport::run(f.registry.read(databaseProvider)->insertRow(row));
        }
        // Earlier runs tracked 3723 s on "a" (in two shares) and nothing on the others.
        for (const auto& [rowId, seconds] :
             {std::pair{QStringLiteral("s1"), 3600}, std::pair{QStringLiteral("s2"), 123}}) {
            // No run row is stored for "old_run", so the total on the tile has to come from the
            // shares themselves: 3600 + 123 = 3723 seconds, or 01:02:03.
            TimerTimelinesCompanion share;
            share.id = rowId;
            share.runId = QStringLiteral("old_run");
            share.timelineId = QStringLiteral("a");
            share.title = QStringLiteral("A");
            share.startTime = DbDateTime(QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
            share.elapsedSeconds = seconds;
            TestSupport::run(f.registry.read(databaseProvider)->insertRow(share));
        }
        f.open();
        f.screen->buttons()->button(Action::Play)->click();
        QTRY_COMPARE(f.timer()->dataFor(ws).state, TimerState::running);
        f.screen->buttons()->button(Action::AttachTimelines)->click();
        // The button's click hands the page to the fixture at once. The cast also gives null if a
        // different page was pushed.
        auto* picker = qobject_cast<TimerTimelinePickerPage*>(f.pushed.get());
        QVERIFY(picker);
        // Two columns in 899 pixels leave a little under 450 for each tile, which is why a width
        // above 400 is expected below.
        picker->resize(899, 600);
        picker->show();
        QTRY_COMPARE(picker->cards().size(), 3);
        QCOMPARE(picker->columnCount(), 2);
        // The tiles share the page's width, even when laid out before the page was shown.
        QVERIFY(picker->cards().first()->width() > 400);
        // Each tile shows its timeline's total tracked time.
        QTRY_COMPARE(picker->totals().size(), 3);
        QStringList totals;
        for (TimelineCard* card : picker->cards())
            totals << card->timeline().id + QLatin1Char('=') + card->totalText();
        // The three timelines share one creation time, so the tile order is left out of the
        // comparison by sorting.
        totals.sort();
        QCOMPARE(totals, (QStringList{QStringLiteral("a=01:02:03"), QStringLiteral("b=00:00:00"),
                                      QStringLiteral("c=00:00:00")}));
        // The selection grows to c, a, b, and the second tap on "b" takes it out again. That
        // leaves c before a, which is neither alphabetical nor the order of insertion.
        picker->toggle(QStringLiteral("c"));
        picker->toggle(QStringLiteral("a"));
        picker->toggle(QStringLiteral("b"));
        picker->toggle(QStringLiteral("b"));
        picker->set();
        const QList<ActiveTimeline> attached = f.timer()->dataFor(ws).activeTimelines;
        QCOMPARE(attached.size(), 2);
        QCOMPARE(attached.at(0).timelineId, QStringLiteral("c"));
        QCOMPARE(attached.at(1).timelineId, QStringLiteral("a"));
        QTRY_VERIFY(f.screen->activeTimelines()->isVisible());
        // The clock was not advanced after attaching, so the first row still reads zero.
        QCOMPARE(f.screen->activeTimelines()->rowTexts().first(), QStringLiteral("C 00:00:00"));

        // The floating add button opens the editor of a new timeline; when it closes, the grid
        // offers what was added.
        std::unique_ptr<QWidget> editor;
        // The editor needs a holder of its own: putting it into the fixture's pushed page would
        // destroy the picker that is still being tested.
        picker->setPagePusher([&editor](QWidget* page) { editor.reset(page); });
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        QVERIFY(qobject_cast<TimelineAddEditPage*>(editor.get()));
        TimelinesCompanion added;
        added.id = QStringLiteral("d");
        added.workspaceId = ws;
        added.title = QStringLiteral("D");
        added.createdAt = DbDateTime(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
        // Written directly to the database while the editor is open, in place of filling in its
        // form.
        TestSupport::run(f.registry.read(databaseProvider)->insertRow(added));
        // Destroying the editor stands for closing it, and the grid is then expected to load the
        // fourth timeline.
        editor.reset();
        QTRY_COMPARE(picker->cards().size(), 4);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for the
// program to link.
TOLVANE_TEST_MAIN(TimerScreenTest)
#include "tst_timer_screen.moc"
