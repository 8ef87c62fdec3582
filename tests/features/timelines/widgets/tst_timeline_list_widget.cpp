/*
 * Drives a TimelineListWidget inside a window and checks its messages, column layout, entry
 * effects, totals, selection, deletion and lazy tile building. A test sets up its data and window
 * size first and calls open() afterwards, because the widget starts working from whatever state it
 * finds then. Loading is asynchronous, so tiles are awaited with the QTRY macros before they are
 * touched. Navigation and the delete question are replaced by callbacks that write into lists on
 * the fixture, where the tests read them back.
 */
#include "../../settings/screens/screenshot.h"
#include "../timeline_view_fixture.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/timelines/widgets/timeline_list_widget.h"
#include "shared/widgets/entry_animation.h"
#include "support/answered.h"
#include "support/settle.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Opening is separate from construction so that a test can seed rows, clear the workspace or
// resize the window beforehand. The callbacks capture this, so the fixture has to stay in place
// for as long as the widget lives.
struct ListFixture : TimelineViewFixture {
    // Meant to be called once per fixture: a second call would put another widget into the same
    // layout and move the list pointer to it.
    TimelineListWidget* open() {
        list = new TimelineListWidget(registry, &window);
        list->setNavigate([this](const QString& location) { pushed << location; });
        // Stands in for the dialog: the question is kept as "heading: message" and answered with
        // the value confirmDelete has at the moment of asking.
        list->setDeleteConfirmation([this](QWidget*, const QString& heading, const QString& message) {
            deleteQuestions << heading + QStringLiteral(": ") + message;
            return answered(confirmDelete);
        });
        layout->addWidget(list);
        window.show();
        return list;
    }
    // Null while the tile is not built, either because the load is still running or because the
    // row is scrolled out of view. Requires open() to have run, since list is null before.
    TimelineCard* card(const QString& id) const { return list->cardFor(id); }

    TimelineListWidget* list = nullptr;
    QStringList pushed;
    QStringList deleteQuestions;
    bool confirmDelete = true;
};
} // namespace

class TimelineListWidgetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAWorkspaceOnlyTheMessageShows() {
        ListFixture f;
        // Cleared before open(), so the very first build sees no workspace and the message can be
        // compared without waiting.
        f.registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
        f.open();
        QCOMPARE(f.list->messageLabel()->text(), QStringLiteral("No workspace selected"));
        QVERIFY(!f.list->actionRow()->isVisible());
    }

    void anEmptyWorkspaceOffersOnlyAdd() {
        ListFixture f;
        f.open();
        // The key appears even for a workspace without timelines, which tells "loaded and empty"
        // apart from "not loaded yet".
        QTRY_VERIFY(f.timelines()->state().contains(QStringLiteral("ws_1")));
        QCOMPARE(f.list->messageLabel()->text(),
                 QStringLiteral("No timelines for this day.\nTap + to add one."));
        QVERIFY(f.list->addButton()->isVisible());
        QVERIFY(!f.list->deleteButton()->isVisible());
        QTest::mouseClick(f.list->addButton(), Qt::LeftButton);
        QCOMPARE(f.pushed, QStringList{QStringLiteral("/workspace/ws_1/timeline/add")});
    }

    // The widths sit on both sides of each breakpoint: 499 still gives one column and 500 two, 899
    // still two and 900 four. There is no width here that gives three.
    void columnsFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("499") << 499 << 1;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("900") << 900 << 4;
    }
    void columnsFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        ListFixture f;
        // Five tiles are one more than the widest layout has columns, so a second row exists in
        // each case.
        for (int i = 1; i <= 5; ++i)
            f.seed(QString::number(i));
        f.window.resize(width, 700);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // The layout gives the list its width some time after show(), and the column count is only
        // meaningful once that has happened.
        QTRY_COMPARE(f.list->width(), width);
        QCOMPARE(f.list->columnCount(), columns);
        TimelineCard* first = f.card(QStringLiteral("1"));
        // Square tiles in cells 1.1 times as high as wide.
        QCOMPARE(first->width(), first->height());
        // With several columns tile 2 shares the first row, at y 0. With one column it starts a
        // cell height lower, and the 1 taken off allows for rounding: under a tile 400 wide it
        // must lie at 439 or below.
        if (columns > 1)
            QCOMPARE(f.card(QStringLiteral("2"))->y(), 0);
        else
            QVERIFY(f.card(QStringLiteral("2"))->y() >= int(first->width() * 1.1) - 1);
    }

    void eachTileEntersOnceWhenFirstShown() {
        ListFixture f;
        f.seed(QStringLiteral("1"));
        f.seed(QStringLiteral("2"));
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("2")));
        EntryAnimator* entries = f.list->entryAnimator();
        // Entering is recorded when the effect starts, not when it ends: the tile counts as
        // entered here while its EntryEffect is still attached.
        QVERIFY(entries->hasEntered(QStringLiteral("1")));
        QVERIFY(entries->hasEntered(QStringLiteral("2")));
        QVERIFY(qobject_cast<EntryEffect*>(f.card(QStringLiteral("2"))->graphicsEffect()));
        // A tile can be selected while it still enters.
        QTest::mouseClick(f.card(QStringLiteral("1")), Qt::LeftButton);
        QTRY_COMPARE(f.registry.read(selectedTimelineIdProvider)->state(),
                     std::optional<QString>(QStringLiteral("1")));
        // When no entry is running any more, the effect must also be gone from the tile, not just
        // finished.
        QTRY_COMPARE_WITH_TIMEOUT(entries->running(), 0, 2000);
        QVERIFY(!f.card(QStringLiteral("1"))->graphicsEffect());
        // A reload with a new timeline lets only the new one enter.
        f.seed(QStringLiteral("3"));
        TestSupport::run(f.timelines()->loadTimelines(QStringLiteral("ws_1")));
        QTRY_VERIFY(f.card(QStringLiteral("3")));
        // Exactly one running entry shows that the reload did not start the effect again on tiles
        // 1 and 2.
        QCOMPARE(entries->running(), 1);
        QVERIFY(!f.card(QStringLiteral("1"))->graphicsEffect());
    }

    void tilesShowTheirTotalsReadOncePerList() {
        ListFixture f;
        f.seed(QStringLiteral("1"));
        f.seed(QStringLiteral("2"));
        f.seed(QStringLiteral("3"));
        const QDateTime at(QDate(2025, 3, 7), QTime(8, 0));
        // Timeline 1 gets 3600 + 125 = 3725 seconds, shown as 01:02:05. Timeline 2 gets 360000,
        // which is 100 hours, so the hours neither wrap at 24 nor stop at two digits. Timeline 3
        // has no share and must show zeros rather than nothing.
        f.share(QStringLiteral("a"), QStringLiteral("1"), 3600, at);
        f.share(QStringLiteral("b"), QStringLiteral("1"), 125, at);
        f.share(QStringLiteral("c"), QStringLiteral("2"), 360000, at);
        f.open();
        // The expression is evaluated again on each retry and the card is null at first, so the
        // empty string stands in until the tile exists.
        QTRY_COMPARE(f.card(QStringLiteral("1")) ? f.card(QStringLiteral("1"))->totalText() : QString(),
                     QStringLiteral("01:02:05"));
        QCOMPARE(f.card(QStringLiteral("2"))->totalText(), QStringLiteral("100:00:00"));
        QCOMPARE(f.card(QStringLiteral("3"))->totalText(), QStringLiteral("00:00:00"));
        // Taken after the totals have arrived. The number itself does not matter, just that it
        // stays the same below.
        const int asked = f.list->totalsRequests();
        // Repaints, resizes and selections do not ask again.
        f.window.resize(700, 700);
        f.registry.read(selectedTimelineIdProvider)->set(QStringLiteral("2"));
        f.list->repaint();
        // Settling before the comparison gives a request started by the resize, the selection or
        // the repaint the chance to be counted.
        TestSupport::settle(*f.db());
        QCOMPARE(f.list->totalsRequests(), asked);
        saveScreenshot(&f.window, QStringLiteral("timelines_tab"));
    }

    void tapsSelectAndDoubleTapsOpen() {
        ListFixture f;
        f.seed(QStringLiteral("1"));
        f.seed(QStringLiteral("2"));
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        QTest::mouseClick(f.card(QStringLiteral("1")), Qt::LeftButton);
        // The selection after a click is awaited, while the one after the Space key further down
        // is compared at once.
        QTRY_COMPARE(f.registry.read(selectedTimelineIdProvider)->state(), QStringLiteral("1"));
        QVERIFY(f.card(QStringLiteral("1"))->isSelected());
        QVERIFY(f.list->deleteButton()->isVisible());
        QCOMPARE(f.card(QStringLiteral("1"))->backgroundColor(),
                 currentViewPalette(f.registry).color(QStringLiteral("color-primary-500"), Qt::red));
        // A second click on the selected tile clears the selection instead of setting it again.
        QTest::mouseClick(f.card(QStringLiteral("1")), Qt::LeftButton);
        QTRY_VERIFY(!f.registry.read(selectedTimelineIdProvider)->state());
        // A double tap opens and leaves the selection alone; Enter does the same.
        QTest::mouseDClick(f.card(QStringLiteral("2")), Qt::LeftButton);
        // Without this pause a selection that arrives late after the double click would go
        // unnoticed by the next check.
        TestSupport::settle(*f.db());
        QVERIFY(!f.registry.read(selectedTimelineIdProvider)->state());
        QCOMPARE(f.pushed, QStringList{QStringLiteral("/workspace/ws_1/timeline/2")});
        f.card(QStringLiteral("1"))->setFocus();
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Space);
        QCOMPARE(f.registry.read(selectedTimelineIdProvider)->state(), QStringLiteral("1"));
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Return);
        // The list already holds the route of timeline 2 from the double click, so the newest
        // entry is the one to compare.
        QCOMPARE(f.pushed.last(), QStringLiteral("/workspace/ws_1/timeline/1"));
    }

    void deleteHidesTheIconAtOnceAndTheTileAfterTheReload() {
        ListFixture f;
        f.seed(QStringLiteral("1"));
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // Selecting through the provider is enough to bring up the delete button; no tile has to
        // be clicked.
        f.registry.read(selectedTimelineIdProvider)->set(QStringLiteral("1"));
        QTest::mouseClick(f.list->deleteButton(), Qt::LeftButton);
        // Compared without waiting, because the icon has to vanish within the click itself. The
        // tile goes later, once the row is deleted and the list reloaded.
        QVERIFY(!f.list->deleteButton()->isVisible());
        QTRY_VERIFY(!f.card(QStringLiteral("1")));
        QVERIFY(TestSupport::run(f.db()->getByWorkspace<Timeline>(QStringLiteral("ws_1"))).isEmpty());
    }

    void aLongListBuildsOnlyTheTilesInView() {
        ListFixture f;
        // One batch instead of 3000 separate inserts keeps the seeding fast.
        TestSupport::run(f.db()->batch([](Batch& batch) {
            for (int i = 0; i < 3000; ++i) {
                TimelinesCompanion row;
                // Padding to five digits makes text order equal number order, from t00000 to
                // t02999. The creation times are identical, so they cannot decide which tile comes
                // first.
                row.id = QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0'));
                row.workspaceId = QStringLiteral("ws_1");
                row.title = row.id.value();
                row.createdAt = DbDateTime(QDateTime::fromSecsSinceEpoch(1'600'000'000));
                batch.insert(row);
            }
        }));
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("t00000")));
        // The bound is loose on purpose: it depends on the window size, but lies far below the
        // 3000 rows.
        QVERIFY(f.list->visibleCards().size() < 40);
        f.list->scrollArea()->verticalScrollBar()->setValue(
            f.list->scrollArea()->verticalScrollBar()->maximum());
        // Jumping to the end must build the last tile and also drop the first one, otherwise tiles
        // would pile up while scrolling.
        QTRY_VERIFY(f.card(QStringLiteral("t02999")));
        QVERIFY(!f.card(QStringLiteral("t00000")));
    }
};

TOLVANE_TEST_MAIN(TimelineListWidgetTest)
#include "tst_timeline_list_widget.moc"
