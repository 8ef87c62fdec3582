/*
 * Tests the page that creates and edits a timeline, including its history of timed runs.
 * EditorFixture builds the page in a window, hands it fake file dialogs and counts its requests to
 * go back; open() then waits for loading to finish, so a timeline has to be stored before it for
 * the page to find it. From there a test changes fields or tabs, saves or picks a file, and
 * compares the page, the store and the title bar.
 */
#include "../../settings/screens/screenshot.h"
#include "../timeline_view_fixture.h"
#include "core/providers/title_bar_provider.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timer/providers/timer_provider.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"
#include "support/fake_platform.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>

namespace {
struct EditorFixture : TimelineViewFixture {
    // Without an id the page opens for a new timeline, with one it opens that timeline for
    // editing. Each call creates another page and moves the editor pointer to it, so a test that
    // opens repeatedly deletes the earlier page itself.
    void open(std::optional<QString> id) {
        editor = new TimelineAddEditPage(registry, QStringLiteral("ws_1"), std::move(id), &window);
        editor->setBackStep([this] { ++backSteps; });
        editor->setFileDialogs(&dialogs);
        layout->addWidget(editor);
        window.show();
        QTRY_VERIFY(!editor->isLoading());
    }

    FakeFileDialogs dialogs;
    TimelineAddEditPage* editor = nullptr;
    int backSteps = 0;
};
} // namespace

class TimelineAddEditPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What screen readers are told, as the application tells them.
    void initTestCase() { AppKeyboard::install(); }

    void aNewTimelineHasNoHistoryAndIsCreated() {
        EditorFixture f;
        f.open(std::nullopt);
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Timeline"));
        QVERIFY(!f.editor->tabStrip());
        QCOMPARE(f.editor->timeExpect(), QStringLiteral("00:00:00"));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Create")));
        // The spaces around the title check that saving trims it: the stored title is Reading.
        f.editor->titleField()->setText(QStringLiteral(" Reading "));
        f.editor->setTimeExpect(QStringLiteral("01:30:00"));
        // _save() is called directly because its result can be run to the end, so the row is
        // written before the store is read.
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.backSteps, 1);
        const QList<Timeline> rows =
            TestSupport::run(f.db()->getByWorkspace<Timeline>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, QStringLiteral("Reading"));
        QCOMPARE(rows.first().timeExpect, QStringLiteral("01:30:00"));
        QCOMPARE(rows.first().timeToSpendIn, QString());
    }

    // The expected time is set with the keys and a screen reader's actions, and saved as shown.
    void theExpectedTimeIsSetWithoutAMouse() {
        EditorFixture f;
        f.open(std::nullopt);
        f.window.activateWindow();
        // Without an active window there may be no focus widget, and the key clicks below would
        // have no target.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.editor->titleField()->setText(QStringLiteral("Reading"));
        const QList<TimePickerColumn*> wheels = f.editor->expectedPicker()->columns();
        wheels.first()->setFocus(Qt::TabFocusReason);
        // The focus widget is looked up again for each key, as Right moves the focus. 1 sets the
        // hours to 01, Right goes to the minutes and PageUp raises them by ten; with the single
        // step on the seconds below this gives 01:10:01.
        for (const Qt::Key key : {Qt::Key_1, Qt::Key_Right, Qt::Key_PageUp})
            QTest::keyClick(QApplication::focusWidget(), key);
        QAccessibleInterface* seconds = QAccessible::queryAccessibleInterface(wheels.last());
        QCOMPARE(seconds->text(QAccessible::Description), QStringLiteral("Expected Time"));
        seconds->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        TestSupport::run(f.editor->_save());
        const QList<Timeline> rows =
            TestSupport::run(f.db()->getByWorkspace<Timeline>(QStringLiteral("ws_1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().timeExpect, std::optional<QString>(QStringLiteral("01:10:01")));
    }

    void aPickedFileReplacesTheTimeToSpendIn() {
        EditorFixture f;
        f.open(std::nullopt);
        f.editor->timeSpendField()->setText(QStringLiteral("typed"));
        // Only one answer is queued, so the second pick finds the queue empty, which counts as
        // cancelling.
        f.dialogs.answers.enqueue(QStringLiteral("C:\\Users\\me\\plan.pdf"));
        TestSupport::run(f.editor->_pickFile());
        QCOMPARE(f.editor->timeSpendField()->text(), QStringLiteral("C:\\Users\\me\\plan.pdf"));
        // Cancelling changes nothing.
        TestSupport::run(f.editor->_pickFile());
        QCOMPARE(f.editor->timeSpendField()->text(), QStringLiteral("C:\\Users\\me\\plan.pdf"));
    }

    void anUnloadedTimelineIsReadFromTheStoreWithItsHistory() {
        EditorFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Deep work"), QStringLiteral("02:00:00"));
        f.share(QStringLiteral("a"), QStringLiteral("1"), 65, QDateTime(QDate(2025, 3, 5), QTime(7, 4, 3)));
        f.share(QStringLiteral("b"), QStringLiteral("1"), 3600, QDateTime(QDate(2025, 3, 6), QTime(14, 0)));
        f.share(QStringLiteral("c"), QStringLiteral("1"), 59,
                QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59)));
        f.open(QStringLiteral("1"));
        QVERIFY(!f.editor->isNotFound());
        QCOMPARE(f.editor->titleField()->text(), QStringLiteral("Deep work"));
        QCOMPARE(f.editor->expectedPicker()->text(), QStringLiteral("02:00:00"));
        QVERIFY(f.editor->tabStrip());
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Edit Timeline"));
        QVERIFY(f.editor->saveButton()->text().endsWith(QStringLiteral("Update")));

        QTest::mouseClick(f.editor->historyTabButton(), Qt::LeftButton);
        QCOMPARE(f.editor->selectedTab(), 1);
        QVERIFY(!f.editor->saveButton()->isVisible());
        // The tab pointer is tested first because the history tab may not exist yet right after
        // the click.
        QTRY_VERIFY(f.editor->historyTab() && !f.editor->historyTab()->isLoading());
        const QList<TimelineHistoryTab::Row> rows = f.editor->historyTab()->rows();
        QCOMPARE(rows.size(), 3);
        // 65 seconds is 1 minute 5 seconds, 3600 is exactly one hour, and 59 stays just below a
        // minute, so the carry between the places is covered.
        QCOMPARE(rows.at(0).duration, QStringLiteral("00:01:05"));
        QCOMPARE(rows.at(1).duration, QStringLiteral("01:00:00"));
        QCOMPARE(rows.at(2).duration, QStringLiteral("00:00:59"));
        QCOMPARE(rows.at(0).day, QStringLiteral("2025-03-05"));
        QCOMPARE(rows.at(0).time, QStringLiteral("07:04:03"));
        QCOMPARE(rows.at(0).background, rows.at(2).background);
        QVERIFY(rows.at(0).background != rows.at(1).background);
        saveScreenshot(&f.window, QStringLiteral("timeline_history"));
        QTest::mouseClick(f.editor->editTabButton(), Qt::LeftButton);
        QVERIFY(f.editor->saveButton()->isVisible());
    }

    // The stopwatch stores the timelines of its run as soon as they are attached: until the run
    // ends, the history shows it as running, not as a finished run of 00:00:00.
    void aRunStillBeingTimedShowsAsRunning() {
        EditorFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("Deep work"));
        TimerNotifier timer(f.db(), f.sync, f.registry.read(selectedWorkspaceIdProvider),
                            f.registry.read(selectedUserIdProvider), TimelineViewFixture::signedInUser);
        const QString ws = QStringLiteral("ws_1");
        TestSupport::run(timer.play(ws));
        timer.addActiveTimeline(ws, QStringLiteral("1"), QStringLiteral("Deep work"));
        // addActiveTimeline() is not waited for, so the stored row is polled before the history is
        // opened.
        QTRY_COMPARE(TestSupport::run(f.db()->getTimerTimelinesForTimeline(QStringLiteral("1"))).size(), 1);
        // Opens a new page, reads its history and deletes the page again, so each call shows the
        // store as it is then. The rows are copied out before the delete, and editor must not be
        // used afterwards until open() sets it again.
        const auto history = [&f] {
            f.open(QStringLiteral("1"));
            f.editor->selectTab(1);
            // QTRY_VERIFY returns without a value when it fails, which a lambda returning rows
            // cannot do, so it sits in an inner lambda of its own.
            [&f] { QTRY_VERIFY(f.editor->historyTab() && !f.editor->historyTab()->isLoading()); }();
            const QList<TimelineHistoryTab::Row> rows = f.editor->historyTab()->rows();
            delete f.editor;
            return rows;
        };
        const QList<TimelineHistoryTab::Row> running = history();
        QCOMPARE(running.size(), 1);
        QCOMPARE(running.first().duration, QStringLiteral("Timer running"));
        // The row shows when the run began; the clock has not moved since play().
        QCOMPARE(running.first().time, QStringLiteral("09:30:00"));

        // Paused, the run is still being timed.
        f.clock.advanceSecs(30);
        TestSupport::run(timer.pause(ws));
        QCOMPARE(history().first().duration, QStringLiteral("Timer running"));
        TestSupport::run(timer.play(ws));
        f.clock.advanceSecs(35);
        // The open tab shows the run's share once the run is uploaded, without being opened again.
        f.open(QStringLiteral("1"));
        f.editor->selectTab(1);
        QTRY_VERIFY(f.editor->historyTab() && !f.editor->historyTab()->isLoading());
        QCOMPARE(f.editor->historyTab()->rows().first().duration, QStringLiteral("Timer running"));
        TestSupport::run(timer.upload(ws));
        // 30 seconds before the pause and 35 after it make 65, shown as 00:01:05. The row is
        // polled because the open tab may refresh only after upload() has finished.
        QTRY_COMPARE(f.editor->historyTab()->rows().first().duration, QStringLiteral("00:01:05"));
        QCOMPARE(f.editor->historyTab()->rows().size(), 1);
    }

    void aTimelineWithoutRunsSaysSo() {
        EditorFixture f;
        f.seed(QStringLiteral("1"));
        f.open(QStringLiteral("1"));
        f.editor->selectTab(1);
        QTRY_VERIFY(f.editor->historyTab() && !f.editor->historyTab()->isLoading());
        QVERIFY(f.editor->historyTab()->emptyLabel()->isVisible());
        QCOMPARE(f.editor->historyTab()->emptyLabel()->text(), QStringLiteral("No timer sessions yet"));
    }

    void editingKeepsIdentityAndAnUnknownIdIsNotFound() {
        EditorFixture f;
        f.seed(QStringLiteral("1"));
        f.open(QStringLiteral("1"));
        f.editor->titleField()->setText(QStringLiteral("Renamed"));
        TestSupport::run(f.editor->_save());
        QCOMPARE(f.backSteps, 1);
        QCOMPARE(TestSupport::run(f.db()->getById<Timeline>(QStringLiteral("1")))->title,
                 QStringLiteral("Renamed"));
        // Still one row: saving updated the timeline instead of adding another.
        QCOMPARE(TestSupport::run(f.db()->getByWorkspace<Timeline>(QStringLiteral("ws_1"))).size(), 1);

        // A second fixture has its own store, so an empty result at the end shows that saving on
        // the not-found page wrote nothing.
        EditorFixture g;
        g.open(QStringLiteral("nowhere"));
        QVERIFY(g.editor->isNotFound());
        // The not-found page has no title field, so callers of titleField() have to allow for
        // null.
        QVERIFY(!g.editor->titleField());
        TestSupport::run(g.editor->_save());
        QVERIFY(TestSupport::run(g.db()->getByWorkspace<Timeline>(QStringLiteral("ws_1"))).isEmpty());
    }
};

TOLVANE_TEST_MAIN(TimelineAddEditPageTest)
#include "tst_timeline_add_edit_page.moc"
