/*
 * Drives a timing page in a real window with mouse and key events, and checks both what it shows
 * and what ends up stored. The page tests share one fixture that takes seeded timings, opens the
 * page on a fixed day and records requests to open the editor. Input goes to cards, tiles, resize
 * handles and buttons; the change is then read back from the store, and from the grid or unslotted
 * area after the page has reloaded. Since loading and saving finish later, an expected change is
 * awaited with the QTRY macros, while an expected absence of change is checked after settling the
 * database. One test drives the month and year view on its own, without a page.
 */
#include "../../settings/screens/screenshot.h"
#include "core/providers/theme_provider.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/period_view.h"
#include "features/timings/widgets/timing/slot_grid.h"
#include "features/timings/widgets/timing/timing_card.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/timings/widgets/timing/unslotted_area.h"
#include "features/timings/widgets/timing/unslotted_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/entry_animation.h"
#include "support/answered.h"
#include "support/settle.h"
#include "support/ui/screenshot_looks.h"
#include "timing_view_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace TimingRules;

namespace {
// The day the page opens on and treats as today. The dates expected below, such as March 8 after
// one step forward, are counted from it.
const QString today = QStringLiteral("2025-03-07");

// Adds the page under test to the shared fixture. Call open() before cell() or card(), since both
// go through the page pointer. Seeding can come before opening, as in most tests, or after it, to
// see a reload.
struct PageFixture : TimingViewFixture {
    TimingPage* open() {
        page = new TimingPage(registry, true, &window);
        // Replaces the editor with a recorder, so a test can check which timing would open without
        // a dialog appearing. The callback holds this fixture's address, so the fixture must stay
        // alive and in place while the page can call it.
        page->setEditorOpener(
            [this](const QString& ws, const std::optional<QString>& id, const QString& date) {
                // An absent id means a new timing and is written as "<new>", which keeps it
                // distinct from any seeded id.
                opened << QStringList{ws, id.value_or(QStringLiteral("<new>")), date};
            });
        layout->addWidget(page);
        window.show();
        return page;
    }
    // The global centre of a grid cell.
    QPoint cell(int slot, int row) const {
        // Counts columns from the left, so it fits left-to-right layouts only; the right-to-left
        // tests go through slotLeft() instead. With slots 80 px wide, slot 7 has its centre at x =
        // 7 * 80 + 40 = 600 in the grid body.
        return page->grid()->body()->mapToGlobal(
            QPoint(slot * slotWidth + slotWidth / 2, row * lanePitch + cellHeight / 2));
    }
    // Null while the grid has no card for the id, so tests wait on it before use. Look the card up
    // again after a change instead of keeping the pointer across a reload.
    TimingCard* card(const QString& id) const { return page->grid()->cardFor(id); }

    // Set by open(); the window is its parent and deletes it.
    TimingPage* page = nullptr;
    // One entry per request to open the editor, in order: workspace id, timing id or "<new>",
    // date.
    QList<QStringList> opened;
};
} // namespace

