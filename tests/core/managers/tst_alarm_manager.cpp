/*
 * Runs the alarm manager's passes under a clock the tests set by hand, and compares what rang,
 * what the desktop was asked to show and what was switched off. Alarms and reminders reach the
 * manager through coroutine readers that a test supplies; each pass reads them, judges them
 * against the clock and calls the handlers set on the notification manager, which write into the
 * test's own lists. Handlers therefore have to be set before the pass that needs them. The due
 * rule and the day key are also checked directly, without a manager. Waiting inside coroutines and
 * the manager's own timer use real time.
 */
#include "core/managers/alarm_manager.h"
#include "core/managers/notification_manager.h"
#include "core/platform/local_notifications.h"
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "support/time_zone.h"

#include <qcorosignal.h>
#include <qcorotimer.h>
#include <stdexcept>

namespace {
// Fills the entry by position, so the order of its fields matters; the last one, the ringtone, is
// left unset. The days are weekday numbers parted by commas, with Sunday as 0, and nullopt makes a
// one-time alarm.
AlarmCheckEntry alarm(const char* id, const char* time, std::optional<QString> days, bool enabled = true) {
    return {QString::fromLatin1(id),
            QStringLiteral("Wake"),
            QString::fromLatin1(time),
            std::move(days),
            enabled,
            std::nullopt};
}

// 2026-03-07 is a Saturday (weekday 6).
QDateTime saturdayAt(int h, int m, int s) {
    // Without a zone the value is in local time, so the same call gives another instant under
    // another time zone.
    return QDateTime(QDate(2026, 3, 7), QTime(h, m, s));
}

// The desktop's notification service, recording what it was asked to show.
class RecordingNotifications final : public LocalNotifications {
public:
    QStringList shown; // "title|body|payload"
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> cancel(int) override { co_return; }
    // Answers true, meaning the notice was shown, so the manager sees a desktop that accepts
    // everything.
    QCoro::Task<bool> show(Notice notice) override {
        shown << notice.title + QLatin1Char('|') + notice.body + QLatin1Char('|') + notice.payload;
        co_return true;
    }
};

// An alarm manager over a list of alarms and a list of reminders that the test edits, with the
// reminder cursor kept in a variable that outlives the manager (a restart).
struct ReminderRig {
    QList<AlarmCheckEntry> alarms;
    QList<ReminderCheckEntry> reminders;
    // Empty until a pass has stored a cursor, which is how a first start looks to the manager.
    std::optional<qint64> storedCursor;
    NotificationManager& notifications;
    RecordingNotifications desktop;
    // Counts the calls for the window's attention, to be compared with the number of reminders
    // shown or alarms rung.
    int raised = 0;

    // The notification manager is given the address of the desktop recorder and a handler holding
    // this rig's address, so the rig has to stay where it is, and alive, while passes run.
    explicit ReminderRig(NotificationManager& notifications)
        : notifications(notifications) {
        notifications.setLocalNotifications(&desktop);
        notifications.setAttentionHandler([this] { ++raised; });
    }
    // Makes a new manager over the same lists and the same cursor, so a second call plays the part
    // of a restart. The manager's timer is not started: the tests decide when a pass runs. The
    // readers look at the rig at each call, so an edit between two passes is seen by the next one.
    std::unique_ptr<AlarmManager> start() {
        auto manager = std::make_unique<AlarmManager>(
            notifications,
            // Copies: GCC 12 moves a member named in co_return.
            [this]() -> QCoro::Task<QList<AlarmCheckEntry>> { co_return QList<AlarmCheckEntry>(alarms); });
        manager->setReminders(
            [this]() -> QCoro::Task<QList<ReminderCheckEntry>> {
                co_return QList<ReminderCheckEntry>(reminders);
            },
            {[this]() -> QCoro::Task<std::optional<qint64>> {
                 co_return std::optional<qint64>(storedCursor);
             },
             [this](qint64 seconds) { storedCursor = seconds; }});
        return manager;
    }
};

// Seconds since the epoch for a local time on that Saturday. The fake clock is set from the same
// local times, so the distance between an event and a pass does not depend on the machine's zone.
qint64 secondsAt(int h, int m) {
    return saturdayAt(h, m, 0).toSecsSinceEpoch();
}
} // namespace

class AlarmManagerTest : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // Lets a coroutine in ringsWaitForTheirPage() wait for the moment the test opens the gate.
    void gateOpened();

