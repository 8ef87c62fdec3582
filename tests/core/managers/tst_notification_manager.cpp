/*
 * Drives the notification manager of a fresh registry and reads the outcome in three places: the
 * notes in the notification centre, the calls a fake desktop service records, and counters behind
 * the check and attention callbacks. An in-app note travels from the manager through the sink into
 * the centre's notifier, whose state the tests read back as text. The sink has to be installed
 * before a call for its note to arrive.
 */
#include "core/managers/notification_manager.h"
#include "core/platform/local_notifications.h"
#include "core/providers/registry.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/services/notification_centre_sink.h"
#include "support/fake_clock.h"
#include "support/test_main.h"

#include <stdexcept>

namespace {
// The platform service, failing on demand and recording what it was asked to cancel.
class FakeLocalNotifications final : public LocalNotifications {
public:
    bool failInit = false;
    QList<int> cancelled;
    QCoro::Task<> initialize() override {
        if (failInit)
            throw std::runtime_error("service unavailable");
        // The co_return makes this function a coroutine, so the exception above is kept in the
        // returned task and thrown where that task is awaited, not at the call.
        co_return;
    }
    QCoro::Task<> cancel(int id) override {
        cancelled << id;
        co_return;
    }
    QList<Notice> shown;
    QCoro::Task<bool> show(Notice notice) override {
        shown << notice;
        co_return true;
    }
};
} // namespace

class NotificationManagerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Registry> _registry;
    std::unique_ptr<NotificationCentreSink> _sink;
    // Neither pointer is deleted here; init sets both anew, and they must not be used once cleanup
    // has dropped the registry.
    NotificationsNotifier* _centre = nullptr;
    NotificationManager* _manager = nullptr;

    // Flattens each note to title|body|payload in the centre's order, so one comparison covers all
    // three. A missing part leaves its place empty, as in Here||alarm_y.
    QStringList notes() const {
        QStringList texts;
        for (const NotificationModel& n : _centre->state().items)
            texts << n.title + QLatin1Char('|') + n.body + QLatin1Char('|') +
                         n.actionData.value_or(QVariantMap()).value(QStringLiteral("payload")).toString();
        return texts;
    }

