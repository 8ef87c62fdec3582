/*
 * Tests AlarmsNotifier against a test database store, a fake sync service and a notification
 * centre reached through NotificationManager. Apart from the days-of-week test, each test builds
 * its own Fixture, calls the notifier, and then looks at what it left behind: rows in the store,
 * the list held per workspace, notes, log entries, sync calls and counted checks. Asynchronous
 * calls are finished with run; changes that arrive through the store or the member filter are
 * waited for with QTRY_COMPARE. The activity log is shared by all tests.
 */
#include "core/managers/notification_manager.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/services/notification_centre_sink.h"
#include "support/fake_clock.h"
#include "support/fake_sync_service.h"
#include "support/memory_activity_log_store.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QRegularExpression>

namespace {
// The log that this test's holders are given.
UserActivityLogger& testLog() {
    // Created on first use and never deleted, so it outlives every Fixture that hands its address
    // to a notifier.
    static auto* log = new UserActivityLogger;
    return *log;
}
} // namespace

using TestSupport::run;

namespace {
const QString ws = QStringLiteral("ws_1");

// Wires one AlarmsNotifier to its collaborators and gathers what they record. The members are
// destroyed in reverse order, so notifier, declared last, goes first, while the store, sync,
// filter and notifications it was given pointers to are still there. Keep it last when adding
// members.
struct Fixture {
    Fixture() {
        centre = new NotificationsNotifier(nullptr);
        // The sink is built on this registry, so the override makes confirmations land in the
        // centre that notes() reads.
        registry.override<NotificationsNotifier>(notificationsProvider, centre);
        notifications.setInAppSink(&centreSink);
        notifier = std::make_unique<AlarmsNotifier>(
            &store.db(), &sync, &filter, [] { return QStringLiteral("u1"); }, [this] { ++checks; },
            &testLog(), &notifications);
    }
    // A reload the store announced may still be reading: it ends while the holder lives, as the
    // application's close lets it.
    ~Fixture() { store.db().finishWorkInFlight(); }

    QStringList notes() const {
        QStringList out;
        for (const NotificationModel& n : centre->state().items)
            out << n.body;
        return out;
    }
    // Entries from earlier tests are still in the shared log; mid skips the logsBefore entries
    // present when this Fixture was made.
    QStringList loggedActions() const {
        QStringList out;
        for (const ActivityLogEntry& e : testLog().buffer().mid(logsBefore))
            out << e.action;
        return out;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 30))};
    TestStore store;
    FakeSyncService sync;
    SelectedUserIdHolder filter{std::nullopt};
    Registry registry;
    NotificationCentreSink centreSink{registry};
    NotificationManager notifications;
    NotificationsNotifier* centre;
    int checks = 0;
    qsizetype logsBefore = testLog().buffer().size();
    std::unique_ptr<AlarmsNotifier> notifier;
};
} // namespace

class AlarmProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testLog().init(std::make_shared<MemoryActivityLogStore>()); }

    // Alarms written past the holder (a sync, the checker switching a one-time alarm off) show
    // in the loaded workspace without anyone asking for a reload.
    void alarmsWrittenElsewhereAreReloaded() {
        Fixture f;
        // Loading first matters: it makes ws a loaded workspace, and the empty list shows that the
        // later row came in by itself.
        run(f.notifier->loadAlarms(ws));
        QVERIFY(f.notifier->alarmsFor(ws).isEmpty());
        AlarmsCompanion row;
        row.id = QStringLiteral("alm_synced");
        row.workspaceId = ws;
        row.title = QStringLiteral("From the phone");
        row.time = QStringLiteral("06:45");
        row.createdAt = DbDateTime(f.clock.now());
        run(f.store->insertRow(row));
        // The reload runs on its own after the insert, so the size is polled; first() below is
        // then sure to have an element.
        QTRY_COMPARE(f.notifier->alarmsFor(ws).size(), 1);
        QCOMPARE(f.notifier->alarmsFor(ws).first().title, QStringLiteral("From the phone"));
    }

    void daysEncodeAndDecode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("days");
        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("three") << QStringLiteral("1,3,5") << QList<int>{1, 3, 5};
        // 0 is an accepted day, 9 and x are dropped, and the order of the text is kept rather than
        // sorted.
        QTest::newRow("bad pieces dropped") << QStringLiteral("4,0,9,x") << QList<int>{4, 0};
        QTest::newRow("spaces") << QStringLiteral(" 2 , 6") << QList<int>{2, 6};
    }

    void daysEncodeAndDecode() {
        QFETCH(QString, text);
        QFETCH(QList<int>, days);
        QCOMPARE(AlarmsNotifier::_parseDaysOfWeek(text), days);
        QCOMPARE(AlarmsNotifier::_parseDaysOfWeek(std::nullopt), QList<int>{});
        // Dropped pieces and spaces are not written back, so only rows already in the encoded form
        // can round-trip.
        if (!text.contains(QLatin1Char('x')) && !text.contains(QLatin1Char(' ')))
            QCOMPARE(AlarmsNotifier::_encodeDaysOfWeek(days), text);
    }

    void addStoresAnEnabledFlaggedAlarmAndConfirms() {
        Fixture f;
        const QString id = run(f.notifier->addAlarm(ws, QStringLiteral("Wake"), QStringLiteral("07:30"),
                                                    {1, 5}, true, false, QStringLiteral("/music/tone.wav")));
        QVERIFY(QRegularExpression(QStringLiteral("^alm_\\d{13}$")).match(id).hasMatch());
        const std::optional<Alarm> row = run(f.store->getById<Alarm>(id));
        QVERIFY(row);
        QVERIFY(row->isEnabled);
        QVERIFY(row->needsPush);
        QCOMPARE(row->daysOfWeek, std::optional<QString>(QStringLiteral("1,5")));
        QCOMPARE(row->userId, std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(row->ringtone, std::optional<QString>(QStringLiteral("/music/tone.wav")));
        QCOMPARE(f.notifier->alarmsFor(ws).size(), 1);
        QCOMPARE(f.notes(), QStringList{QStringLiteral("Alarm scheduled at 07:30")});
        QCOMPARE(f.checks, 1);
        QCOMPARE(f.sync.syncCalls, 1);
        QCOMPARE(f.loggedActions(), QStringList{QStringLiteral("create")});

        // No days: no confirmation note, an empty days text.
        const QString quiet =
            run(f.notifier->addAlarm(ws, QStringLiteral("Nap"), QStringLiteral("13:00"), {}, true, true));
        // The days are stored as a present but empty text: a null QString equals an empty one,
        // while an optional without a value would not match.
        QCOMPARE(run(f.store->getById<Alarm>(quiet))->daysOfWeek, std::optional<QString>(QString()));
        QCOMPARE(f.notes().size(), 1);
        QCOMPARE(f.checks, 2);
    }

    void updateAndToggleKeepTheRestAndWorkOffline() {
        Fixture f;
        const QString id = run(f.notifier->addAlarm(ws, QStringLiteral("Wake"), QStringLiteral("07:30"), {1},
                                                    true, true, QStringLiteral("/music/tone.wav")));
        // Never synced (no server id): the change is kept locally and stays flagged.
        run(f.notifier->toggleEnabled(ws, id));
        std::optional<Alarm> row = run(f.store->getById<Alarm>(id));
        QVERIFY(!row->isEnabled);
        QVERIFY(row->needsPush);
        QCOMPARE(row->ringtone, std::optional<QString>(QStringLiteral("/music/tone.wav")));
        QCOMPARE(row->title, QStringLiteral("Wake"));
        // Disabled: no note.
        QCOMPARE(f.notes().size(), 1);
        run(f.notifier->toggleEnabled(ws, id));
        QCOMPARE(f.notes().size(), 2);
        // mid(1) skips the create entry. Each toggle logs two actions, the general update and then
        // toggle_enabled.
        QCOMPARE(f.loggedActions().mid(1),
                 (QStringList{QStringLiteral("update"), QStringLiteral("toggle_enabled"),
                              QStringLiteral("update"), QStringLiteral("toggle_enabled")}));

        AlarmChanges changes;
        changes.title = QStringLiteral("Rise");
        changes.time = QStringLiteral("07:45");
        // Setting the field to an empty optional clears the stored ringtone, whereas daysOfWeek,
        // not set in changes, keeps its "1".
        changes.ringtone = std::optional<QString>();
        run(f.notifier->updateAlarm(id, true, ws, changes));
        row = run(f.store->getById<Alarm>(id));
        QCOMPARE(row->title, QStringLiteral("Rise"));
        QCOMPARE(row->time, QStringLiteral("07:45"));
        QCOMPARE(row->ringtone, std::optional<QString>());
        QCOMPARE(row->daysOfWeek, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(f.notifier->alarmsFor(ws).first().title, QStringLiteral("Rise"));

        // Unknown ids do nothing.
        run(f.notifier->updateAlarm(QStringLiteral("alm_missing"), true, ws));
        run(f.notifier->toggleEnabled(ws, QStringLiteral("alm_missing")));
        run(f.notifier->deleteAlarm(ws, QStringLiteral("alm_missing")));
    }

    void deleteAsksTheServerOnlyForSyncedAlarms() {
        Fixture f;
        const QString local =
            run(f.notifier->addAlarm(ws, QStringLiteral("A"), QStringLiteral("07:30"), {}, true, true));
        const QString synced =
            run(f.notifier->addAlarm(ws, QStringLiteral("B"), QStringLiteral("07:30"), {}, true, true));
        // The server id is written with plain SQL in place of a finished sync; it is the
        // difference between the two alarms that matters here.
        run(f.store->customStatement(
            QStringLiteral("UPDATE alarms SET server_id = 'srv_9' WHERE id = '%1'").arg(synced)));
        run(f.notifier->deleteAlarm(ws, local));
        run(f.notifier->deleteAlarm(ws, synced));
        // Both alarms were deleted, yet there is one request, and it names the server id, not the
        // local id; the alarm without a server id causes none.
        QCOMPARE(f.sync.deletes, QStringList{QStringLiteral("Alarm/srv_9")});
        QVERIFY(f.notifier->alarmsFor(ws).isEmpty());
        QVERIFY(!run(f.store->getById<Alarm>(synced)));
    }

    void memberFilterReloadsTheLastWorkspace() {
        Fixture f;
        run(f.notifier->addAlarm(ws, QStringLiteral("Mine"), QStringLiteral("07:30"), {}, true, true));
        // The notifier adds alarms for u1 only, so the second member's alarm goes in by SQL.
        run(f.store->customStatement(
            QStringLiteral("INSERT INTO alarms (id, user_id, workspace_id, title, time, days_of_week) VALUES "
                           "('alm_other', 'u2', 'ws_1', 'Theirs', '08:00', '')")));
        run(f.notifier->loadAlarms(ws));
        QCOMPARE(f.notifier->alarmsFor(ws).size(), 2);
        // No workspace is passed: the notifier reloads the one it loaded last, by itself, so the
        // result is polled.
        f.filter.set(QStringLiteral("u2"));
        QTRY_COMPARE(f.notifier->alarmsFor(ws).size(), 1);
        QCOMPARE(f.notifier->alarmsFor(ws).first().title, QStringLiteral("Theirs"));
    }
};

TOLVANE_TEST_MAIN(AlarmProviderTest)
#include "tst_alarm_provider.moc"