private:
    // Each test's own service: the ringing screen, the window's attention and the desktop's
    // notices as the alarm checker reaches them.
    std::unique_ptr<NotificationManager> _notifications;

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row. A new
    // service every time drops the handlers of the test before, which hold references to locals
    // that are gone.
    void init() { _notifications = std::make_unique<NotificationManager>(); }
    void cleanup() { _notifications.reset(); }

    // A reminder shows at its event's moment minus its minutes, once: not at saving, not before,
    // moved by an edit of the event, gone with the event.
    void reminderFiresAtItsMoment() {
        FakeClock clock(saturdayAt(9, 0, 0));
        ReminderRig rig(*_notifications);
        // The event is at 10:00 with 15 minutes' notice, so the reminder is due at 9:45:00.
        rig.reminders = {{QStringLiteral("evt_1"), QStringLiteral("ws_1"), QStringLiteral("Stand-up"),
                          secondsAt(10, 0), 15}};
        auto manager = rig.start();
        // Sets the clock first and then runs one whole pass, so everything the pass shows is
        // recorded when this returns.
        const auto passAt = [&](int h, int m, int s) {
            clock.set(saturdayAt(h, m, s));
            TestSupport::run(manager->checkAlarms());
        };
        passAt(9, 0, 0); // saved just now
        // Five seconds too early: nothing may show yet. The pass at 9:45:05 is the first one past
        // the moment.
        passAt(9, 44, 55);
        QVERIFY(rig.desktop.shown.isEmpty());
        passAt(9, 45, 5);
        QCOMPARE(rig.desktop.shown,
                 QStringList{QStringLiteral("Reminder: Stand-up|Event starts in 15 minutes|event_evt_1")});
        QCOMPARE(rig.raised, 1);
        // Two more passes after the moment, one ten seconds later and one at 9:50, must not show
        // the reminder again.
        passAt(9, 45, 15);
        passAt(9, 50, 0);
        QCOMPARE(rig.desktop.shown.size(), 1);

        // Edited to an hour later: due again at its new moment, and only then.
        rig.reminders.first().eventSeconds = secondsAt(11, 0);
        // With the event at 11:00 the reminder is due at 10:45. It has the same id as the one
        // already shown, so being shown once is tied to the moment and not to the id alone.
        passAt(10, 44, 55);
        QCOMPARE(rig.desktop.shown.size(), 1);
        passAt(10, 45, 5);
        QCOMPARE(rig.desktop.shown.size(), 2);

        // Deleted before its moment: nothing.
        rig.reminders = {
            {QStringLiteral("evt_2"), QStringLiteral("ws_1"), QStringLiteral("Lunch"), secondsAt(12, 0), 30}};
        // Lunch at 12:00 with 30 minutes' notice is due at 11:30. This pass sees the reminder
        // while it is still ahead; the list is then emptied, and the pass at 11:30:05 finds
        // nothing to show.
        passAt(11, 0, 0);
        rig.reminders.clear();
        passAt(11, 30, 5);
        QCOMPARE(rig.desktop.shown.size(), 2);
    }

    // A reminder whose moment passed while the application was closed shows once at the next
    // start, marked as missed; one that was shown before the restart does not show again.
    void aMissedReminderShowsLateAfterARestart() {
        // The zone is set before any local time is turned into an instant, so the clock and the
        // events are reckoned in the same one.
        ScopedTimeZone tz("UTC");
        FakeClock clock(saturdayAt(9, 0, 0));
        ReminderRig rig(*_notifications);
        // Stand-up is due at 9:45 (10:00 less 15 minutes) and Coffee at 9:01 (9:06 less 5). The
        // first manager's last pass is at 9:01:10, which puts Coffee before the restart and
        // Stand-up after it.
        rig.reminders = {
            {QStringLiteral("evt_1"), QStringLiteral("ws_1"), QStringLiteral("Stand-up"), secondsAt(10, 0),
             15},
            {QStringLiteral("evt_0"), QStringLiteral("ws_1"), QStringLiteral("Coffee"), secondsAt(9, 6), 5}};
        {
            // This manager is destroyed at the end of the block; what it leaves for the next one
            // is the cursor stored in the rig.
            auto first = rig.start();
            TestSupport::run(first->checkAlarms());
            clock.set(saturdayAt(9, 1, 10));
            TestSupport::run(first->checkAlarms());
            QCOMPARE(rig.desktop.shown.size(), 1); // Coffee, due at 9:01
        }
        clock.set(saturdayAt(10, 30, 0));
        auto second = rig.start();
        // The new manager starts from the stored cursor. Between 9:01:10 and 10:30 lies 9:45, so
        // Stand-up shows now, 45 minutes late, while Coffee at 9:01 lies before the cursor. The
        // pass ten seconds later adds nothing, so two notices stand in all.
        TestSupport::run(second->checkAlarms());
        clock.set(saturdayAt(10, 30, 10));
        TestSupport::run(second->checkAlarms());
        QCOMPARE(rig.desktop.shown.size(), 2);
        QVERIFY2(rig.desktop.shown.last().startsWith(QStringLiteral("Missed reminder: Stand-up|")),
                 qPrintable(rig.desktop.shown.last()));
        QVERIFY(rig.desktop.shown.last().endsWith(QStringLiteral("|event_evt_1")));
    }

    // No weekday: rings at the next time its clock time comes, then is switched off.
    void aOneTimeAlarmRingsOnceAndSwitchesOff() {
        // Ten seconds before the alarm's minute, so the first pass must not ring.
        FakeClock clock(saturdayAt(7, 4, 50));
        ReminderRig rig(*_notifications);
        rig.alarms = {alarm("once", "07:05", std::nullopt)};
        QStringList rung;
        _notifications->setRingingHandler([&rung](const QString& payload, const std::optional<QString>&) {
            rung << payload;
            return true;
        });
        auto manager = rig.start();
        QStringList switchedOff;
        // Stands in for the store: it records the id and switches the alarm off in the list the
        // manager reads, so the next pass meets a disabled alarm.
        manager->setSwitchOff([&](QString id) -> QCoro::Task<> {
            switchedOff << id;
            rig.alarms.first().isEnabled = false;
            co_return;
        });
        TestSupport::run(manager->checkAlarms());
        QVERIFY(rung.isEmpty());
        clock.set(saturdayAt(7, 5, 1));
        TestSupport::run(manager->checkAlarms());
        // The comparison is repeated while the event loop runs, so it also holds if the switching
        // off ends after the pass itself.
        QTRY_COMPARE(switchedOff, QStringList{QStringLiteral("once")});
        QCOMPARE(rung, QStringList{QStringLiteral("alarm_once")});
        QCOMPARE(rig.desktop.shown, QStringList{QStringLiteral("Wake|Alarm at 07:05|alarm_once")});
        // The same clock time on the next day. An alarm without weekdays is due on any day, so
        // only its being switched off keeps it silent here.
        clock.set(QDateTime(QDate(2026, 3, 8), QTime(7, 5, 1)));
        TestSupport::run(manager->checkAlarms());
        QCOMPARE(rung.size(), 1);
    }

    // Snooze rings the alarm again 10 minutes later, as often as the user snoozes.
    void snoozeRingsAgainAfterTenMinutes() {
        FakeClock clock(saturdayAt(7, 5, 0));
        ReminderRig rig(*_notifications);
        rig.alarms = {alarm("a1", "07:05", QStringLiteral("6"))};
        QStringList rung;
        // Notes the fake clock's time with each ring, so the list compared at the end shows when
        // each one came; "-" means no tone was passed.
        _notifications->setRingingHandler([&](const QString& payload, const std::optional<QString>& tone) {
            rung << Clock::current().now().time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                        payload + QLatin1Char(' ') + tone.value_or(QStringLiteral("-"));
            return true;
        });
        auto manager = rig.start();
        const auto passAt = [&](int h, int m, int s) {
            clock.set(saturdayAt(h, m, s));
            TestSupport::run(manager->checkAlarms());
        };
        passAt(7, 5, 0);
        clock.set(saturdayAt(7, 5, 30));
        // Snoozed at 7:05:30, so it is due at 7:15:30, counted from the snooze and not from the
        // alarm's own time. The pass at 7:15:20 is ten seconds early and rings nothing.
        manager->snooze(QStringLiteral("alarm_a1"), QStringLiteral("/tones/bell.ogg"));
        passAt(7, 15, 20);
        QCOMPARE(rung.size(), 1);
        passAt(7, 15, 30);
        clock.set(saturdayAt(7, 15, 40));
        // Snoozed again at 7:15:40, so due at 7:25:40. Of the three passes below the first is
        // early, the second falls exactly on the moment and rings, and the third finds the snooze
        // used up.
        manager->snooze(QStringLiteral("alarm_a1"), QStringLiteral("/tones/bell.ogg"));
        passAt(7, 25, 30);
        passAt(7, 25, 40);
        passAt(7, 25, 50);
        // The outer parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        QCOMPARE(rung, (QStringList{QStringLiteral("07:05:00 alarm_a1 -"),
                                    QStringLiteral("07:15:30 alarm_a1 /tones/bell.ogg"),
                                    QStringLiteral("07:25:40 alarm_a1 /tones/bell.ogg")}));
        QCOMPARE(manager->snoozedCount(), 0);
        QCOMPARE(rig.raised, 3);
    }

    // A pass waits for ringingReady() with the moment it was due; a snoozed alarm whose page
    // cannot be shown (signed out) waits for its page, unnoticed, and is used up by the page alone.
    void ringsWaitForTheirPage() {
        FakeClock clock(saturdayAt(7, 5, 0));
        ReminderRig rig(*_notifications);
        // The first alarm is due now. The second has its set time an hour back and can ring here
        // only through the snooze handed over by the store below.
        rig.alarms = {alarm("a1", "07:05", QStringLiteral("6")), alarm("a2", "06:00", QStringLiteral("6"))};
        bool pageShown = true;
        QStringList rung;
        // The answer tells the manager whether the page was shown. With false the ring does not
        // count as delivered, and a snoozed alarm stays for a later pass.
        _notifications->setRingingHandler([&](const QString& payload, const std::optional<QString>&) {
            if (pageShown)
                rung << payload;
            return pageShown;
        });
        bool open = false;
        // The flag is looked at before waiting, so passes begun after the opening go straight on
        // and do not wait for a signal that has already been sent.
        _notifications->setRingingGate([this, &open]() -> QCoro::Task<> {
            if (!open)
                co_await qCoro(this, &AlarmManagerTest::gateOpened);
        });
        auto manager = rig.start();
        // The loader hands over a snooze that was due at 6:10, as if kept from an earlier run. The
        // saver does nothing, since the test asks the manager itself for the number of snoozes.
        manager->setSnoozeStore(
            {[]() -> QCoro::Task<QList<AlarmManager::Snoozed>> {
                 co_return QList<AlarmManager::Snoozed>{
                     {QStringLiteral("alarm_a2"), std::nullopt, saturdayAt(6, 10, 0).toMSecsSinceEpoch()}};
             },
             [](const QList<AlarmManager::Snoozed>&) {}});
        // Starts a pass without waiting for its end, so the pass can stand at the closed gate
        // while the test moves the clock.
        manager->checkNow();
        clock.set(saturdayAt(7, 6, 30)); // the gate opens after the minute
        QCoreApplication::processEvents();
        QVERIFY(rung.isEmpty());
        open = true;
        // The flag is set before the signal, so whatever looks at the gate from here on finds it
        // open.
        Q_EMIT gateOpened();
        // The pass was due at 7:05:00, and that moment decides although the clock shows 7:06:30;
        // judged by the later time, the first alarm would be missed. The snoozed alarm rings ahead
        // of the one due by its set time.
        QTRY_COMPARE(rung, (QStringList{QStringLiteral("alarm_a2"), QStringLiteral("alarm_a1")}));

        manager->snooze(QStringLiteral("alarm_a1"), std::nullopt);
        pageShown = false;
        // The snooze was made at 7:06:30 and is due at 7:16:30, so it is past due here. As the
        // page cannot be shown, the snooze is kept and the desktop gets no notice: the count stays
        // at the two from the earlier rings.
        clock.set(saturdayAt(7, 17, 0));
        TestSupport::run(manager->checkAlarms());
        QCOMPARE(manager->snoozedCount(), 1);
        QCOMPARE(rig.desktop.shown.size(), 2);
        pageShown = true;
        // Now that the page can be shown, the next pass rings the snooze that was kept, uses it up
        // and sends the third notice.
        clock.set(saturdayAt(7, 20, 0));
        TestSupport::run(manager->checkAlarms());
        QCOMPARE(rung.last(), QStringLiteral("alarm_a1"));
        QCOMPARE(manager->snoozedCount(), 0);
        QCOMPARE(rig.desktop.shown.size(), 3);
    }

    void dueRule_data() {
        QTest::addColumn<AlarmCheckEntry>("entry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        const std::optional<QString> sat(QStringLiteral("6"));
        QTest::newRow("on time") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 0) << true;
        QTest::newRow("second 10") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 10) << true;
        // A late tick still finds the alarm: the whole minute counts.
        QTest::newRow("second 11") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 11) << true;
        QTest::newRow("second 59") << alarm("a", "07:05", sat) << saturdayAt(7, 5, 59) << true;
        QTest::newRow("next minute") << alarm("a", "07:05", sat) << saturdayAt(7, 6, 0) << false;
        QTest::newRow("midnight") << alarm("a", "0:0", sat) << saturdayAt(0, 0, 4) << true;
        // The hour 24 is out of range and is not read as the midnight that begins the next day,
        // even on the weekday and at the time that would fit.
        QTest::newRow("hour 24") << alarm("a", "24:00", QStringLiteral("0"))
                                 << QDateTime(QDate(2026, 3, 8), QTime(0, 0)) << false;
        // The pieces are compared as numbers, so leading zeros make no difference.
        QTest::newRow("short pieces") << alarm("a", "7:5", sat) << saturdayAt(7, 5, 3) << true;
        QTest::newRow("other minute") << alarm("a", "07:06", sat) << saturdayAt(7, 5, 3) << false;
        QTest::newRow("disabled") << alarm("a", "07:05", sat, false) << saturdayAt(7, 5, 0) << false;
        // No weekday: a one-time alarm, due on any day.
        QTest::newRow("no days") << alarm("a", "07:05", std::nullopt) << saturdayAt(7, 5, 0) << true;
        // A list that is present but empty counts the same as none: a one-time alarm.
        QTest::newRow("empty days") << alarm("a", "07:05", QString()) << saturdayAt(7, 5, 0) << true;
        QTest::newRow("one-time, other minute")
            << alarm("a", "07:06", std::nullopt) << saturdayAt(7, 5, 0) << false;
        // A list with text in it but no valid weekday is not a one-time alarm. Letters, 7 and -1
        // are all refused, which leaves no day on which it could be due.
        QTest::newRow("only bad days")
            << alarm("a", "07:05", QStringLiteral("x,7,-1")) << saturdayAt(7, 5, 0) << false;
        // A bad piece is passed over and does not spoil the valid ones beside it.
        QTest::newRow("among others")
            << alarm("a", "07:05", QStringLiteral("0,x,6")) << saturdayAt(7, 5, 0) << true;
        // Qt numbers Sunday as 7, while the alarm's list has it as 0.
        QTest::newRow("sunday is 0") << alarm("a", "07:05", QStringLiteral("0"))
                                     << QDateTime(QDate(2026, 3, 8), QTime(7, 5)) << true;
        QTest::newRow("other weekday")
            << alarm("a", "07:05", QStringLiteral("1,2")) << saturdayAt(7, 5, 0) << false;
        // The time has to be exactly two pieces, hour and minute; with seconds added the alarm is
        // not due at all.
        QTest::newRow("three pieces") << alarm("a", "07:05:00", sat) << saturdayAt(7, 5, 0) << false;
        QTest::newRow("not a number") << alarm("a", "seven:05", sat) << saturdayAt(7, 5, 0) << false;
    }

    void dueRule() {
        QFETCH(AlarmCheckEntry, entry);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        // The rule takes the moment as an argument, so neither the fake clock nor a manager is
        // needed.
        QCOMPARE(AlarmRules::isDue(entry, now), due);
    }

    void dayKeyHasNoLeadingZeros() {
        // The key is compared as text, so its exact form matters: a padded "2026-03-07" would be
        // another key for the same day.
        QCOMPARE(AlarmRules::dayKey(QDate(2026, 3, 7)), QStringLiteral("2026-3-7"));
    }

    void ringsOncePerDayAndSurvivesFailures() {
        FakeClock clock(saturdayAt(7, 5, 2));
        QStringList rung;
        _notifications->setRingingHandler(
            [&rung](const QString& payload, const std::optional<QString>& tone) {
                rung << payload + QLatin1Char('|') + tone.value_or(QStringLiteral("-"));
                return true;
            });
        bool fail = false;
        // The second alarm has the same time but is set for Friday (5). Both days used here are
        // Saturdays, so it must stay silent throughout.
        QList<AlarmCheckEntry> alarms{alarm("a1", "07:05", QStringLiteral("6")),
                                      alarm("a2", "07:05", QStringLiteral("5"))};
        alarms[0].ringtone = QStringLiteral("/sounds/bell.wav");
        // The reader holds references to the flag and the list, so the test can change either
        // between passes. An exception thrown in a coroutine is kept in its task and comes out
        // where the manager awaits it.
        AlarmManager manager(*_notifications, [&]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            if (fail)
                throw std::runtime_error("store closed");
            co_return QList<AlarmCheckEntry>(alarms);
        });
        // Two passes at the same second: the second finds the alarm already rung today.
        TestSupport::run(manager.checkAlarms());
        TestSupport::run(manager.checkAlarms());
        QCOMPARE(rung, QStringList{QStringLiteral("alarm_a1|/sounds/bell.wav")});

        fail = true;
        // The reader throws in this pass. That run() returns at all shows that the manager keeps
        // the failure to itself, and the later ring shows that it goes on working.
        TestSupport::run(manager.checkAlarms());
        fail = false;
        // The next Saturday is another day: it rings again.
        clock.set(QDateTime(QDate(2026, 3, 14), QTime(7, 5, 0)));
        TestSupport::run(manager.checkAlarms());
        QCOMPARE(rung.size(), 2);
    }

    // Ringing is made ready from the first pass that finds an alarm on, and a pass that rings
    // rings only once it is ready, the event loop running meanwhile: the ring never waits for a
    // preparation on the window's thread. With every alarm switched off, nothing is prepared.
    void ringingIsPreparedBeforeTheFirstRing_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("time");
        QTest::newRow("an alarm on, due later") << true << QStringLiteral("07:05");
        QTest::newRow("an alarm due at the first pass") << true << QStringLiteral("06:00");
        QTest::newRow("every alarm off") << false << QStringLiteral("06:00");
    }
    void ringingIsPreparedBeforeTheFirstRing() {
        QFETCH(bool, enabled);
        QFETCH(QString, time);
        FakeClock clock(saturdayAt(6, 0, 0));
        int asked = 0;
        bool ready = false;
        QStringList events;
        // Counts how often it is asked but notes only the first time, so the list of events stays
        // the same however many passes ask.
        _notifications->setRingingPreparer([&]() -> QCoro::Task<> {
            if (asked++ == 0)
                events << QStringLiteral("preparing");
            // Awaiting a short sleep gives control back to the event loop at each turn, so the
            // test can go on and set the flag.
            while (!ready)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        });
        // Writes down whether the preparation was over at the moment of the ring, so a ring that
        // came too early shows in the compared text.
        _notifications->setRingingHandler([&](const QString& payload, const std::optional<QString>&) {
            events << (ready ? QStringLiteral("rung when ready ") : QStringLiteral("rung unready ")) +
                          payload;
            return true;
        });
        AlarmCheckEntry entry = alarm("a1", "07:05", QStringLiteral("6"), enabled);
        entry.time = time;
        AlarmManager manager(*_notifications, [&]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            co_return QList<AlarmCheckEntry>{entry};
        });
        bool done = false;
        // Tells through the flag when the pass has ended. The lambda has a name because a
        // coroutine made from it uses its captures through the lambda object, which must outlive
        // the pass.
        auto pass = [&]() -> QCoro::Task<> {
            co_await manager.checkAlarms();
            done = true;
        };
        // A QCoro task begins to run when it is called, so the pass goes on to its first wait
        // before the test continues. The task is kept and not awaited, as the test has to release
        // the pass itself.
        QCoro::Task<> first = pass();
        if (enabled) {
            QTRY_COMPARE(events, QStringList{QStringLiteral("preparing")});
            // In both rows with an alarm on, the pass is still held by the preparation here, also
            // in the row where nothing is due yet.
            QVERIFY(!done);
            ready = true;
        }
        QTRY_VERIFY(done);
        // The clock stands at 6:00, so of the three rows only the enabled alarm set for 06:00
        // rings; the others expect an empty list.
        const QStringList rung = time == QLatin1String("06:00") && enabled
                                     ? QStringList{QStringLiteral("rung when ready alarm_a1")}
                                     : QStringList{};
        // Skips the "preparing" entry, which is there only when the alarm is on.
        QCOMPARE(events.mid(enabled ? 1 : 0), rung);
        TestSupport::run(manager.checkAlarms());
        // Each of the two passes asked for the preparation when the alarm was on, and neither did
        // when it was off.
        QCOMPARE(asked, enabled ? 2 : 0);
    }

    // One scripted pass: the clock is set, then the pass runs over the alarms as they are then.
    void ringsOncePerDayAndSetTime_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("rung");
        // Each step: "HH:MM:SS time enabled" sets the clock on Saturday 2026-03-07 and the alarm
        // a1 to that time and state, then runs one pass; "next-day" moves to Sunday (a1 rings on
        // Saturdays and Sundays).
        QTest::newRow("two passes in the minute")
            << QStringList{"07:05:02 07:05 on", "07:05:05 07:05 on"} << QStringList{"07:05:02"};
        QTest::newRow("late tick") << QStringList{"07:04:58 07:05 on", "07:05:12 07:05 on",
                                                  "07:05:22 07:05 on"}
                                   << QStringList{"07:05:12"};
        // What has rung is remembered with the set time, so 07:45 is new although the same alarm
        // rang at 07:30 that day.
        QTest::newRow("edited to a later time rings again")
            << QStringList{"07:30:00 07:30 on", "07:45:01 07:45 on"} << QStringList{"07:30:00", "07:45:01"};
        // Switching off does not wipe the memory of the ring at 07:30, so switching on again
        // within the minute stays silent.
        QTest::newRow("off and on at the same time does not")
            << QStringList{"07:30:00 07:30 on", "07:30:20 07:30 off", "07:30:40 07:30 on"}
            << QStringList{"07:30:00"};
        QTest::newRow("enabled within the minute rings then")
            << QStringList{"07:30:00 07:30 off", "07:30:40 07:30 on"} << QStringList{"07:30:40"};
        // "7:5" and "07:05" are the same set time; remembered as typed, the second would ring once
        // more.
        QTest::newRow("unpadded time is the same set time")
            << QStringList{"07:05:00 07:05 on", "07:05:30 7:5 on"} << QStringList{"07:05:00"};
        // The rings are noted by time of day without the date, so both days give the same text.
        QTest::newRow("next day rings again")
            << QStringList{"07:05:00 07:05 on", "next-day 07:05:00 07:05 on"}
            << QStringList{"07:05:00", "07:05:00"};
        // The Saturday pass comes ten seconds before the alarm. The ring belongs to Sunday, and
        // the pass at 00:00:13 is still in the same minute but finds it done.
        QTest::newRow("midnight") << QStringList{"23:59:50 00:00 on", "next-day 00:00:03 00:00 on",
                                                 "next-day 00:00:13 00:00 on"}
                                  << QStringList{"00:00:03"};
    }

    void ringsOncePerDayAndSetTime() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, rung);
        FakeClock clock(saturdayAt(0, 0, 0));
        QStringList rings;
        _notifications->setRingingHandler([&](const QString&, const std::optional<QString>&) {
            rings << Clock::current().now().time().toString(QStringLiteral("HH:mm:ss"));
            return true;
        });
        // Set for Saturday and Sunday, so a script that moves to the next day still meets a valid
        // weekday. The reader below holds a reference to it and sees the changes each step makes.
        AlarmCheckEntry a1 = alarm("a1", "07:05", QStringLiteral("6,0"));
        AlarmManager manager(*_notifications, [&a1]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            co_return QList<AlarmCheckEntry>{a1};
        });
        QDate day(2026, 3, 7);
        // The step is a copy because its prefix may be cut off below.
        for (QString step : std::as_const(script)) {
            if (step.startsWith(QStringLiteral("next-day "))) {
                day = QDate(2026, 3, 8);
                // Cuts the nine characters of "next-day ". The day is not set back afterwards, so
                // a later step without the prefix would still run on Sunday.
                step = step.mid(9);
            }
            const QStringList parts = step.split(QLatin1Char(' '));
            clock.set(QDateTime(day, QTime::fromString(parts.at(0), QStringLiteral("HH:mm:ss"))));
            a1.time = parts.at(1);
            a1.isEnabled = parts.at(2) == QStringLiteral("on");
            TestSupport::run(manager.checkAlarms());
        }
        QCOMPARE(rings, rung);
    }

    void overlappingPassesRingOnce() {
        FakeClock clock(saturdayAt(7, 5, 2));
        int rings = 0;
        _notifications->setRingingHandler([&](const QString&, const std::optional<QString>&) {
            ++rings;
            return true;
        });
        // Every read waits a little, so the three passes are all in flight at once.
        AlarmManager manager(*_notifications, []() -> QCoro::Task<QList<AlarmCheckEntry>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return QList<AlarmCheckEntry>{alarm("a1", "07:05", QStringLiteral("6"))};
        });
        manager.checkNow();
        manager.checkNow();
        manager.checkNow();
        QTRY_COMPARE(rings, 1);
        // The checks started while one was running sleep on the real clock; this outlasts them.
        QTest::qWait(60);
        QCOMPARE(rings, 1);
    }

    // Local time decides, whatever the zone does to the clock.
    void daylightSavingHours_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("fromUtcMs");
        QTest::addColumn<int>("rings");
        // Berlin 2026: clocks go forward on 29 March at 02:00 (to 03:00) and back on 25 October
        // at 03:00 (to 02:00). Both are Sundays (weekday 0). Passes every 10 s for 3 hours.
        QTest::newRow("skipped hour never comes")
            << QByteArray("Europe/Berlin") << QStringLiteral("02:30")
            << QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 0;
        // In summer time 03:30 is 01:30 UTC, two hours into the run.
        QTest::newRow("hour after the gap")
            << QByteArray("Europe/Berlin") << QStringLiteral("03:30")
            << QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 1;
        // The run goes from 01:30 summer time to 03:30 winter time and meets 02:30 twice, at 00:30
        // and at 01:30 UTC. Day and set time are the same both times, so the second stays silent.
        QTest::newRow("repeated hour rings once")
            << QByteArray("Europe/Berlin") << QStringLiteral("02:30")
            << QDateTime(QDate(2026, 10, 24), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch() << 1;
        // The same date as the spring change, but from 00:00 to 03:00 in a zone without one: 01:30
        // comes once.
        QTest::newRow("no change in UTC")
            << QByteArray("UTC") << QStringLiteral("01:30")
            << QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() << 1;
    }

    void daylightSavingHours() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, time);
        QFETCH(qint64, fromUtcMs);
        QFETCH(int, rings);
        // Has to be in place before the passes, since they turn the clock's instant into local
        // time; the clock itself is set in UTC milliseconds.
        ScopedTimeZone tz(zone.constData());
        FakeClock clock(fromUtcMs);
        int rung = 0;
        _notifications->setRingingHandler([&](const QString&, const std::optional<QString>&) {
            ++rung;
            return true;
        });
        const AlarmCheckEntry entry = alarm("a1", time.toLatin1().constData(), QStringLiteral("0"));
        AlarmManager manager(*_notifications, [&entry]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            co_return QList<AlarmCheckEntry>{entry};
        });
        // 3 * 360 passes of 10 seconds are 10,800 seconds, three hours. Six passes fall into each
        // minute, so an alarm that did not remember its ring would be counted six times.
        for (int pass = 0; pass < 3 * 360; ++pass) {
            TestSupport::run(manager.checkAlarms());
            clock.advanceSecs(10);
        }
        QCOMPARE(rung, rings);
    }

    void startChecksAtOnceAndEveryTenSeconds() {
        int passes = 0;
        AlarmManager manager(*_notifications, [&passes]() -> QCoro::Task<QList<AlarmCheckEntry>> {
            ++passes;
            co_return QList<AlarmCheckEntry>{};
        });
        manager.start();
        // The first pass reaches the reader before start() returns, so no waiting is needed here.
        QCOMPARE(passes, 1);
        // Starting a manager that already runs does not begin another pass.
        manager.start();
        QCOMPARE(passes, 1);
        // This wait gives up after five seconds by default, so the timer has to tick far faster
        // under test than the ten seconds in the name.
        QTRY_VERIFY(passes >= 3);
        manager.stop();
        const int stoppedAt = passes;
        // The passes come from a real timer: a stopped manager must miss several of its ticks.
        QTest::qWait(40);
        QCOMPARE(passes, stoppedAt);
        QVERIFY(!manager.isRunning());
    }
};

TOLVANE_TEST_MAIN(AlarmManagerTest)
#include "tst_alarm_manager.moc"