private Q_SLOTS:
    // Runs before each test function and data row. The notifier enters the registry before the
    // sink is built from it, so the sink's notes land in the object _centre points to.
    void init() {
        _registry = std::make_unique<Registry>();
        _centre = new NotificationsNotifier(nullptr);
        _registry->override<NotificationsNotifier>(notificationsProvider, _centre);
        _sink = std::make_unique<NotificationCentreSink>(*_registry);
        _manager = _registry->read(notificationManagerProvider);
        _manager->setInAppSink(_sink.get());
    }
    // The manager is made to let go of the sink before the sink is destroyed; the registry the
    // sink was built from goes last.
    void cleanup() {
        _manager->setInAppSink(nullptr);
        _sink.reset();
        _registry.reset();
    }

    void stableHash_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hash");
        // The expected values start at 5381 and, for each character, multiply by 33 and add its
        // code: a gives 5381 * 33 + 97 = 177670, and the empty text stays at 5381.
        QTest::newRow("empty") << QString() << 5381;
        QTest::newRow("a") << QStringLiteral("a") << 177670;
        QTest::newRow("abc") << QStringLiteral("abc") << 193485963;
        // Long texts stay below 2^31 at every step.
        QTest::newRow("long") << QString(200, QLatin1Char('z')) << -1;
    }

    void stableHash() {
        QFETCH(QString, text);
        QFETCH(int, hash);
        const int value = NotificationManager::_stableHash(text);
        // A row with -1 has no fixed value to meet; its hash only has to be non-negative and the
        // same on a second call.
        if (hash >= 0)
            QCOMPARE(value, hash);
        QVERIFY(value >= 0);
        QCOMPARE(NotificationManager::_stableHash(text), value);
    }

    void inAppNoteIsALocalUnreadSystemNote() {
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(7, 30)));
        _manager->addInAppNotification(QStringLiteral("Wake"), QStringLiteral("Alarm at 07:30"),
                                       QStringLiteral("alarm_alm_1"));
        _manager->addInAppNotification(QStringLiteral("Tea"), QStringLiteral("Alarm at 07:30"),
                                       QStringLiteral("alarm_alm_2"));
        const NotificationState state = _centre->state();
        QCOMPARE(state.items.size(), 2);
        QCOMPARE(state.totalCount, 2);
        const NotificationModel& newest = state.items.first();
        QCOMPARE(newest.title, QStringLiteral("Tea"));
        QVERIFY(newest.id.startsWith(QStringLiteral("notif_")));
        // The test does not move the clock between the two notes, so the ids have to differ by
        // more than the time.
        QVERIFY(newest.id != state.items.at(1).id);
        QCOMPARE(newest.type, QStringLiteral("system"));
        QVERIFY(newest.isLocalOnly);
        QVERIFY(!newest.isRead);
        QCOMPARE(newest.createdAt, clock.now());
        QCOMPARE(newest.actionData, std::optional<QVariantMap>(QVariantMap{
                                        {QStringLiteral("payload"), QStringLiteral("alarm_alm_2")}}));
    }

    // Each registry has its own service: what one has installed, another does not see.
    void eachRegistryKeepsItsOwnService() {
        Registry other;
        // This manager is given no sink; one shared between registries would make Elsewhere turn
        // up in notes().
        NotificationManager* second = other.read(notificationManagerProvider);
        QVERIFY(second != _manager);
        second->addInAppNotification(QStringLiteral("Elsewhere"), QString(), QStringLiteral("alarm_x"));
        QVERIFY(notes().isEmpty());
        _manager->addInAppNotification(QStringLiteral("Here"), QString(), QStringLiteral("alarm_y"));
        QCOMPARE(notes(), QStringList{QStringLiteral("Here||alarm_y")});
    }

    void withoutSinkNothingHappens() {
        _manager->setInAppSink(nullptr);
        _manager->addInAppNotification(QStringLiteral("Wake"), QString(), QString());
        _manager->showRingingScreen(QStringLiteral("alarm_1"), std::nullopt);
        QVERIFY(_centre->state().items.isEmpty());
    }

    void scheduleAlarmConfirmsOnlyWithDays() {
        // An empty day list gives no note. With days, the body carries the time and the payload is
        // alarm_ plus the alarm's id.
        TestSupport::run(_manager->scheduleAlarm(QStringLiteral("alm_1"), {}, QStringLiteral("07:30"),
                                                 QStringLiteral("Wake"), true));
        QVERIFY(notes().isEmpty());
        TestSupport::run(_manager->scheduleAlarm(QStringLiteral("alm_1"), {1, 3}, QStringLiteral("07:30"),
                                                 QStringLiteral("Wake"), true));
        QCOMPARE(notes(), QStringList{QStringLiteral("Wake|Alarm scheduled at 07:30|alarm_alm_1")});
    }

    // Saving an event with a reminder shows nothing: the checker raises it at its moment.
    void savingAReminderShowsNothing() {
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        int checks = 0;
        _manager->setCheckRequest([&checks] { ++checks; });
        TestSupport::run(_manager->scheduleEventReminder(QStringLiteral("evt_1"), QStringLiteral("Stand-up"),
                                                         clock.now().addSecs(3600), 60));
        // The callback refers to the local counter, so it is removed before the counter goes out
        // of scope.
        _manager->setCheckRequest({});
        QVERIFY(notes().isEmpty());
        QCOMPARE(checks, 1);
    }

    // An alert is the in-app note, the window raised, and the desktop's notice with the same
    // payload; an alarm's notice is critical.
    void alertReachesEveryPlace() {
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        FakeLocalNotifications service;
        _manager->setLocalNotifications(&service);
        int raised = 0;
        _manager->setAttentionHandler([&raised] { ++raised; });
        _manager->alert(QStringLiteral("Wake"), QStringLiteral("Alarm at 07:30"),
                        QStringLiteral("alarm_alm_1"), NotificationManager::Urgency::Critical);
        _manager->setAttentionHandler({});
        QCOMPARE(notes(), QStringList{QStringLiteral("Wake|Alarm at 07:30|alarm_alm_1")});
        QCOMPARE(raised, 1);
        QCOMPARE(service.shown.size(), 1);
        // The notice id is the hash of the payload, so equal payloads lead to the same desktop
        // notice id.
        QCOMPARE(service.shown.first().id, NotificationManager::_stableHash(QStringLiteral("alarm_alm_1")));
        QCOMPARE(service.shown.first().payload, QStringLiteral("alarm_alm_1"));
        QVERIFY(service.shown.first().critical);
    }

    void cancelUsesTheStableId() {
        FakeLocalNotifications service;
        _manager->setLocalNotifications(&service);
        // Only the event's id is passed in; the number to cancel is worked out again as the hash
        // of event_ plus that id.
        TestSupport::run(_manager->cancelEventReminder(QStringLiteral("evt_1")));
        QCOMPARE(service.cancelled,
                 QList<int>{NotificationManager::_stableHash(QStringLiteral("event_evt_1"))});
    }

    void failingServiceAtStartUpIsLoggedAndIgnored() {
        FakeLocalNotifications service;
        service.failInit = true;
        _manager->setLocalNotifications(&service);
        // Has to come before the call: Qt Test swallows the matching warning and fails the test if
        // it never arrives. An exception escaping from init would fail it too.
        QTest::ignoreMessage(QtWarningMsg, "Notification service failed to start: service unavailable");
        TestSupport::run(_manager->init());
    }
};

TOLVANE_TEST_MAIN(NotificationManagerTest)
#include "tst_notification_manager.moc"
