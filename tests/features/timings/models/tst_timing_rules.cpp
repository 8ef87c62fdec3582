/*
 * Checks the rules that place timings on a grid of slots and turn slots into times, dates and
 * texts. The functions take plain values and return plain values, so no widget or store is
 * involved. Most tests come in pairs: a function ending in _data fills a table, and the one of the
 * same name runs once per row. Slot spans include both ends throughout, so slots 4 to 6 are three
 * slots. Two of the tests also look at the row's name to choose their setup, so renaming those
 * rows changes what is tested.
 */
#include "core/utils/duration_text.h"
#include "features/timings/models/timing_rules.h"
#include "support/test_main.h"
#include "support/time_zone.h"

using namespace TimingRules;

// Needed so that view modes and optional spans can be columns of the data tables.
Q_DECLARE_METATYPE(TimingRules::ViewMode)
Q_DECLARE_METATYPE(std::optional<TimingRules::SlotSpan>)

namespace {
// Builds a slotted timing with both ends included and no times set. Tests that need a date or
// times add them afterwards.
TimingModel span(const QString& id, int start, int end) {
    TimingModel t;
    t.id = id;
    t.slotted = true;
    t.startSlot = start;
    t.endSlot = end;
    return t;
}

// The pixel x, from the grid's left edge, of a column's left edge as the grid draws it.
int columnLeft(int slot, bool rtl, int slotCount = 24) {
    // In a right-to-left grid slot 0 is the rightmost column. With 24 slots of 80 pixels its left
    // edge is at 23 * 80 = 1840, while left to right it is at 0.
    return (rtl ? slotCount - 1 - slot : slot) * slotWidth;
}
} // namespace

class TimingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizesDayKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a day key stays") << QStringLiteral("2025-03-07") << QStringLiteral("2025-03-07");
        // Without an offset the day is taken as written, however late the hour.
        QTest::newRow("date-time keeps its day")
            << QStringLiteral("2025-03-07T23:30:00") << QStringLiteral("2025-03-07");
        // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so the key moves to the 8th.
        QTest::newRow("offset counts in UTC")
            << QStringLiteral("2025-03-07T23:30:00-02:00") << QStringLiteral("2025-03-08");
        QTest::newRow("UTC instant") << QStringLiteral("2025-03-07T01:00:00Z")
                                     << QStringLiteral("2025-03-07");
        // From here on the text cannot be read as a date, and the expected key is the fallback day
        // that the test passes in.
        QTest::newRow("unpadded is not ISO") << QStringLiteral("2025-3-7") << QStringLiteral("2026-12-14");
        QTest::newRow("a word") << QStringLiteral("tomorrow") << QStringLiteral("2026-12-14");
        QTest::newRow("empty") << QString() << QStringLiteral("2026-12-14");
    }
    void normalizesDayKeys() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The fallback lies far from the dates in the table, so a row that falls back cannot be
        // mistaken for one that was parsed.
        QCOMPARE(normalizeDate(text, QDate(2026, 12, 14)), expected);
    }

    void dayKeysPadMonthAndDayOnly() {
        QCOMPARE(dayKey(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
        // The year is written without padding, so 999 stays three digits long. Such keys do not
        // sort as text next to four-digit years.
        QCOMPARE(dayKey(QDate(999, 12, 31)), QStringLiteral("999-12-31"));
        QCOMPARE(dateOfKey(QStringLiteral("2025-03-07")), QDate(2025, 3, 7));
        // Text that is not a day key gives an invalid date, which callers have to check for.
        QVERIFY(!dateOfKey(QStringLiteral("soon")).isValid());
    }

    void lanesAreFirstFitInListOrder_data() {
        QTest::addColumn<QList<TimingModel>>("timings");
        QTest::addColumn<QList<int>>("lanes");
        // A lane takes a timing only if it starts after the last one placed there. C would fit in
        // front of A, but lane 0 already ends at 6 and lane 1 at 9, so C opens lane 2.
        QTest::newRow("list order, not slot order")
            << QList<TimingModel>{span("A", 5, 6), span("B", 0, 9), span("C", 0, 1)} << QList<int>{0, 1, 2};
        // Ends are included, so both timings occupy slot 2 and cannot share a lane. In the next
        // row the second starts at 3 and can.
        QTest::newRow("a shared slot splits lanes")
            << QList<TimingModel>{span("A", 0, 2), span("B", 2, 4)} << QList<int>{0, 1};
        QTest::newRow("adjacent share a lane")
            << QList<TimingModel>{span("A", 0, 2), span("B", 3, 4)} << QList<int>{0, 0};
        // A ends at slot 1, so C, starting at 2, goes back into lane 0 although B still runs in
        // lane 1.
        QTest::newRow("a freed lane is reused")
            << QList<TimingModel>{span("A", 0, 1), span("B", 0, 5), span("C", 2, 3)} << QList<int>{0, 1, 0};
        QTest::newRow("none") << QList<TimingModel>{} << QList<int>{};
    }
    void lanesAreFirstFitInListOrder() {
        QFETCH(QList<TimingModel>, timings);
        QFETCH(QList<int>, lanes);
        QCOMPARE(assignLanes(timings), lanes);
        // One empty lane always stays below the used ones.
        QCOMPARE(rowCount(lanes), lanes.isEmpty() ? 2 : *std::max_element(lanes.begin(), lanes.end()) + 2);
    }

    void effectiveSlotsStayOnTheGrid_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("startDelta");
        QTest::addColumn<int>("endDelta");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedEnd");
        QTest::newRow("as stored") << 3 << 5 << 0 << 0 << 3 << 5;
        QTest::newRow("end beyond the grid") << 20 << 30 << 0 << 0 << 20 << 23;
        // Both ends lie past slot 23 and are pulled back to it, leaving a one-slot block at the
        // edge.
        QTest::newRow("start beyond the grid") << 26 << 30 << 0 << 0 << 23 << 23;
        // The pending changes are added before the limits apply: 3 - 2 = 1 and 5 + 1 = 6.
        QTest::newRow("pending widen") << 3 << 5 << -2 << 1 << 1 << 6;
        // 5 - 5 = 0 would put the end before the start, so it is raised to the start at 3.
        QTest::newRow("end never before start") << 3 << 5 << 0 << -5 << 3 << 3;
    }
    void effectiveSlotsStayOnTheGrid() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, startDelta);
        QFETCH(int, endDelta);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedEnd);
        QCOMPARE(effectiveSlots(start, end, startDelta, endDelta, 24),
                 (SlotSpan{expectedStart, expectedEnd}));
    }

    void edgeDragsMoveInWholeSlots_data() {
        QTest::addColumn<QList<double>>("moves");
        QTest::addColumn<QList<int>>("steps");
        // What is left over after the last move, in pixels, with the sign of the drag.
        QTest::addColumn<double>("kept");
        QTest::newRow("100 px is one step, 20 kept") << QList<double>{100} << QList<int>{1} << 20.0;
        // The first move leaves 20 pixels, and 20 + 60 is exactly one more slot of 80.
        QTest::newRow("then 60 more is another") << QList<double>{100, 60} << QList<int>{1, 1} << 0.0;
        // Rounding goes towards zero, so a drag to the left gives one step and keeps -20, the
        // mirror image of the drag to the right.
        QTest::newRow("left is negative") << QList<double>{-100} << QList<int>{-1} << -20.0;
        // The sum goes 30, 60, 90. The third move passes 80, gives one step and keeps 10.
        QTest::newRow("small moves add up") << QList<double>{30, 30, 30} << QList<int>{0, 0, 1} << 10.0;
        QTest::newRow("back and forth") << QList<double>{50, -50} << QList<int>{0, 0} << 0.0;
        QTest::newRow("two slots at once") << QList<double>{170} << QList<int>{2} << 10.0;
    }
    void edgeDragsMoveInWholeSlots() {
        QFETCH(QList<double>, moves);
        QFETCH(QList<int>, steps);
        QFETCH(double, kept);
        // Shared by the moves of one drag: accumulate() reads and updates it. Resetting it between
        // moves would lose small movements, and carrying it into another drag would shift that
        // one.
        double remainder = 0;
        QList<int> got;
        for (double dx : moves)
            got << accumulate(remainder, dx);
        QCOMPARE(got, steps);
        QCOMPARE(remainder, kept);
    }

    void edgeStepsOutOfRangeAreDropped_data() {
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("fits");
        // A timing on slots 2..5 of a 24-slot grid.
        QTest::newRow("left to 0") << true << -2 << true;
        QTest::newRow("left past 0") << true << -3 << false;
        // 2 + 3 = 5 puts the start on the end slot, which is allowed because a timing may be one
        // slot long.
        QTest::newRow("left onto the end") << true << 3 << true;
        QTest::newRow("left beyond the end") << true << 4 << false;
        // 5 + 18 = 23 is the last slot of the grid, so one step more is refused.
        QTest::newRow("right to the last slot") << false << 18 << true;
        QTest::newRow("right past the grid") << false << 19 << false;
        QTest::newRow("right onto the start") << false << -3 << true;
        QTest::newRow("right before the start") << false << -4 << false;
    }
    void edgeStepsOutOfRangeAreDropped() {
        QFETCH(bool, left);
        QFETCH(int, delta);
        QFETCH(bool, fits);
        // The start is bounded by 0 and by the end slot, so only the check for the end needs the
        // number of slots.
        QCOMPARE(left ? startDeltaFits(2, 5, delta) : endDeltaFits(2, 5, delta, 24), fits);
    }

    void placingAndResizingKeepTheSpan() {
        // The length is kept: slots 4 to 6 are three slots, which become 10 to 12.
        QCOMPARE(placedAt(span("A", 4, 6), 10), (SlotSpan{10, 12}));
        // A timing that was never slotted becomes a one-slot timing.
        QCOMPARE(placedAt(span("B", 0, 0), 7), (SlotSpan{7, 7}));
        // Unlike the checks above, resizing limits the result instead of refusing it. 4 - 10 is
        // held at 0, and 4 + 5 = 9 is held at the end slot 6.
        QCOMPARE(resizedStart(4, 6, -10), 0);
        QCOMPARE(resizedStart(4, 6, 5), 6);
        // 6 + 40 is held at the last slot, 23, and 6 - 9 is held at the start slot, 4.
        QCOMPARE(resizedEnd(4, 6, 40, 24), 23);
        QCOMPARE(resizedEnd(4, 6, -9, 24), 4);
        QCOMPARE(feedbackWidth(1), 80);
        // Ten slots would be 800 pixels wide, but the dragged card is capped at 500.
        QCOMPARE(feedbackWidth(10), 500);
    }

    void slotConfigurations_data() {
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("count");
        // QTest stores plain string literals as QString, so the rows can use them for QString
        // columns.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Hours are named by their start: the first hour of the day is "00".
        QTest::newRow("day") << ViewMode::Day << QDate(2025, 3, 7) << 24 << "00"
                             << "23";
        QTest::newRow("March") << ViewMode::Month << QDate(2025, 3, 7) << 31 << "1"
                               << "31";
        // The number of slots follows the calendar: 29 days in the leap year 2024, 28 in the row
        // below.
        QTest::newRow("February 2024") << ViewMode::Month << QDate(2024, 2, 10) << 29 << "1"
                                       << "29";
        QTest::newRow("February 2025") << ViewMode::Month << QDate(2025, 2, 10) << 28 << "1"
                                       << "28";
        QTest::newRow("year") << ViewMode::Year << QDate(2025, 3, 7) << 12 << "Jan"
                              << "Dec";
    }
    void slotConfigurations() {
        QFETCH(ViewMode, view);
        QFETCH(QDate, date);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const SlotConfig config = slotConfig(view, date);
        QCOMPARE(config.slotCount, count);
        // Each slot needs its own label, so the list has to be exactly as long as the grid.
        QCOMPARE(config.labels.size(), count);
        QCOMPARE(config.labels.first(), first);
        QCOMPARE(config.labels.last(), last);
    }

    // The carried card is drawn at the pointer less the point it was grabbed at; it lands in
    // the columns it covers, whatever part of it was grabbed and in either reading direction.
    void dropLandsWhereTheCardIsDrawn_data() {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("grabbedSlot");
        // The grab point in pixels from the card's left edge. -1 means the middle of the grabbed
        // slot.
        QTest::addColumn<int>("grabX");
        QTest::addColumn<int>("expected");
        // The same expectations hold in both directions. With the pointer over slot 12 and the
        // card held in its slot k, the card starts at 12 - k. Over slot 0 and held in its third
        // slot it would start at -2, which becomes 0. Over slot 23 and held in its first slot it
        // would reach past the end, so it starts at 21 and covers 21 to 23.
        for (const bool rtl : {false, true}) {
            const char* dir = rtl ? "rtl" : "ltr";
            // A three-slot card (feedback 240 px) grabbed in each of its slots, pointer over the
            // centre of slot 12.
            for (int k = 0; k < 3; ++k)
                QTest::addRow("%s 3 slots, grabbed in slot %d", dir, k) << rtl << 3 << k << -1 << 12 - k;
            // Grabbed near the card's far end of a slot: still that slot.
            QTest::addRow("%s one slot, grabbed at its edge", dir) << rtl << 1 << 0 << (rtl ? 2 : 77) << 12;
            // Dragged past the grid's start: kept on the grid.
            QTest::addRow("%s beyond the start", dir) << rtl << 3 << 2 << -1 << 0;
            // Dragged past the grid's end: the whole span stays on the grid.
            QTest::addRow("%s beyond the end", dir) << rtl << 3 << 0 << -1 << 21;
        }
    }
    void dropLandsWhereTheCardIsDrawn() {
        QFETCH(bool, rtl);
        QFETCH(int, span);
        QFETCH(int, grabbedSlot);
        QFETCH(int, grabX);
        QFETCH(int, expected);
        const int width = feedbackWidth(span);
        // The grab point from the card's left edge: the middle of the grabbed slot (the card's
        // slots run from its right edge in right-to-left grids) unless given.
        const int visualSlot = rtl ? span - 1 - grabbedSlot : grabbedSlot;
        // For a three-slot card held in its first slot this gives 40 from left to right, and 2 *
        // 80 + 40 = 200 from right to left, where the first slot is drawn last.
        const int grab = grabX >= 0 ? grabX : visualSlot * slotWidth + slotWidth / 2;
        int target = 12;
        // The row's name chooses the slot under the pointer. A renamed row would quietly fall back
        // to slot 12.
        if (QByteArray(QTest::currentDataTag()).contains("beyond the start"))
            target = 0;
        if (QByteArray(QTest::currentDataTag()).contains("beyond the end"))
            target = 23;
        // The pointer sits over the centre of the target slot, in the grabbed part of the card.
        int pointerX = columnLeft(target, rtl) + slotWidth / 2;
        // With a given grab point the pointer has the same offset inside the column, so the card
        // is drawn exactly over the target slot.
        if (grabX >= 0)
            pointerX = columnLeft(target, rtl) + grabX;
        // Left to right and held in slot 1, the pointer is at 12 * 80 + 40 = 1000 and the grab
        // point at 120. The card's left edge is then at 880, which is slot 11.
        QCOMPARE(dropSlot(pointerX, grab, width, span, 24, rtl), expected);
    }

    void timesAndHoursAgree_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<std::optional<SlotSpan>>("hours");
        // A stop on the full hour does not use that hour: 11:00 ends in slot 10. The next row
        // stops at 11:15 and does include slot 11.
        QTest::newRow("09:00 to 11:00") << "09:00:00"
                                        << "11:00:00" << std::optional(SlotSpan{9, 10});
        QTest::newRow("minutes count their hour") << "09:30"
                                                  << "11:15:00" << std::optional(SlotSpan{9, 11});
        QTest::newRow("one hour") << "14:00:00"
                                  << "15:00:00" << std::optional(SlotSpan{14, 14});
        QTest::newRow("under an hour") << "14:10:00"
                                       << "14:20:00" << std::optional(SlotSpan{14, 14});
        QTest::newRow("to the day's end") << "22:00:00"
                                          << "23:59:59" << std::optional(SlotSpan{22, 23});
        // A stop earlier than the start means the next day. The span is cut at the last hour of
        // the day on which it began.
        QTest::newRow("past midnight") << "22:00:00"
                                       << "01:00:00" << std::optional(SlotSpan{22, 23});
        // Start and stop are equal here, so no hour is covered and the result is empty, not a
        // one-hour span.
        QTest::newRow("no span") << "00:00:00"
                                 << "00:00:00" << std::optional<SlotSpan>();
        QTest::newRow("not a time") << "9h"
                                    << "11:00:00" << std::optional<SlotSpan>();
        QTest::newRow("out of range") << "25:00:00"
                                      << "26:00:00" << std::optional<SlotSpan>();
    }
    void timesAndHoursAgree() {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(std::optional<SlotSpan>, hours);
        QCOMPARE(slotsForTimes(start, stop), hours);
        // Whole-hour times of the hours read back as the same hours.
        if (hours) {
            // Without earlier times or slots the result is whole hours. Slots 9 to 10 give 09:00
            // to 11:00, which must read back as 9 to 10 because the stop hour is not counted.
            const TimeSpan times = timesForSlots(std::nullopt, std::nullopt, std::nullopt, *hours);
            QCOMPARE(slotsForTimes(times.start, times.stop), hours);
        }
    }

    // When the span keeps its length both times move with it, as from 9-11 to 13-15, where four
    // hours are added to each. When one edge changes, that edge goes to a full hour and the other
    // keeps its minutes.
    void movedAndResizedSlotsCarryTheTimes_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<SlotSpan>("next");
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("newStop");
        // 09:30-11:15 covers the hours 9-11.
        QTest::newRow("moved keeps the minutes") << "09:30:00"
                                                 << "11:15:00" << SlotSpan{13, 15} << "13:30:00"
                                                 << "15:15:00";
        // The start slot stays at 9 and keeps 09:30. The end slot becomes 12, so the stop is the
        // end of that hour, 13:00.
        QTest::newRow("end widened") << "09:30:00"
                                     << "11:15:00" << SlotSpan{9, 12} << "09:30:00"
                                     << "13:00:00";
        // The start slot moves to 10 and becomes 10:00, while the unchanged end slot keeps 11:15.
        QTest::newRow("start narrowed") << "09:30:00"
                                        << "11:15:00" << SlotSpan{10, 11} << "10:00:00"
                                        << "11:15:00";
        QTest::newRow("moved to the day's end") << "09:30:00"
                                                << "11:15:00" << SlotSpan{21, 23} << "21:30:00"
                                                << "23:15:00";
        // Times that did not agree with the slots become the hours of the new ones.
        QTest::newRow("disagreeing times") << "09:00:00"
                                           << "10:30:00" << SlotSpan{4, 6} << "04:00:00"
                                           << "07:00:00";
        // The end of slot 23 would be 24:00, which is not a time of day, so the last second of the
        // day is used.
        QTest::newRow("last hour") << ""
                                   << "" << SlotSpan{23, 23} << "23:00:00"
                                   << "23:59:59";
    }
    void movedAndResizedSlotsCarryTheTimes() {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(SlotSpan, next);
        QFETCH(QString, newStart);
        QFETCH(QString, newStop);
        // An empty text in the table stands for a time that was not set.
        const std::optional<QString> s = start.isEmpty() ? std::nullopt : std::optional(start);
        const std::optional<QString> e = stop.isEmpty() ? std::nullopt : std::optional(stop);
        // The times 09:00 to 10:30 cover slots 9 to 10, so this row is given slots 2 to 4 to make
        // them disagree. The other rows take the earlier slots from the times themselves.
        const std::optional<SlotSpan> before = QTest::currentDataTag() == QByteArray("disagreeing times")
                                                   ? std::optional(SlotSpan{2, 4})
                                                   : slotsForTimes(start, stop);
        const TimeSpan times = timesForSlots(s, e, before, next);
        QCOMPARE(times, (TimeSpan{newStart, newStop}));
        // Whatever way the times were made, they have to lead back to the requested slots.
        QCOMPARE(slotsForTimes(times.start, times.stop), std::optional(next));
    }

    // Covers the three sources of a day's sum: A has times, B has slots without times, and C sets
    // neither.
    void daysSumTheirTimings() {
        TimingModel a = span("A", 9, 10);
        a.date = QStringLiteral("2025-03-07");
        a.timeStart = QStringLiteral("09:30:00");
        a.timeStop = QStringLiteral("10:45:00");
        TimingModel b = span("B", 14, 15);
        b.date = QStringLiteral("2025-03-07");
        TimingModel c;
        c.id = QStringLiteral("C");
        c.date = QStringLiteral("2025-03-02");
        const QList<DaySummary> days = summarizeByDay({a, b, c});
        QCOMPARE(days.size(), 2);
        // The days come out in ascending order although C was passed last. C is counted as a
        // timing but adds no seconds.
        QCOMPARE(days.at(0), (DaySummary{QDate(2025, 3, 2), 1, 0}));
        // 1 h 15 min from its times, two hours from its slots.
        QCOMPARE(days.at(1), (DaySummary{QDate(2025, 3, 7), 2, 75 * 60 + 2 * 3600}));
        // The key keeps just the parts that name the period, so days of the same month share one
        // key.
        QCOMPARE(periodKey(ViewMode::Month, QDate(2025, 3, 7)), QStringLiteral("2025-03"));
        QCOMPARE(periodKey(ViewMode::Year, QDate(2025, 3, 7)), QStringLiteral("2025"));
    }

    void headerDates() {
        // The day is not padded here, unlike in the day keys.
        QCOMPARE(formatDateDisplay(ViewMode::Day, QDate(2025, 3, 7)), QStringLiteral("Mar 7, 2025"));
        QCOMPARE(formatDateDisplay(ViewMode::Month, QDate(2025, 3, 7)), QStringLiteral("Mar 2025"));
        QCOMPARE(formatDateDisplay(ViewMode::Year, QDate(2025, 3, 7)), QStringLiteral("2025"));
    }

    void navigationStepsCalendarUnits_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QDate>("to");
        // A day's step must be a calendar day, not 24 hours. In Berlin 26 October 2025 lasts 25
        // hours, so 24 hours after its midnight is still the 26th. Going back 24 hours from
        // midnight on 31 March would land at 23:00 on the 29th and skip the 30th.
        for (const char* zone : {"Europe/Berlin", "America/Sao_Paulo"}) {
            QTest::addRow("%s day: month end", zone)
                << QByteArray(zone) << ViewMode::Day << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 1);
            QTest::addRow("%s day: year end back", zone)
                << QByteArray(zone) << ViewMode::Day << QDate(2025, 1, 1) << -1 << QDate(2024, 12, 31);
            QTest::addRow("%s day: clocks go back", zone)
                << QByteArray(zone) << ViewMode::Day << QDate(2025, 10, 26) << 1 << QDate(2025, 10, 27);
            QTest::addRow("%s day: clocks go forward", zone)
                << QByteArray(zone) << ViewMode::Day << QDate(2025, 3, 31) << -1 << QDate(2025, 3, 30);
            QTest::addRow("%s day: leap day", zone)
                << QByteArray(zone) << ViewMode::Day << QDate(2024, 2, 28) << 1 << QDate(2024, 2, 29);
            // Stepping by months goes to the first of the month, so the 31st never has to be
            // fitted into a shorter one.
            QTest::addRow("%s month: 31 Jan next", zone)
                << QByteArray(zone) << ViewMode::Month << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 1);
            QTest::addRow("%s month: 1 Mar back", zone)
                << QByteArray(zone) << ViewMode::Month << QDate(2025, 3, 1) << -1 << QDate(2025, 2, 1);
            QTest::addRow("%s month: December next", zone)
                << QByteArray(zone) << ViewMode::Month << QDate(2025, 12, 9) << 1 << QDate(2026, 1, 1);
            // Stepping back from January also lowers the year.
            QTest::addRow("%s month: January back", zone)
                << QByteArray(zone) << ViewMode::Month << QDate(2025, 1, 9) << -1 << QDate(2024, 12, 1);
            // A year's step goes to 1 January, whatever the day it started from.
            QTest::addRow("%s year", zone)
                << QByteArray(zone) << ViewMode::Year << QDate(2025, 7, 9) << 1 << QDate(2026, 1, 1);
        }
    }
    void navigationStepsCalendarUnits() {
        QFETCH(QByteArray, zone);
        QFETCH(ViewMode, view);
        QFETCH(QDate, from);
        QFETCH(int, direction);
        QFETCH(QDate, to);
        // The object has to stay alive during the call below, so it needs a name; an unnamed
        // temporary would be gone before stepDate() runs.
        ScopedTimeZone tz(zone.constData());
        QCOMPARE(stepDate(view, from, direction), to);
    }

    void thePickerRangeHoldsTodayAndTheSelection() {
        // Both dates lie inside the standard range, which runs from the start of 2020 to the start
        // of 2030.
        QCOMPARE(datePickerRange(QDate(2025, 3, 7), QDate(2025, 3, 7)),
                 (DateRange{QDate(2020, 1, 1), QDate(2030, 1, 1)}));
        // A date outside moves the nearer limit out to itself: 2019 becomes the first day and 2031
        // the last. The picker can then show both dates.
        QCOMPARE(datePickerRange(QDate(2031, 5, 2), QDate(2019, 6, 1)),
                 (DateRange{QDate(2019, 6, 1), QDate(2031, 5, 2)}));
    }

    // The times a block is heard with: its own where they fall in its slots, else its slots'
    // hours (the end of the day as "23:59"), an unslotted timing's own, none without times.
    void timesTextFollowsTheBlock_data() {
        QTest::addColumn<bool>("slotted");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("timeStart");
        QTest::addColumn<QString>("timeStop");
        QTest::addColumn<QString>("text");
        // The expected texts use an en dash, not a hyphen, and building it from its code point
        // keeps the two apart in the source.
        const QString dash(QChar(0x2013));
        QTest::newRow("own times in the slots") << true << 9 << 10 << "09:15:00"
                                                << "10:45:00"
                                                << "09:15" + dash + "10:45";
        // The stored times cover hours 9 and 10, but the block is on 13 and 14. The slots win, and
        // their hours run from 13:00 to 15:00.
        QTest::newRow("moved off its times") << true << 13 << 14 << "09:15:00"
                                             << "10:45:00"
                                             << "13:00" + dash + "15:00";
        QTest::newRow("no times") << true << 22 << 23 << ""
                                  << ""
                                  << "22:00" + dash + "23:59";
        // The slot numbers are 0 but do not count, because the timing is not slotted.
        QTest::newRow("unslotted with times") << false << 0 << 0 << "08:00"
                                              << "08:30"
                                              << "08:00" + dash + "08:30";
        QTest::newRow("unslotted without") << false << 0 << 0 << ""
                                           << ""
                                           << "";
    }
    void timesTextFollowsTheBlock() {
        QFETCH(bool, slotted);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, timeStart);
        QFETCH(QString, timeStop);
        QFETCH(QString, text);
        TimingModel timing = span(QStringLiteral("t"), start, end);
        timing.slotted = slotted;
        // Empty texts are not assigned, so these rows test a timing whose times were left unset.
        if (!timeStart.isEmpty())
            timing.timeStart = timeStart;
        if (!timeStop.isEmpty())
            timing.timeStop = timeStop;
        QCOMPARE(timesText(timing), text);
    }

    void durations_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("duration");
        // A stop before the start is taken as the next day: 2 hours to midnight and 1.5 after it
        // give 03:30:00.
        QTest::newRow("past midnight") << "22:00:00"
                                       << "01:30:00"
                                       << "03:30:00";
        // Equal times give zero, not a full day.
        QTest::newRow("equal") << "09:15:00"
                               << "09:15:00"
                               << "00:00:00";
        QTest::newRow("one second") << "00:00:00"
                                    << "00:00:01"
                                    << "00:00:01";
        // Missing parts count as zero, so "10" is 10:00:00.
        QTest::newRow("short parts") << "10"
                                     << "11:30"
                                     << "01:30:00";
        // Parts that are not numbers count as zero too: the start becomes midnight and the
        // duration is the stop time itself.
        QTest::newRow("not numbers") << "ab:cd:ef"
                                     << "02:00:00"
                                     << "02:00:00";
        QTest::newRow("empty") << ""
                               << ""
                               << "00:00:00";
    }
    void durations() {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(QString, duration);
        QCOMPARE(calculateDuration(start, stop), duration);
    }

    void durationTextsDoNotWrapHours_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // The casts are needed because QTest requires a value to have exactly its column's type,
        // and a plain literal would be an int.
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("3725") << qint64(3725) << "01:02:05";
        // 360000 / 3600 = 100. The hours run on past 24 and take a third digit when they need it.
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
        // Negative input is shown as zero, without a minus sign.
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
    }
    void durationTextsDoNotWrapHours() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }
};

// As the class is defined in a .cpp file, its moc output is included below it.
TOLVANE_TEST_MAIN(TimingRulesTest)
#include "tst_timing_rules.moc"
