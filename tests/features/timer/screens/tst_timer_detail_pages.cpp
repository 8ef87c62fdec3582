/*
 * Shows the page of a finished run and the page of an attached timeline, and compares their texts,
 * sections and signals with rows put into the database or with a timer driven by a fake clock. The
 * run page gets its heading and cards from the entry it is given and its breaks and timelines from
 * the database, so the latter are awaited. Other tests start from the timer tab, which passes the
 * page it wants to open to a callback; the fixture keeps that page and the test examines it there.
 */
#include "../../settings/screens/screenshot.h"
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timer/screens/active_timeline_detail_page.h"
#include "features/timer/screens/timer_screen.h"
#include "features/timer/screens/timer_time_detail_page.h"
#include "features/timer/widgets/history_list.h"
#include "features/timer/widgets/timer_detail_widgets.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {
const QString ws = QStringLiteral("ws_1");

QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2025, 3, 7), QTime(h, m, s));
}

// Replaces the database, the sync service and the timer in the registry, so the pages reach the
// same objects that the tests seed and drive.
struct Fixture {
    Fixture() {
        // Uses a file of its own next to the test store's, so the two connections do not share one
        // database. This override must precede that of the timer, which reads the provider.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".detail"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        // The holders for the workspace and the user are taken from the registry and not created
        // here, so a selection made by a test reaches the notifier and the pages alike.
        registry.override(timerProvider,
                          new TimerNotifier(registry.read(databaseProvider), sync,
                                            registry.read(selectedWorkspaceIdProvider),
                                            registry.read(selectedUserIdProvider),
                                            [] { return std::optional<QString>(QStringLiteral("u1")); }));
        window.resize(900, 800);
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        layout = new QVBoxLayout(&window);
        // Without margins the page fills the window right to its edges.
        layout->setContentsMargins(0, 0, 0, 0);
    }
    AppDatabase* db() { return registry.read(databaseProvider); }
    TimerNotifier* timer() { return registry.read(timerProvider); }

    // The day, the start at 09:05 and the user are fixed. A run without an upload time gets an
    // explicit SQL NULL rather than a column left unset.
    void seedRun(const QString& id, qint64 seconds, std::optional<QDateTime> upload) {
        TimerHistoryCompanion row;
        row.id = id;
        row.workspaceId = ws;
        row.userId = QStringLiteral("u1");
        row.date = DbDateTime(QDate(2025, 3, 7).startOfDay());
        row.startTime = DbDateTime(at(9, 5));
        row.totalSeconds = seconds;
        if (upload)
            row.uploadTime = DbDateTime(*upload);
        else
            row.uploadTime = sqlNull;
        row.createdAt = DbDateTime(at(9, 5));
        TestSupport::run(db()->insertRow(row));
    }
    // The duration is stored as given and not worked out from the two times, so the caller has to
    // keep them in step: 09:10 to 09:15 goes with 300. No end means a break that is still open.
    void seedBreak(const QString& id, const QString& runId, const QDateTime& start,
                   std::optional<QDateTime> end, qint64 seconds) {
        TimerPausesCompanion row;
        row.id = id;
        row.runId = runId;
        row.stopTime = DbDateTime(start);
        if (end)
            row.resumeTime = DbDateTime(*end);
        else
            row.resumeTime = sqlNull;
        row.durationSeconds = seconds;
        TestSupport::run(db()->insertRow(row));
    }
    // The timeline id is derived from the row id, so different rows belong to different timelines.
    void seedTimeline(const QString& id, const QString& runId, const QString& title, qint64 seconds) {
        TimerTimelinesCompanion row;
        row.id = id;
        row.runId = runId;
        row.timelineId = QStringLiteral("tl_") + id;
        row.title = title;
        row.startTime = DbDateTime(at(9, 6));
        row.elapsedSeconds = seconds;
        TestSupport::run(db()->insertRow(row));
    }
    // The counterpart of seedRun() with the same day and start. The page takes its cards from this
    // entry, so the seconds and the upload time should match the seeded row.
    HistoryEntry entry(const QString& id, qint64 seconds, std::optional<QDateTime> upload) {
        return HistoryEntry{id, QDate(2025, 3, 7).startOfDay(), at(9, 5), seconds, upload, false};
    }
    // The layout makes the page a child of the window, which then deletes it. The concrete type is
    // kept so that the test can use the page's own methods.
    template <typename Page> Page* show(Page* page) {
        layout->addWidget(page);
        window.show();
        return page;
    }
    // The workspace is selected before the screen is built, so the timer begins loading it. The
    // screen's callback takes ownership of a page it wants to open, destroying the one opened
    // before.
    TimerScreen* openTab() {
        registry.read(selectedWorkspaceIdProvider)->set(ws);
        screen = new TimerScreen(registry, ws, &window);
        screen->setPagePusher([this](QWidget* page) { pushed.reset(page); });
        layout->addWidget(screen);
        window.show();
        return screen;
    }