// Qt Test runs the private slots as tests in the order they are declared, except those ending in
// _data, which supply rows for the test of the same name. A failed check returns from the function
// it stands in, so clean-up that must happen needs a scope guard.
class TimingPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutAWorkspaceOnlyTheMessageShows() {
        PageFixture f;
        // Cleared before the page opens, so the page starts without a workspace instead of losing
        // one.
        f.registry.read(selectedWorkspaceIdProvider)->set(std::nullopt);
        f.open();
        QVERIFY(f.page->noWorkspaceLabel()->isVisible());
        QCOMPARE(f.page->noWorkspaceLabel()->text(), QStringLiteral("No workspace selected"));
        QVERIFY(!f.page->content()->isVisible());
        f.registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("ws_1"));
        // Checked without waiting: the content must appear as soon as the workspace is selected.
        QVERIFY(f.page->content()->isVisible());
    }

    void theDayLoadsAndSplitsIntoGridAndUnslotted() {
        PageFixture f;
        // Slots 2 to 4 and 3 to 5 share slots 3 and 4, so the two timings cannot lie in one lane.
        // The third has no slots, and the fourth belongs to the next day and must not show.
        f.seed(QStringLiteral("1"), today, true, 2, 4);
        f.seed(QStringLiteral("2"), today, true, 3, 5);
        f.seed(QStringLiteral("3"), today, false, 0, 0);
        f.seed(QStringLiteral("4"), QStringLiteral("2025-03-08"), false, 0, 0);
        f.open();
        QTRY_COMPARE(f.page->grid()->cards().size(), 2);
        QCOMPARE(f.page->grid()->lanes(), (QList<int>{0, 1}));
        // Two lanes are in use and the third row is free, which leaves a place to drop a timing.
        QCOMPARE(f.page->grid()->rows(), 3);
        QCOMPARE(f.page->grid()->slotCount(), 24);
        QCOMPARE(f.page->unslottedArea()->tiles().size(), 1);
        // Slots 3 to 5 in lane 1, with a margin of 2 px on every side: x = 242, y = 50, width = 3
        // * 80 - 4 = 236.
        QCOMPARE(f.card(QStringLiteral("2"))->geometry(), QRect(3 * 80 + 2, 48 + 2, 3 * 80 - 4, 44));
        // Only the first 11 characters are compared, which is the length of "Mar 7, 2025"; the
        // rest of the pill's text is left open.
        QCOMPARE(f.page->datePill()->text().left(11), QStringLiteral("Mar 7, 2025"));
        // The day's cards enter once each; another day's timing has not been shown.
        EntryAnimator* entries = f.page->entryAnimator();
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
            QVERIFY(entries->hasEntered(id));
        QVERIFY(!entries->hasEntered(QStringLiteral("4")));
        // Waits for the entry animations to end, so the screenshot below shows the cards in their
        // final state.
        QTRY_COMPARE_WITH_TIMEOUT(entries->running(), 0, 2000);
        // Made after the page, the day's cards still follow the view chips in the Tab order, the
        // grid's before the unslotted one.
        QList<QWidget*> order;
        // Walks the focus chain from the last view chip up to the add button. Widgets that Tab
        // skips are in that chain too, so they are filtered out by their focus policy.
        for (QWidget* w = f.page->viewChips().constLast()->nextInFocusChain(); w != f.page->addButton();
             w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
        }
        const qsizetype card = order.indexOf(f.card(QStringLiteral("1")));
        QVERIFY(card >= 0);
        // A tile missing from the chain would have index -1 and fail here too, because the card's
        // index is known to be 0 or more.
        QVERIFY(card < order.indexOf(f.page->unslottedArea()->tiles().constFirst()));
        saveScreenshot(&f.window, QStringLiteral("timing_page_day"));
    }

    void theTodayPillShowsOnlyAwayFromToday() {
        PageFixture f;
        f.open();
        QVERIFY(!f.page->todayPill()->isVisible());
        // One step in the day view is one day, which is enough to leave today and bring up the
        // pill.
        QTest::mouseClick(f.page->nextButton(), Qt::LeftButton);
        QCOMPARE(f.page->selectedDate(), QDate(2025, 3, 8));
        QVERIFY(f.page->todayPill()->isVisible());
        QTest::mouseClick(f.page->todayPill(), Qt::LeftButton);
        QCOMPARE(f.page->selectedDate(), QDate(2025, 3, 7));
        QVERIFY(!f.page->todayPill()->isVisible());
        // Also in the month view.
        f.page->_switchView(ViewMode::Month);
        QVERIFY(!f.page->todayPill()->isVisible());
        // A step in the month view lands on the first day of the next month: from March 7 to April
        // 1, not April 7.
        f.page->_goToNext();
        QCOMPARE(f.page->selectedDate(), QDate(2025, 4, 1));
        QVERIFY(f.page->todayPill()->isVisible());
    }

    void theDayGridNamesHoursByTheirStart() {
        PageFixture f;
        f.open();
        QCOMPARE(f.page->grid()->slotCount(), 24);
        // A slot is one hour and is labelled with the hour it starts at, so the last of the 24
        // reads 23, not 24.
        QCOMPARE(f.page->grid()->labels().first(), QStringLiteral("00"));
        QCOMPARE(f.page->grid()->labels().last(), QStringLiteral("23"));
    }

    // A month shows each of its days with the number of timings and the time they plan; a year
    // shows the days that hold timings; a click opens the day.
    void monthAndYearShowTheirTimingsByDay() {
        PageFixture f;
        // Slotted and unslotted timings are mixed here because both must count towards their day.
        f.seed(QStringLiteral("1"), today, true, 9, 10);
        f.seed(QStringLiteral("2"), today, false, 0, 0);
        f.seed(QStringLiteral("3"), QStringLiteral("2025-03-21"), true, 14, 14);
        f.seed(QStringLiteral("4"), QStringLiteral("2025-11-02"), false, 0, 0);
        f.open();
        f.page->_switchView(ViewMode::Month);
        QVERIFY(f.page->periodView()->isVisible());
        QVERIFY(!f.page->grid()->isVisible());
        // Finds a day's button by its "date" property, since the text changes with the timings.
        // Gives null when the period has no cell for that day, which is how the year view treats
        // days without timings.
        const auto cellOf = [&](const QDate& date) -> QAbstractButton* {
            for (QAbstractButton* cell : f.page->periodView()->dayCells()) {
                if (cell->property("date").toDate() == date)
                    return cell;
            }
            return nullptr;
        };
        // The day cells can be there before the timings are loaded, showing the day number alone.
        // The line break appears with the summary, so waiting for it means the counts have
        // arrived.
        QTRY_VERIFY(cellOf(QDate(2025, 3, 7)) &&
                    cellOf(QDate(2025, 3, 7))->text().contains(QLatin1Char('\n')));
        // March has 31 days; days of the neighbouring months are not among the cells.
        QCOMPARE(f.page->periodView()->dayCells().size(), 31);
        // Both seeded timings plan 09:00-10:30 by their times.
        QCOMPARE(cellOf(QDate(2025, 3, 7))->text(), QStringLiteral("7\n2 · 03:00"));
        // This timing fills the single slot 14 yet counts for 01:30: the total comes from its
        // planned times, not from the slots it covers.
        QCOMPARE(cellOf(QDate(2025, 3, 21))->text(), QStringLiteral("21\n1 · 01:30"));
        QCOMPARE(cellOf(QDate(2025, 3, 8))->text(), QStringLiteral("8"));
        saveScreenshot(&f.window, QStringLiteral("timing_page_month"));

        f.page->_switchView(ViewMode::Year);
        // Four timings give three cells, because two of them share March 7.
        QTRY_COMPARE(f.page->periodView()->dayCells().size(), 3);
        QVERIFY(cellOf(QDate(2025, 11, 2)));
        QCOMPARE(f.page->datePill()->text().left(4), QStringLiteral("2025"));
        QVERIFY(f.page->viewChips().at(2)->isChecked());

        // The click does two things at once: it switches to the day view and selects the clicked
        // date. The day's card follows once its timings have loaded, so it alone is awaited.
        QTest::mouseClick(cellOf(QDate(2025, 3, 21)), Qt::LeftButton);
        QCOMPARE(f.page->viewMode(), ViewMode::Day);
        QCOMPARE(f.page->selectedDate(), QDate(2025, 3, 21));
        QTRY_VERIFY(f.card(QStringLiteral("3")));
    }

    // The month or year shown is a Tab stop only while it has something to scroll (the arrow
    // keys scroll it then), and is named by the period it shows.
    void thePeriodIsNamedAndATabStopOnlyWhenItScrolls() {
        // Used without a page and with no timings, so the scrolling here depends only on the size
        // of the view and the days it lays out.
        TimingPeriodView view({});
        view.setPeriod(ViewMode::Month, QDate(2025, 3, 7), {});
        auto* scroll = view.findChild<QScrollArea*>();
        QVERIFY(scroll);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(QAccessible::queryAccessibleInterface(scroll)->text(QAccessible::Name),
                 QStringLiteral("Month: March 2025"));
        // At 700 px high the month fits. The focus policy follows the layout, which may settle
        // after the window is shown, so it is awaited.
        QTRY_COMPARE(scroll->focusPolicy(), Qt::NoFocus);
        // 150 px is too low for a whole month, so there is now something to scroll and the area
        // must take focus.
        view.resize(900, 150);
        QTRY_COMPARE(scroll->focusPolicy(), Qt::StrongFocus);
        // The name must follow a change of period on the same view, not just the first period set.
        view.setPeriod(ViewMode::Year, QDate(2025, 3, 7), {});
        QCOMPARE(QAccessible::queryAccessibleInterface(scroll)->text(QAccessible::Name),
                 QStringLiteral("Year: 2025"));
    }

    void theArrowsKeepTheirPlaces() {
        PageFixture f;
        f.open();
        QTRY_VERIFY(f.page->nextButton()->isVisible());
        // Positions are taken relative to the window, so a shift in any of the layouts around the
        // buttons would show up.
        const QPoint next = f.page->nextButton()->mapTo(&f.window, QPoint());
        const QPoint previous = f.page->previousButton()->mapTo(&f.window, QPoint());
        // Away from today the "Today" pill appears; a longer date shows; back to today it goes.
        for (int i = 0; i < 12; ++i) {
            QTest::mouseClick(f.page->nextButton(), Qt::LeftButton);
            // Lets pending layout work run before the positions are read; without it the old
            // positions could be measured.
            QCoreApplication::processEvents();
            QCOMPARE(f.page->nextButton()->mapTo(&f.window, QPoint()), next);
            QCOMPARE(f.page->previousButton()->mapTo(&f.window, QPoint()), previous);
        }
        QCOMPARE(f.page->selectedDate(), QDate(2025, 3, 19));
        QTest::mouseClick(f.page->todayPill(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(f.page->nextButton()->mapTo(&f.window, QPoint()), next);
    }

    void aOneSlotTitleStaysOnOneLine() {
        PageFixture f;
        // Slots are inclusive at both ends, so 3 to 3 is one slot wide and 5 to 8 is four.
        f.seed(QStringLiteral("1"), today, true, 3, 3, QStringLiteral("Writing"));
        f.seed(QStringLiteral("2"), today, true, 5, 8, QStringLiteral("Long writing session"));
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")) && f.card(QStringLiteral("2")));
        const QStringList narrow = f.card(QStringLiteral("1"))->titleLines();
        QCOMPARE(narrow.size(), 1);
        // U+2026 is the ellipsis: the title is cut short rather than wrapped onto a second line.
        QVERIFY(narrow.first().endsWith(QChar(0x2026)));
        QVERIFY(f.card(QStringLiteral("2"))->titleLines().size() <= 2);
        // The first line holds the entire title, so four slots are wide enough to show it uncut.
        QCOMPARE(f.card(QStringLiteral("2"))->titleLines().first(), QStringLiteral("Long writing session"));
    }

    void aChosenDateIsLoadedAndThePickerRangeHoldsIt() {
        PageFixture f;
        f.seed(QStringLiteral("1"), QStringLiteral("2031-05-02"), false, 0, 0);
        f.open();
        DateRange asked;
        // Stands in for the picker dialog: it keeps the range it was offered and answers at once
        // with a fixed date.
        f.page->setDatePicker([&](QWidget*, const QDate&, const DateRange& range, bool typing) {
            asked = range;
            Q_UNUSED(typing)
            return answered(std::optional<QDate>(QDate(2031, 5, 2)));
        });
        f.page->openDatePicker();
        // The answer is ready immediately, so the page has already changed its day here; only the
        // day's timings are awaited.
        QCOMPARE(f.page->dayKey(), QStringLiteral("2031-05-02"));
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
        // Opened again from the chosen day. The range kept is now that of the second request, and
        // it must reach as far as the date the page is on.
        f.page->openDatePicker();
        QCOMPARE(asked.last, QDate(2031, 5, 2));
    }

    void draggingAnUnslottedTimingOntoAFreeCellPlacesIt() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, false, 0, 0);
        f.open();
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
        // A tile is dragged without a long press, unlike the cards on the grid, whose drags pass
        // true for it.
        dragTo(f.page->unslottedArea()->tiles().first(), f.cell(7, 1));
        QTRY_VERIFY(f.stored(QStringLiteral("1"))->slotted);
        QCOMPARE(f.stored(QStringLiteral("1"))->startSlot, 7);
        // A timing with no slots takes a single one when it is placed, so start and end are both
        // 7.
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 7);
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        QVERIFY(f.page->unslottedArea()->tiles().isEmpty());
        // It entered in the unslotted area already: on the grid it simply appears.
        QVERIFY(!f.card(QStringLiteral("1"))->graphicsEffect());
    }

    void aLongPressMovesACardAndKeepsItsSpan() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        // Blocks slot 10 in the first row, to give the first drag below an occupied target.
        f.seed(QStringLiteral("2"), today, true, 10, 10);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // A cell under a card takes no drop, the carried card's own included.
        dragTo(f.card(QStringLiteral("1")), f.cell(10, 0), true);
        // No change is expected, so there is nothing to wait for: a QTRY check would pass at once.
        // Settling gives a mistaken write time to reach the store before the check.
        TestSupport::settle(*f.db());
        QCOMPARE(f.stored(QStringLiteral("1"))->startSlot, 4);
        // Slot 5 lies under the dragged card itself, which covers 4 to 6.
        dragTo(f.card(QStringLiteral("1")), f.cell(5, 0), true);
        TestSupport::settle(*f.db());
        QCOMPARE(f.stored(QStringLiteral("1"))->startSlot, 4);
        // A free row takes it where the carried card is drawn: grabbed by its middle slot with
        // the pointer over slot 8, the card covers slots 7 to 9.
        dragTo(f.card(QStringLiteral("1")), f.cell(8, 1), true);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 7);
        // Three slots before and after: 4 to 6 has become 7 to 9.
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 9);
    }

    // Wherever the card is grabbed, the drop lands on the columns the carried card covers, in
    // either reading direction.
    void aDropLandsWhereTheCarriedCardShows_data() {
        // Six rows: both reading directions, each with the card grabbed in its first, second and
        // third slot.
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("grabbed");
        for (const bool rtl : {false, true}) {
            for (int k = 0; k < 3; ++k)
                QTest::addRow("%s, grabbed in slot %d", rtl ? "rtl" : "ltr", k) << rtl << k;
        }
    }
    void aDropLandsWhereTheCarriedCardShows() {
        QFETCH(bool, rtl);
        QFETCH(int, grabbed);
        PageFixture f;
        if (rtl)
            f.window.setLayoutDirection(Qt::RightToLeft);
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        TimingSlotGrid* grid = f.page->grid();
        // Takes the column's position from the grid, so the same slot number gives the right point
        // in both directions.
        const auto centreOf = [&](int slot, int row) {
            return grid->body()->mapToGlobal(
                QPoint(grid->slotLeft(slot) + slotWidth / 2, row * lanePitch + cellHeight / 2));
        };
        TimingCard* card = f.card(QStringLiteral("1"));
        // The card covers slots 4 to 6, so grabbed = 2 takes hold of it in slot 6.
        const QPoint grab = centreOf(4 + grabbed, 0);
        // The drag is spelt out event by event so that the preview can be checked while the button
        // is still down.
        sendMouse(card, QEvent::MouseButtonPress, grab);
        holdForLongPress(card);
        // Slot 10 lies in view at the start in both directions (the grid is wider than the window).
        const QPoint target = centreOf(10, 1);
        sendMouse(card, QEvent::MouseMove, (grab + target) / 2);
        sendMouse(card, QEvent::MouseMove, target);
        // The preview highlights the first slot the timing will take.
        QCOMPARE(grid->hoveredCell(), std::optional(qMakePair(10 - grabbed, 1)));
        // On release no button is held any more, hence NoButton.
        sendMouse(card, QEvent::MouseButtonRelease, target, Qt::NoButton);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 10 - grabbed);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 12 - grabbed);
    }

    void edgesResizeInWholeSlots() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        TimingCard* card = f.card(QStringLiteral("1"));
        // The handles must be shown before they can be dragged.
        QVERIFY(card->handlesShown());
        // Right edge: 100 px is one slot.
        dragTo(card->rightHandle(),
               card->rightHandle()->mapToGlobal(card->rightHandle()->rect().center()) + QPoint(100, 0));
        // The distance in pixels becomes a whole number of slots of 80 px: 100 px is 1.25 slots
        // and moves the edge by one, 170 px is 2.125 and moves it by two. The opposite edge must
        // stay put.
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->endSlot, 7);
        QCOMPARE(f.stored(QStringLiteral("1"))->startSlot, 4);
        // Left edge: 170 px to the left is two slots.
        card = f.card(QStringLiteral("1"));
        QTRY_COMPARE(card->geometry().x(), 4 * 80 + 2);
        dragTo(card->leftHandle(),
               card->leftHandle()->mapToGlobal(card->leftHandle()->rect().center()) - QPoint(170, 0));
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 2);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 7);
        // A drag that comes back to where it started saves nothing.
        const int writes = f.sync->syncCalls;
        card = f.card(QStringLiteral("1"));
        // The store changes before the grid is laid out again. Waiting for the card at slot 2, x =
        // 162, keeps the handle's position below from being read too early.
        QTRY_COMPARE(card->geometry().x(), 2 * 80 + 2);
        TimingResizeHandle* right = card->rightHandle();
        const QPoint at = right->mapToGlobal(right->rect().center());
        sendMouse(right, QEvent::MouseButtonPress, at);
        sendMouse(right, QEvent::MouseMove, at + QPoint(90, 0));
        // While the drag is under way the change is held by the grid as a number of slots and
        // nothing is stored yet.
        QCOMPARE(f.page->grid()->pendingEndDelta(QStringLiteral("1")), 1);
        // Back at the starting point the change is zero slots, so the release has nothing to save.
        sendMouse(right, QEvent::MouseMove, at);
        sendMouse(right, QEvent::MouseButtonRelease, at, Qt::NoButton);
        TestSupport::settle(*f.db());
        // The count of sync calls serves as the trace of a save: it must be the same as before the
        // drag.
        QCOMPARE(f.sync->syncCalls, writes);
        QCOMPARE(f.page->grid()->pendingEndDelta(QStringLiteral("1")), 0);
    }

    void droppingACardOnTheUnslottedAreaTakesItOffTheGrid() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        TimingUnslottedArea* area = f.page->unslottedArea();
        dragTo(f.card(QStringLiteral("1")), area->mapToGlobal(area->rect().center()), true);
        QTRY_VERIFY(!f.stored(QStringLiteral("1"))->slotted);
        // Taking a timing off the grid also resets both slots to 0; its old place is not kept.
        QCOMPARE(f.stored(QStringLiteral("1"))->startSlot, 0);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 0);
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
        // An unslotted timing dropped there changes nothing.
        const int syncs = f.sync->syncCalls;
        UnslottedTile* tile = f.page->unslottedArea()->tiles().first();
        // The tile is dragged from its row to another point of the same area.
        dragTo(tile, f.page->unslottedArea()->mapToGlobal(QPoint(20, 130)));
        TestSupport::settle(*f.db());
        QCOMPARE(f.sync->syncCalls, syncs);
    }

    // A day of many unslotted timings builds its rows a page at a time: scrolling near the end
    // or tabbing onto the last row built brings the next page, so every row stays reachable.
    void manyUnslottedTimingsAreBuiltAsTheyAreReached() {
        PageFixture f;
        // Two full pages and five more rows, so the third page is a partial one.
        const int count = 2 * TimingUnslottedArea::rowsPerPage + 5;
        for (int i = 0; i < count; ++i)
            f.seed(QStringLiteral("u%1").arg(i, 3, 10, QLatin1Char('0')), today, false, 0, 0);
        f.open();
        TimingUnslottedArea* area = f.page->unslottedArea();
        QTRY_COMPARE(area->tiles().size(), TimingUnslottedArea::rowsPerPage);
        // Looked up once and used to scroll to the end, which must bring the second page but not
        // the third.
        QScrollBar* bar = area->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(area->tiles().size(), 2 * TimingUnslottedArea::rowsPerPage);
        area->tiles().constLast()->setFocus();
        QTest::keyClick(area->tiles().constLast(), Qt::Key_Tab);
        // Compared without waiting: the key press itself must build the last five rows, or Tab
        // would have no next row to go to.
        QCOMPARE(area->tiles().size(), count);
        // Focus goes to the first row of the new page, whose index equals the number of rows built
        // before.
        QTRY_VERIFY(area->tiles().at(2 * TimingUnslottedArea::rowsPerPage)->hasFocus());
        // A change of the day keeps the rows built so far.
        QTest::keyClick(area->tiles().at(2), Qt::Key_Up);
        // The ids are padded to three digits, so their text order matches their number and the row
        // at index 2 is u002.
        QTRY_VERIFY(f.stored(QStringLiteral("u002"))->slotted);
        // One row fewer, and not a return to the first page: a user far down the list keeps their
        // place.
        QTRY_COMPARE(area->tiles().size(), count - 1);
    }

    // The block is named with the times it covers, so a screen reader hears where each key
    // took it.
    void theKeyboardMovesResizesAndUnslots() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // Looks the card up on each call, so the name is that of the card on the grid at that
        // moment.
        const auto heard = [&f] { return AccessibleControls::nameOf(f.card(QStringLiteral("1"))); };
        // Builds the expected text with the app's own translation of name and value, so the test
        // does not depend on how the two are joined.
        const auto named = [](const char* times) {
            return t().nameAndValue(QStringLiteral("Timing 1"), QString::fromUtf8(times));
        };
        // The end slot is included, so slots 4 to 6 last until slot 7 begins, at 07:00.
        QCOMPARE(heard(), named("04:00–07:00"));
        f.card(QStringLiteral("1"))->setFocus();
        // The arrow alone moves the whole block: both ends go up by one, 4 to 6 becoming 5 to 7.
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Right);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 5);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 7);
        // Focus survives the reload.
        QTRY_VERIFY(f.card(QStringLiteral("1")) && f.card(QStringLiteral("1"))->hasFocus());
        QTRY_COMPARE(heard(), named("05:00–08:00"));
        // With Shift the arrow moves the end only, from 7 to 8.
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Right, Qt::ShiftModifier);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->endSlot, 8);
        // Waits until the card itself carries the new end, so that the next key starts from the
        // new slots.
        QTRY_VERIFY(f.card(QStringLiteral("1")) && f.card(QStringLiteral("1"))->timing().endSlot == 8);
        QTRY_COMPARE(heard(), named("05:00–09:00"));
        // With Ctrl the arrow moves the start only, from 5 back to 4.
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Left, Qt::ControlModifier);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 4);
        QTRY_VERIFY(f.card(QStringLiteral("1")) && f.card(QStringLiteral("1"))->timing().startSlot == 4);
        // Down takes the block off the grid, and Up on its row puts it back.
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Down);
        QTRY_VERIFY(!f.stored(QStringLiteral("1"))->slotted);
        // And back onto the grid from its row.
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
        QTest::keyClick(f.page->unslottedArea()->tiles().first(), Qt::Key_Up);
        QTRY_VERIFY(f.stored(QStringLiteral("1"))->slotted);
    }

    // In a right-to-left language the slots run from the right, the edges and arrow keys follow
    // what the user sees, and the dates use the language's month names.
    void rightToLeftMirrorsTheGridAndLocalisesTheDate() {
        // A default-constructed QLocale is the current default, kept here to be put back at the
        // end.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Arabic));
        // Runs on every way out, including the early return of a failed check, so the tests after
        // this one do not run in Arabic.
        const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
        const QString march = QLocale().monthName(3, QLocale::ShortFormat);
        // Makes sure the short month name really differs from the English one; otherwise the check
        // on the date pill would prove nothing.
        QVERIFY(march != QStringLiteral("Mar"));
        PageFixture f;
        f.window.setLayoutDirection(Qt::RightToLeft);
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.seed(QStringLiteral("2"), today, false, 0, 0);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // The month's name is localised, while the digits and the order of the date stay as they
        // are in English.
        QVERIFY(f.page->datePill()->text().startsWith(march + QStringLiteral(" 7, 2025")));
        TimingSlotGrid* grid = f.page->grid();
        // Slot 0 is the rightmost column; the card covers columns 23-6 to 23-4.
        QCOMPARE(grid->slotLeft(0), 23 * 80);
        TimingCard* card = f.card(QStringLiteral("1"));
        // The card's left side is now its last slot: slot 6 lies in column 17, so x = 17 * 80 + 2
        // = 1362.
        QCOMPARE(card->geometry().x(), (23 - 6) * 80 + 2);
        // The left handle belongs to the start edge whatever the direction, so here it sits on the
        // right.
        QVERIFY(card->leftHandle()->geometry().x() > card->rightHandle()->geometry().x());
        const auto column = [&](int slot) {
            return grid->body()->mapToGlobal(QPoint(grid->slotLeft(slot) + 40, cellHeight / 2));
        };
        // Turns a point back into a slot and row, which shows that hit testing is mirrored in the
        // same way as the drawing.
        QCOMPARE(grid->cellAt(column(10)), std::optional(qMakePair(10, 0)));
        // The start edge, on the right, dragged a slot further right: one slot earlier.
        TimingResizeHandle* start = card->leftHandle();
        dragTo(start, start->mapToGlobal(start->rect().center()) + QPoint(100, 0));
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 3);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 6);
        // Left is onwards.
        QTRY_VERIFY(f.card(QStringLiteral("1")) && f.card(QStringLiteral("1"))->timing().startSlot == 3);
        f.card(QStringLiteral("1"))->setFocus();
        // The mirrored counterpart of the Right key: the block moves one slot later, from 3 to 6
        // to 4 to 7.
        QTest::keyClick(f.card(QStringLiteral("1")), Qt::Key_Left);
        QTRY_COMPARE(f.stored(QStringLiteral("1"))->startSlot, 4);
        QCOMPARE(f.stored(QStringLiteral("1"))->endSlot, 7);
        // A tile dropped on a column lands in that column's slot.
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
        // Slot 12 in the first row is free, as the card now covers 4 to 7.
        dragTo(f.page->unslottedArea()->tiles().first(), column(12));
        QTRY_VERIFY(f.stored(QStringLiteral("2"))->slotted);
        QCOMPARE(f.stored(QStringLiteral("2"))->startSlot, 12);
        // The year lists its months by the language's names.
        f.page->_switchView(ViewMode::Year);
        bool named = false;
        // Any label with the full name of March will do, since the year view is searched as a
        // whole.
        for (QLabel* label : f.page->periodView()->findChildren<QLabel*>())
            named = named || label->text() == QLocale().monthName(3, QLocale::LongFormat);
        QVERIFY(named);
    }

    void tapsSelectAndDoubleTapsOpen() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.seed(QStringLiteral("2"), today, false, 0, 0);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        // With nothing selected there is nothing to delete, so the button is hidden.
        QVERIFY(!f.page->deleteButton()->isVisible());
        QTest::mouseClick(f.card(QStringLiteral("1")), Qt::LeftButton);
        QTRY_COMPARE(f.registry.read(selectedTimingIdProvider)->state(), QStringLiteral("1"));
        QVERIFY(f.card(QStringLiteral("1"))->isSelected());
        QVERIFY(f.page->deleteButton()->isVisible());
        // Selecting the tile replaces the card's selection: one id is held for the grid and the
        // unslotted area together.
        QTest::mouseClick(f.page->unslottedArea()->tiles().first(), Qt::LeftButton);
        QTRY_COMPARE(f.registry.read(selectedTimingIdProvider)->state(), QStringLiteral("2"));
        // A second click on the selected tile clears the selection, and the delete button goes
        // with it.
        QTest::mouseClick(f.page->unslottedArea()->tiles().first(), Qt::LeftButton);
        QTRY_VERIFY(!f.registry.read(selectedTimingIdProvider)->state());
        QVERIFY(!f.page->deleteButton()->isVisible());
        // A double tap opens without selecting.
        QTest::mouseDClick(f.card(QStringLiteral("1")), Qt::LeftButton);
        // Leaves time for a late selection from the clicks of the double tap to show before it is
        // ruled out.
        TestSupport::settle(*f.db());
        QVERIFY(!f.registry.read(selectedTimingIdProvider)->state());
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.first(), (QStringList{QStringLiteral("ws_1"), QStringLiteral("1"), today}));
        QTest::mouseClick(f.page->addButton(), Qt::LeftButton);
        // A new timing is opened for the day shown, without an id.
        QCOMPARE(f.opened.last(), (QStringList{QStringLiteral("ws_1"), QStringLiteral("<new>"), today}));
    }

    void deleteRemovesTheSelectedTiming() {
        PageFixture f;
        f.seed(QStringLiteral("1"), today, true, 4, 6);
        f.open();
        QTRY_VERIFY(f.card(QStringLiteral("1")));
        f.registry.read(selectedTimingIdProvider)->set(QStringLiteral("1"));
        // Asked first; keeping it changes nothing.
        QStringList asked;
        // Captured by reference below, so changing it later changes what the same callback
        // answers.
        bool answer = false;
        f.page->setDeleteConfirmation([&](QWidget*, const QString& heading, const QString& message) {
            asked << heading << message;
            return answered(answer);
        });
        QTest::mouseClick(f.page->deleteButton(), Qt::LeftButton);
        QCOMPARE(asked, (QStringList{QStringLiteral("Delete Timing"),
                                     QStringLiteral("Are you sure you want to delete \"Timing 1\"?")}));
        // After a refusal neither the timing nor the selection may change, so the store is settled
        // before both are checked.
        TestSupport::settle(*f.db());
        QVERIFY(f.stored(QStringLiteral("1")));
        QCOMPARE(f.registry.read(selectedTimingIdProvider)->state(), QStringLiteral("1"));
        answer = true;
        QTest::mouseClick(f.page->deleteButton(), Qt::LeftButton);
        // The selection is gone as soon as the click returns, whereas the store and the grid
        // follow later and are awaited.
        QVERIFY(!f.registry.read(selectedTimingIdProvider)->state());
        QTRY_VERIFY(!f.stored(QStringLiteral("1")));
        QTRY_VERIFY(f.page->grid()->cards().isEmpty());
    }

    // A planned day and its month in a light and a dark palette and in Arabic, for a look under
    // a real display (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("timings"))) {
            // Set before the fixture is built, so the page is created in the language of the
            // picture.
            enterLanguage(shot.locale);
            // A new fixture for each look, so the edits made for one set of pictures do not carry
            // over into the next.
            PageFixture f;
            applyPalette(f.registry, f.window, shot.palette);
            f.seed(QStringLiteral("1"), today, true, 9, 10, QStringLiteral("Write the report"));
            f.seed(QStringLiteral("2"), today, true, 12, 12, QStringLiteral("Lunch"));
            f.seed(QStringLiteral("3"), today, true, 14, 16, QStringLiteral("Review"));
            f.seed(QStringLiteral("4"), today, false, 0, 0, QStringLiteral("Call the bank"));
            f.seed(QStringLiteral("5"), QStringLiteral("2025-03-12"), true, 8, 9, QStringLiteral("Gym"));
            f.open();
            // Three cards only: the fourth timing has no slots yet and the fifth is on March 12,
            // there for the month picture.
            QTRY_COMPARE(f.page->grid()->cards().size(), 3);
            saveScreenshot(&f.window, shot.name + QStringLiteral("_day"));

            // The day planned by mouse (the call dragged onto the grid) and by keyboard (lunch
            // moved on by an hour).
            TimingSlotGrid* grid = f.page->grid();
            // Dropped on the second row because slot 10 in the first is covered by the report,
            // which runs from 9 to 10. The column comes from slotLeft(), as some looks are
            // mirrored.
            dragTo(f.page->unslottedArea()->tiles().first(),
                   grid->body()->mapToGlobal(
                       QPoint(grid->slotLeft(10) + slotWidth / 2, lanePitch + cellHeight / 2)));
            QTRY_VERIFY(f.stored(QStringLiteral("4"))->slotted);
            QTRY_VERIFY(f.card(QStringLiteral("2")));
            f.card(QStringLiteral("2"))->setFocus();
            QTest::keyClick(f.card(QStringLiteral("2")), Qt::Key_Right);
            // The Right key leads to slot 13 from left to right but to slot 11 from right to left,
            // so only a change is checked.
            QTRY_VERIFY(f.stored(QStringLiteral("2"))->startSlot != 12);
            QTRY_COMPARE(f.page->grid()->cards().size(), 4);
            saveScreenshot(&f.window, shot.name + QStringLiteral("_planned"));

            // Deleting asks first: kept once, then deleted.
            f.registry.read(selectedTimingIdProvider)->set(QStringLiteral("3"));
            QTRY_VERIFY(f.page->deleteButton()->isVisible());
            for (const bool confirm : {false, true}) {
                // The question is open when the click returns.
                QTest::mouseClick(f.page->deleteButton(), Qt::LeftButton);
                // No confirmation callback is set in this test, so the page opens its own modal
                // dialog, found here as the active one.
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                // Gives the dialog time to appear fully before its picture is taken.
                QTest::qWait(300);
                if (!confirm)
                    saveScreenshot(dialog, shot.name + QStringLiteral("_delete"));
                bool answered = false;
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    // When confirming, picks the first button with the delete text; otherwise the
                    // first one without it. The flag is tested first, so no button is touched
                    // after the click, when the dialog may already be closing.
                    if (!answered && (button->text() == t().delete_()) == confirm) {
                        button->click();
                        answered = true;
                    }
                }
                QVERIFY(answered);
                TestSupport::settle(*f.db());
                // Still stored after the first round and gone after the second.
                QCOMPARE(f.stored(QStringLiteral("3")).has_value(), !confirm);
            }
            // Four cards after the planning, less the deleted one.
            QTRY_COMPARE(f.page->grid()->cards().size(), 3);
            saveScreenshot(&f.window, shot.name + QStringLiteral("_deleted"));
            f.page->_switchView(ViewMode::Month);
            QTRY_VERIFY(!f.page->periodView()->dayCells().isEmpty());
            saveScreenshot(&f.window, shot.name + QStringLiteral("_month"));
        }
        // The other tests compare English texts, so the language goes back to English after the
        // last look.
        enterLanguage(AppLocale::en);
    }

    void aSyncReloadsTheDay() {
        PageFixture f;
        f.open();
        // Waits until the first load of the day is in the state. The timing seeded next can then
        // only reach the page through a reload.
        QTRY_VERIFY(f.timings()->state().contains(TimingsNotifier::mapKey(QStringLiteral("ws_1"), today)));
        f.seed(QStringLiteral("1"), today, false, 0, 0);
        QTRY_COMPARE(f.page->unslottedArea()->tiles().size(), 1);
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
TOLVANE_TEST_MAIN(TimingPageTest)
#include "tst_timing_page.moc"
