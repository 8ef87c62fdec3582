/*
 * Checks how EventsNotifier adds, toggles, updates and deletes events. Each test builds a fresh
 * Fixture, may seed rows behind the notifier's back, calls one of its operations and then compares
 * what reached the store, the in-memory list, the reminder spy, the fake sync service and the
 * activity log. Only the log is shared between tests: it is initialised once before them, and it
 * keeps its entries from one test to the next.
 */
#include "../event_reminders_spy.h"
#include "core/managers/user_activity_logger.h"
#include "features/events/providers/event_provider.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QRegularExpression>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and never deleted, so it outlives every fixture whose notifier holds
    // its address.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

namespace {
const QString ws = QStringLiteral("ws_1");
const QDateTime now(QDate(2025, 3, 7), QTime(9, 30));

struct Fixture {
    Fixture() {
        reminders.now = now;
        // The "u1" returned here is what addEvent() writes as the userId of a new row. seed() uses
        // the same id, so stored and added events belong to one user.
        notifier = std::make_unique<EventsNotifier>(
            &store.db(), &sync, &reminders, &filter, [] { return QStringLiteral("u1"); }, &testLog());
    }
    void seed(const QString& id, std::optional<QString> serverId = {}, std::optional<qint64> interval = {}) {
        EventsCompanion row;
        row.id = id;
        row.userId = QStringLiteral("u1");
        row.serverId = serverId;
        row.workspaceId = ws;
        row.title = QStringLiteral("Event ") + id;
        row.description = QStringLiteral("stored");
        // The event is at 11:30 and its reminder 15 minutes earlier, at 11:15. That is still ahead
        // of the spy's 09:30, so a reminder added again for this row also lands in the spy's
        // notes.
        row.date = DbDateTime(now.addSecs(7200));
        row.recurrence = QStringLiteral("custom");
        row.customInterval = interval;
        row.reminderMinutesBefore = qint64(15);
        row.needsPush = false;
        TestSupport::run(store->insertRow(row));
    }
    // Returns the entries logged since index from, each as "action@screen", with nothing after the
    // @ when the entry has no screen. Callers take the buffer's size before they act, because
    // earlier tests leave entries in the shared log.
    QStringList loggedActions(qsizetype from) const {
        QStringList out;
        const QList<ActivityLogEntry> all = testLog().buffer();
        for (qsizetype i = from; i < all.size(); ++i)
            out << all.at(i).action + QLatin1Char('@') + all.at(i).screen.value_or(QString());
        return out;
    }

    FakeClock clock{now};
    TestStore store;
    FakeSyncService sync;
    EventRemindersSpy reminders;
    SelectedUserIdHolder filter{std::nullopt};
    // Declared last so that it is destroyed first: it holds pointers to the store, sync, reminders
    // and filter above.
    std::unique_ptr<EventsNotifier> notifier;
};
} // namespace

class EventProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    // "asked" says whether the notifier calls the reminder service at all, "noted" whether the spy
    // then accepts the reminder as still to come. The notifier decides the first from the minutes
    // alone and leaves the check of the time to the service.
    void aNewEventAddsItsReminderOnlyWhenOneIsSet_data() {
        QTest::addColumn<std::optional<int>>("minutes");
        QTest::addColumn<qint64>("aheadSecs");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("noted");
        QTest::newRow("no reminder") << std::optional<int>() << qint64(7200) << false << false;
        QTest::newRow("zero") << std::optional<int>(0) << qint64(7200) << false << false;
        QTest::newRow("ahead") << std::optional<int>(15) << qint64(7200) << true << true;
        // The event is 10 minutes ahead, at 09:40, so a reminder 15 minutes before it would be due
        // at 09:25. That is before 09:30: the call is made, but no note follows.
        QTest::newRow("moment passed") << std::optional<int>(15) << qint64(600) << true << false;
    }
    void aNewEventAddsItsReminderOnlyWhenOneIsSet() {
        QFETCH(std::optional<int>, minutes);
        QFETCH(qint64, aheadSecs);
        QFETCH(bool, asked);
        QFETCH(bool, noted);
        Fixture f;
        const QString id = TestSupport::run(f.notifier->addEvent({ws,
                                                                  QStringLiteral("Dentist"),
                                                                  QString(),
                                                                  now.addSecs(aheadSecs),
                                                                  QStringLiteral("none"),
                                                                  {},
                                                                  minutes}));
        QVERIFY(QRegularExpression(QStringLiteral("^evt_\\d{13}$")).match(id).hasMatch());
        const Event row = *TestSupport::run(f.store->getById<Event>(id));
        QVERIFY(!row.isCompleted);
        QVERIFY(row.needsPush);
        QCOMPARE(row.userId, QStringLiteral("u1"));
        // Zero minutes is stored as 0 and stays distinct from null, although neither leads to a
        // reminder call.
        QCOMPARE(row.reminderMinutesBefore, minutes ? std::optional<qint64>(*minutes) : std::nullopt);
        // The test never calls loadEvents(), so the new event has to show up in the workspace's
        // list through addEvent() alone.
        QCOMPARE(f.notifier->eventsFor(ws).size(), 1);
        QCOMPARE(f.reminders.calls.size(), asked ? 1 : 0);
        QCOMPARE(f.reminders.notes.size(), noted ? 1 : 0);
    }

    void aToggleUpdatesThenLogsAndAddsTheReminderAgain() {
        Fixture f;
        f.seed(QStringLiteral("e1"));
        // Marks the end of the shared log, so that only the entries of this toggle are compared.
        const qsizetype from = testLog().buffer().size();
        TestSupport::run(f.notifier->toggleComplete(ws, QStringLiteral("e1")));
        QVERIFY(TestSupport::run(f.store->getById<Event>(QStringLiteral("e1")))->isCompleted);
        // A toggle goes through the ordinary update, which logs its own entry under the edit page
        // before the toggle's entry follows.
        QCOMPARE(f.loggedActions(from),
                 (QStringList{"update@EventAddEditPage", "toggle_complete@EventListScreen"}));
        // The order matters: the cancel has to come before the add, or it would remove the
        // reminder just set. The add is recorded as id, title and minutes.
        QCOMPARE(f.reminders.calls, (QStringList{"cancel:e1", "add:e1:Event e1:15"}));
        QCOMPARE(f.reminders.notes, (QStringList{"e1"}));
        // The row was seeded with needsPush off, so the toggle itself must have marked it for the
        // next push.
        QVERIFY(TestSupport::run(f.store->getById<Event>(QStringLiteral("e1")))->needsPush);
    }

    void anUpdateKeepsWhatItIsNotGiven() {
        Fixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("srv-1"), 10);
        EventChanges changes;
        changes.title = QStringLiteral("Renamed");
        // An empty string counts as a given value, unlike a field left unset. It replaces
        // "stored", and the comparison below would fail if the column had become null instead.
        changes.description = QString();
        TestSupport::run(f.notifier->updateEvent(QStringLiteral("e1"), false, ws, changes));
        const Event row = *TestSupport::run(f.store->getById<Event>(QStringLiteral("e1")));
        QCOMPARE(row.title, QStringLiteral("Renamed"));
        QCOMPARE(row.customInterval, qint64(10));
        QCOMPARE(row.description, QString());
        QCOMPARE(row.serverId, QStringLiteral("srv-1"));
        QCOMPARE(row.recurrence, QStringLiteral("custom"));
        QCOMPARE(row.date.toLocal(), now.addSecs(7200));
        QVERIFY(row.updatedAt);
        // Unknown ids do nothing at all.
        f.reminders.calls.clear();
        TestSupport::run(f.notifier->updateEvent(QStringLiteral("nope"), true, ws));
        // Deleting a known event cancels its reminder, so an empty call list shows that an unknown
        // id is turned away before that step.
        TestSupport::run(f.notifier->deleteEvent(ws, QStringLiteral("nope")));
        QVERIFY(f.reminders.calls.isEmpty());
    }

    void deleteCancelsTheReminderFirst() {
        Fixture f;
        f.seed(QStringLiteral("e1"), QStringLiteral("srv-1"));
        f.seed(QStringLiteral("e2"));
        // Fills the in-memory list first. Otherwise its being empty at the end would not show that
        // the deletes removed anything.
        TestSupport::run(f.notifier->loadEvents(ws));
        QCOMPARE(f.notifier->eventsFor(ws).size(), 2);
        TestSupport::run(f.notifier->deleteEvent(ws, QStringLiteral("e1")));
        TestSupport::run(f.notifier->deleteEvent(ws, QStringLiteral("e2")));
        QCOMPARE(f.reminders.calls, (QStringList{"cancel:e1", "cancel:e2"}));
        // Only e1 has a server id, so only its delete is sent on. The server never knew e2, which
        // just disappears locally.
        QCOMPARE(f.sync.deletes, (QStringList{"Event/srv-1"}));
        QVERIFY(f.notifier->eventsFor(ws).isEmpty());
        QVERIFY(!TestSupport::run(f.store->getById<Event>(QStringLiteral("e1"))));
    }
};

TOLVANE_TEST_MAIN(EventProviderTest)
#include "tst_event_provider.moc"