    // Members are destroyed from the bottom up: first the pushed page, then the window with its
    // pages, then the registry they use, and the clock last. Moving the registry below the window
    // would leave the pages without it during their destruction.
    FakeClock clock{at(10, 0)};
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    QVBoxLayout* layout = nullptr;
    TimerScreen* screen = nullptr;
    std::unique_ptr<QWidget> pushed;
};

// Joins label and value of the cards in their order on the page, so a single comparison covers
// captions, values and order.
QStringList values(const TimerTimeDetailPage* page) {
    QStringList out;
    for (const TimerInfoCard* card : page->infoCards())
        out << card->label() + QLatin1Char('=') + card->value();
    return out;
}
} // namespace

class TimerDetailPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRunDetailShowsTheRunItsBreaksAndTimelines() {
        Fixture f;
        f.seedRun(QStringLiteral("r1"), 1380, at(9, 40));
        f.seedBreak(QStringLiteral("p1"), QStringLiteral("r1"), at(9, 10), at(9, 15), 300);
        f.seedBreak(QStringLiteral("p2"), QStringLiteral("r1"), at(9, 20), at(9, 22), 120);
        // The break that was open when the run was uploaded during a pause.
        f.seedBreak(QStringLiteral("p3"), QStringLiteral("r1"), at(9, 38), std::nullopt, 0);
        // 3723 seconds are shown as +01:02:03. The next title contains markup that has to come out
        // as typed instead of being rendered in bold.
        f.seedTimeline(QStringLiteral("t1"), QStringLiteral("r1"), QStringLiteral("Deep work"), 3723);
        f.seedTimeline(QStringLiteral("t2"), QStringLiteral("r1"), QStringLiteral("<b>Review</b>"), 60);
        // Another run's rows stay out.
        f.seedBreak(QStringLiteral("p9"), QStringLiteral("other"), at(8, 0), at(8, 1), 60);
        f.seedTimeline(QStringLiteral("t9"), QStringLiteral("other"), QStringLiteral("Elsewhere"), 60);

