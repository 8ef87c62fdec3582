#include "core/platform/local_notifications_dbus.h"
#include "support/fake_notification_bus.h"
#include "support/test_main.h"

#include <QSignalSpy>
#ifdef TOLVANE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#endif

namespace {
LocalNotifications::Notice notice(const char* payload, bool critical = false) {
    return {7,
            QStringLiteral("Wake"),
            QStringLiteral("Alarm at 07:30"),
            QString::fromLatin1(payload),
            critical,
            QVariantMap{{QStringLiteral("screen"), QStringLiteral("events")}}};
}

// A notification service on a bus of the test's own: answers Notify with ids from 7 on.
class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;

public Q_SLOTS:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
                const QStringList&, const QVariantMap&, int) {
        summaries << summary;
        return uint(6 + summaries.size());
    }
};
} // namespace

class LocalNotificationsDbusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The arguments of org.freedesktop.Notifications.Notify, in their D-Bus types.
    void notifyHasTheServiceForm() {
        FakeNotificationBus bus;
        FreedesktopNotifications notifications(&bus);
        QVERIFY(TestSupport::run(notifications.show(notice("alarm_alm_1", true))));
        QCOMPARE(bus.calls.size(), 1);
        const QVariantList& args = bus.calls.first();
        QCOMPARE(args.size(), 8);
        QCOMPARE(args.at(0).toString(), QStringLiteral("Tolvane"));   // app_name s
        QCOMPARE(args.at(1).metaType(), QMetaType::fromType<uint>()); // replaces_id u
        QCOMPARE(args.at(1).toUInt(), 0u);
        QCOMPARE(args.at(2).toString(), QString());                             // app_icon s
        QCOMPARE(args.at(3).toString(), QStringLiteral("Wake"));                // summary s
        QCOMPARE(args.at(4).toString(), QStringLiteral("Alarm at 07:30"));      // body s
        QCOMPARE(args.at(5).toStringList().first(), QStringLiteral("default")); // actions as
        const QVariantMap hints = args.at(6).toMap();                           // hints a{sv}
        QCOMPARE(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(2));
        QCOMPARE(args.at(7).metaType(), QMetaType::fromType<int>()); // expire_timeout i
        QCOMPARE(FreedesktopNotifications::notifyArguments(notice("event_e", false), 0)
                     .at(6)
                     .toMap()
                     .value(QStringLiteral("urgency"))
                     .value<uchar>(),
                 uchar(1));
    }

    // A notice of the same id replaces the one shown; clicking it hands back its payload;
    // cancelling closes it.
    void replaceActivateAndClose() {
        FakeNotificationBus bus;
        FreedesktopNotifications notifications(&bus);
        QSignalSpy activated(&notifications, &LocalNotifications::activated);
        TestSupport::run(notifications.show(notice("event_evt_1")));
        TestSupport::run(notifications.show(notice("event_evt_1")));
        QCOMPARE(bus.calls.at(1).at(1).toUInt(), 42u);
        Q_EMIT bus.actionInvoked(43, QStringLiteral("default"));
        Q_EMIT bus.actionInvoked(42, QStringLiteral("default")); // replaced: no longer ours
        Q_EMIT bus.actionInvoked(999, QStringLiteral("default"));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("event_evt_1"));
        QCOMPARE(activated.first().at(1).toMap().value(QStringLiteral("screen")).toString(),
                 QStringLiteral("events"));
        TestSupport::run(notifications.cancel(7));
        QCOMPARE(bus.closed, QList<uint>{43});
    }

    // An alarm dismissed before the service answered its Notify: the notice is closed as soon as
    // the service names it, and clicking it leads nowhere.
    void aNoticeCancelledOnItsWayIsClosedWhenItArrives() {
        FakeNotificationBus bus;
        bus.holdAnswers = true;
        FreedesktopNotifications notifications(&bus);
        QSignalSpy activated(&notifications, &LocalNotifications::activated);
        QCoro::Task<bool> pending = notifications.show(notice("alarm_alm_1", true));
        TestSupport::run(notifications.cancel(7));
        QVERIFY(bus.closed.isEmpty());
        bus.answerHeld();
        QVERIFY(TestSupport::run(std::move(pending)));
        QCOMPARE(bus.closed, QList<uint>{42});
        Q_EMIT bus.actionInvoked(42, QStringLiteral("default"));
        QCOMPARE(activated.size(), 0);
        // Shown again later, it is not cancelled by the earlier cancel.
        bus.holdAnswers = false;
        TestSupport::run(notifications.show(notice("alarm_alm_1", true)));
        QCOMPARE(bus.closed, QList<uint>{42});
        TestSupport::run(notifications.cancel(7));
        QCOMPARE(bus.closed, (QList<uint>{42, 43}));
    }

    // No notification service on the bus: nothing is shown there, and the caller knows it.
    void withoutAServiceNothingIsShown() {
        FakeNotificationBus bus;
        bus.serviceRuns = false;
        FreedesktopNotifications notifications(&bus);
        QVERIFY(!TestSupport::run(notifications.show(notice("alarm_alm_1"))));
        TestSupport::run(notifications.cancel(7));
        QVERIFY(bus.closed.isEmpty());
    }

    // Last: it leaves the process on a session bus that has gone.
    // On a real session bus: the notice goes out through the service, and the service's click on
    // it comes back as the notice's payload (the clicks are listened to from the first notice on).
    void onTheSessionBusAClickOnTheNoticeComesBack() {
#ifndef TOLVANE_HAS_DBUS
        QSKIP("built without D-Bus");
#else
        const QString busProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (busProgram.isEmpty())
            QSKIP("no dbus-daemon");
        QProcess bus;
        bus.start(busProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10'000));
        const QByteArray address = bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        {
            QDBusConnection serviceBus = QDBusConnection::connectToBus(
                QString::fromUtf8(address), QStringLiteral("notification service"));
            NotificationService service;
            const QString path = QStringLiteral("/org/freedesktop/Notifications");
            QVERIFY(serviceBus.registerObject(path, &service, QDBusConnection::ExportAllSlots));
            QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

            QObject owner;
            FreedesktopNotifications* notifications = FreedesktopNotifications::forSessionBus(&owner);
            QVERIFY(notifications);
            QSignalSpy activated(notifications, &LocalNotifications::activated);
            QVERIFY(TestSupport::run(notifications->show(notice("event_evt_1"))));
            QCOMPARE(service.summaries, QStringList{QStringLiteral("Wake")});

            QDBusMessage click = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
            click << uint(7) << QStringLiteral("default");
            QVERIFY(serviceBus.send(click));
            QTRY_COMPARE(activated.size(), 1);
            QCOMPARE(activated.first().at(0).toString(), QStringLiteral("event_evt_1"));
            serviceBus.unregisterObject(path);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("notification service"));
        bus.kill();
        bus.waitForFinished(5000);
#endif
    }
};

TOLVANE_TEST_MAIN(LocalNotificationsDbusTest)
#include "tst_local_notifications_dbus.moc"