        auto* page =
            f.show(new TimerTimeDetailPage(f.registry, f.entry(QStringLiteral("r1"), 1380, at(9, 40))));
        // Compared before the page has loaded, since the heading and the cards need just the
        // entry. 1380 seconds give the 00:23:00.
        QCOMPARE(page->topBar()->title()->fullText(), QStringLiteral("2025-03-07 — 09:05:00"));
        QCOMPARE(values(page),
                 (QStringList{QStringLiteral("Start=09:05:00"), QStringLiteral("Duration=00:23:00"),
                              QStringLiteral("Upload=09:40:00")}));
        QTRY_VERIFY(page->isLoaded());
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Timer Detail"));
        // The columns are start, duration and end. The open break keeps its row, with a duration
        // of zero and dashes for the missing end.
        QCOMPARE(page->breaksSection()->rowTexts(),
                 (QList<QStringList>{
                     {QStringLiteral("09:10:00"), QStringLiteral("00:05:00"), QStringLiteral("09:15:00")},
                     {QStringLiteral("09:20:00"), QStringLiteral("00:02:00"), QStringLiteral("09:22:00")},
                     {QStringLiteral("09:38:00"), QStringLiteral("00:00:00"), QStringLiteral("--:--:--")}}));
        // 300 + 120 + 0 = 420 seconds. The other run's break of 60 would make it 00:08:00.
        QCOMPARE(page->breaksSection()->totalText(), QStringLiteral("00:07:00"));
        QVERIFY(!page->breaksSection()->emptyLabel()->isVisible());
        QCOMPARE(page->timelinesSection()->cellTexts(),
                 (QList<QStringList>{{QStringLiteral("Deep work"), QStringLiteral("+01:02:03")},
                                     {QStringLiteral("<b>Review</b>"), QStringLiteral("+00:01:00")}}));
        saveScreenshot(&f.window, QStringLiteral("timer_time_detail"));
    }

    void aRunWithoutBreaksOrTimelinesSaysSo() {
        Fixture f;
        f.seedRun(QStringLiteral("r1"), 600, std::nullopt);
        auto* page =
            f.show(new TimerTimeDetailPage(f.registry, f.entry(QStringLiteral("r1"), 600, std::nullopt)));
        // The last card is the upload time, which shows dashes for a run that has none.
        QCOMPARE(page->infoCards().last()->value(), QStringLiteral("--:--:--"));
        QTRY_VERIFY(page->isLoaded());
        // Checked after loading, because an empty section may claim that there are no rows only
        // once it has looked.
        QVERIFY(page->breaksSection()->emptyLabel()->isVisible());
        QCOMPARE(page->breaksSection()->emptyLabel()->text(),
                 QStringLiteral("No breaks recorded for this session."));
        QCOMPARE(page->breaksSection()->totalText(), QStringLiteral("00:00:00"));
        QVERIFY(page->timelinesSection()->emptyLabel()->isVisible());
        QCOMPARE(page->timelinesSection()->emptyLabel()->text(),
                 QStringLiteral("No timelines were attached to this session."));
    }

    void anUnreadableStoreKeepsTheProgressIndicators() {
        Fixture f;
        // Removing one table makes its query fail while the breaks could still be read. Even so,
        // neither section may count as loaded, as a half-filled page would look complete.
        TestSupport::run(f.db()->customStatement(QStringLiteral("DROP TABLE timer_timelines")));
        auto* page =
            f.show(new TimerTimeDetailPage(f.registry, f.entry(QStringLiteral("r1"), 600, std::nullopt)));
        // The flags are false from the start, so waiting for them would prove nothing. The
        // database work has to be over before they are checked.
        TestSupport::settle(*f.db());
        QVERIFY(!page->isLoaded());
        QVERIFY(!page->breaksSection()->isLoaded());
        QVERIFY(!page->timelinesSection()->isLoaded());
        QCOMPARE(page->breaksSection()->totalText(), QStringLiteral("00:00:00"));
    }

    void aHistoryRowOpensItsRun_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }
    void aHistoryRowOpensItsRun() {
        QFETCH(bool, byKeyboard);
        Fixture f;
        // Seeded before the tab opens, so the first load of the history already includes the run.
        f.seedRun(QStringLiteral("r1"), 600, at(9, 15));
        f.openTab();
        QTRY_COMPARE(f.screen->historyList()->model()->rowCount(), 1);
        f.screen->toggleDrawer();
        QListView* view = f.screen->historyList()->view();
        const QModelIndex first = view->model()->index(0, 0);
        if (byKeyboard) {
            // Enter acts on the current row, and none has been chosen at this point.
            view->setCurrentIndex(first);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            // A double click as the system delivers it: a click, then the second press.
            const QPoint centre = view->visualRect(first).center();
            // Item views receive mouse input on their viewport, and visualRect() gives positions
            // in its coordinates.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        }
        // The cast gives null when no page was opened as well as when it was of another kind, and
        // the check after it stops the test before the page is used.
        auto* page = qobject_cast<TimerTimeDetailPage*>(f.pushed.get());
        QVERIFY(page);
        QCOMPARE(page->entry().id, QStringLiteral("r1"));
        QCOMPARE(page->entry().totalSeconds, qint64(600));
    }

    void anAttachedTimelineOpensAndDetaches() {
        Fixture f;
        f.openTab();
        TimerNotifier* timer = f.timer();
        // The workspace's first load has to be over before play, so that it cannot replace the run
        // that is being started.
        QTRY_VERIFY(timer->state().contains(ws));
        TestSupport::run(timer->play(ws));
        for (const QString& title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            timer->addActiveTimeline(ws, QStringLiteral("tl_") + title, title);
        f.clock.advanceSecs(600);
        // A break does not stop the time since attaching.
        TestSupport::run(timer->pause(ws));
        f.clock.advanceSecs(3);
        QTRY_VERIFY(f.screen->activeTimelines()->isVisible());
        const QList<QPushButton*> rows = f.screen->activeTimelines()->findChildren<QPushButton*>();
        QCOMPARE(rows.size(), 3);
        // The rows stand in the order of attaching, so the middle one is B. A neighbour opened by
        // mistake would show in the title.
        rows.at(1)->click();
        auto* page = qobject_cast<ActiveTimelineDetailPage*>(f.pushed.get());
        QVERIFY(page);
        QCOMPARE(page->timeline().title, QStringLiteral("B"));
        QCOMPARE(page->topBar()->title()->fullText(), QStringLiteral("B"));
        // 600 seconds before the pause and 3 during it make 603, shown as 00 : 10 : 03. The run's
        // own net time would have stopped at 600.
        QCOMPARE(page->elapsedLabel()->text(), QStringLiteral("00 : 10 : 03"));
        // The callback merely stores the page, so the test has to show it itself. The title bar
        // takes the page's name when it is shown.
        page->resize(600, 600);
        page->show();
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Active Timeline"));
        // Back on the tab, the title bar names it again.
        f.screen->hide();
        f.screen->show();
        QCOMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Timer"));
        QSignalSpy closed(page, &ActiveTimelineDetailPage::closed);
        QTest::mouseClick(page->detachButton(), Qt::LeftButton);
        // One click removes the attachment and asks once to leave. The signal does not destroy the
        // page, which still belongs to the fixture, so it can be used again below.
        QCOMPARE(closed.size(), 1);
        QStringList left;
        for (const ActiveTimeline& t : timer->dataFor(ws).activeTimelines)
            left << t.title;
        // Taking out the middle attachment shows that the right one went and that the others kept
        // their order.
        QCOMPARE(left, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // Detaching again (the attachment is gone) changes nothing and still leaves.
        page->detach();
        QCOMPARE(closed.size(), 2);
        QCOMPARE(timer->dataFor(ws).activeTimelines.size(), 2);
    }

    // The timeline is attached under a workspace id, but no workspace is selected in the registry,
    // so the page does not know where to detach it.
    void detachingWithoutASelectedWorkspaceDoesNothing() {
        Fixture f;
        f.timer()->addActiveTimeline(ws, QStringLiteral("tl"), QStringLiteral("A"));
        const ActiveTimeline attached = f.timer()->dataFor(ws).activeTimelines.first();
        auto* page = f.show(new ActiveTimelineDetailPage(f.registry, attached));
        QSignalSpy closed(page, &ActiveTimelineDetailPage::closed);
        page->detach();
        // Unlike with an attachment that is already gone, the page stays open here: closing it
        // would suggest that the timeline had been detached.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(f.timer()->dataFor(ws).activeTimelines.size(), 1);
    }
};

TOLVANE_TEST_MAIN(TimerDetailPagesTest)
#include "tst_timer_detail_pages.moc"
