/*
 * Runs the ringing page, the notification centre and the alarm checker as real Qt objects, with
 * fakes for the sound player, the clock and the desktop's notification bus, and a test server
 * behind the API client. Each test builds a `Registry`, overrides the providers it needs, and then
 * reads widgets, notifier state or the fakes' records to see the result. Alarms travel as a
 * payload, "alarm_" followed by the alarm's id, from the checker to the page. Much of the work
 * finishes through the event loop, so results that arrive later are polled with the QTRY macros.
 * Declaration order matters throughout: pages use the registry they are given, so they are
 * declared to go before it.
 */
#include "core/database/database_provider.h"
#include "core/managers/alarm_manager_provider.h"
#include "core/managers/notification_manager.h"
#include "core/platform/audio_loop.h"
#include "core/providers/theme_provider.h"
#include "core/session/account_client.h"
#include "core/utils/asset_loader.h"
#include "features/notifications/models/notification_rules.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/notifications/screens/notification_center_screen.h"
#include "features/notifications/screens/ringing_screen.h"
#include "features/workspaces/models/workspace_model.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/api_fixture.h"
#include "support/fake_audio_loop.h"
#include "support/fake_clock.h"
#include "support/fake_notification_bus.h"
#include "support/test_home.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/fake_ringing_audio.h"
#include "support/ui/screenshot_looks.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

using TestSupport::run;

namespace {
// Sets just the two ids, because a notification may name a workspace by either one and the route
// is built from `id`.
WorkspaceModel workspace(const QString& id, const QString& serverId) {
    WorkspaceModel model;
    model.id = id;
    model.serverId = serverId;
    return model;
}

// The title carries markup on purpose, so a label that took it as rich text would show it
// differently. The fixed creation time is half an hour before the 09:30 that
// centreListsTapsAndDeletes sets on its clock.
NotificationModel note(const QString& id, bool local, bool read,
                       std::optional<QVariantMap> action = std::nullopt) {
    NotificationModel n;
    n.id = id;
    n.title = QStringLiteral("<i>Title</i> ") + id;
    n.body = QStringLiteral("Body");
    n.isLocalOnly = local;
    n.isRead = read;
    n.actionData = std::move(action);
    n.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
    return n;
}

// Shaped as UUIDs for the notifications that come from the server; the local note uses a plain
// "notif_1". The first is the one deleted, so it also appears in the expected request path.
const QString kUuid = QStringLiteral("0f0e0d0c-aaaa-4bbb-8ccc-0123456789ab");
const QString kOtherUuid = QStringLiteral("0f0e0d0c-bbbb-4bbb-8ccc-0123456789ab");

// A view's store holding the alarm "alm_1" of `title`, at 06:45, and the page ringing `payload`
// in a window `size` big.
struct RingingView {
    // The alarm is inserted before the page is made, so the page's load can find it. A payload of
    // "alarm_alm_1" matches the row, while "alarm_alm_9" or an empty one leaves the page without
    // an alarm.
    RingingView(const QString& title, const QString& payload, QSize size = QSize()) {
        // The suffix gives this registry a database file of its own beside the store's path.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        AlarmsCompanion row;
        row.id = QStringLiteral("alm_1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = title;
        row.time = QStringLiteral("06:45");
        run(registry.read(databaseProvider)->insertRow(row));
        // A default QSize is -1 by -1 and so not valid, which leaves the window at the size its
        // layout asks for.
        if (size.isValid())
            window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        page = new RingingScreen(registry, payload, std::nullopt);
        layout->addWidget(page);
        window.show();
    }
    // Members are destroyed from the last to the first: the window takes the page with it, then
    // the registry goes, then the store. Moving `window` above `registry` would leave the page
    // holding a registry that is gone.
    TestStore store;
    Registry registry;
    QWidget window;
    // Owned by `window` through the layout, so it must not be deleted here.
    RingingScreen* page = nullptr;
};

// One run of the application over a store file: its alarm checker, the desktop's notification
// service on a recording bus, and the rings it was asked to show.
struct AppRun {
    // The handler records the payload instead of opening a page; a test that wants the page calls
    // ring() itself. It captures `this`, so the object has to stay where it was built.
    explicit AppRun(const QString& storePath) {
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(storePath)));
        NotificationManager* notifications = registry.read(notificationManagerProvider);
        notifications->setLocalNotifications(&desktop);
        notifications->setRingingHandler([this](const QString& payload, const std::optional<QString>&) {
            rung << payload;
            return true;
        });
        new QVBoxLayout(&window);
    }
    // As the application quits: the checker stops and the store finishes its work.
    ~AppRun() {
        // Both calls need the registry, which still exists while the destructor's body runs. The
        // checker stops first so that it starts no new work on the store while the store is
        // finishing.
        registry.read(alarmManagerProvider)->stop();
        registry.read(databaseProvider)->finishPendingWork();
    }
    // Reading the provider is what creates and starts the checker. Later calls give the same
    // manager, which lets a test call this again just to ask for the snoozed count.
    AlarmManager* startChecker() { return registry.read(alarmManagerProvider); }
    // The alarm "alm_1", "Wake up", of a workspace of its own.
    void storeAlarm(const QString& time, const QString& days) {
        // `days` holds weekday numbers with Monday as 1, so "6" means Saturdays. The workspace
        // goes in before the alarm that names it.
        AppDatabase* db = registry.read(databaseProvider);
        run(db->customStatement(
            QStringLiteral("INSERT INTO workspaces (id, name, icon, color, is_pinned, created_at) "
                           "VALUES ('ws_1', 'Home', 'home', '#5B4EE8', 0, 1)")));
        AlarmsCompanion row;
        row.id = QStringLiteral("alm_1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = QStringLiteral("Wake up");
        row.time = time;
        row.daysOfWeek = days;
        run(db->insertRow(row));
    }
    // Does what the ringing handler leaves out: shows the page for a payload. The window owns the
    // page, so it lives until the run ends.
    RingingScreen* ring(const QString& payload) {
        auto* page = new RingingScreen(registry, payload, std::nullopt);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
    // The body of each desktop notification shown.
    QStringList bodies() const {
        QStringList out;
        // A desktop Notify call takes the application name, replaced id, icon, summary and body in
        // that order, which puts the body at index 4.
        for (const QVariantList& call : bus.calls)
            out << call.at(4).toString();
        return out;
    }

    // The order of these members is needed: on destruction the window and its pages go first, then
    // the registry with the notification manager that was given `&desktop`, then `desktop`, and
    // last the bus that it points to.
    FakeNotificationBus bus;
    FreedesktopNotifications desktop{&bus};
    Registry registry;
    QStringList rung;
    QWidget window;
};
} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each function. A failed
// check returns from the test at once, so whatever must be undone is left to cleanup(),
// destructors or scope guards.
class NotificationViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRingingAudio> _audio;

private Q_SLOTS:
    // A new fake for each row: the tests compare `FakeAudioLoop::played` with absolute counts, so
    // plays left from an earlier row would break them.
    void init() { _audio = std::make_unique<FakeRingingAudio>(); }
    void cleanup() { _audio.reset(); }

    // `expectedPlays` counts attempts, including those that fail. An undecodable tone gives two:
    // the tone, then the built-in sound. If the built-in sound fails as well the count stays at
    // two, so there is no third attempt and no loop.
    void ringingSoundFallsBack_data() {
        QTest::addColumn<QString>("ringtone");
        QTest::addColumn<bool>("toneBroken");
        QTest::addColumn<bool>("builtInBroken");
        QTest::addColumn<int>("expectedPlays");
        QTest::addColumn<bool>("firstIsTone");
        QTest::newRow("no ringtone") << QString() << false << false << 1 << false;
        // This row and the network path expect one play, the built-in sound: such a ringtone is
        // passed over before it reaches the player, so it does not count as a failed attempt.
        QTest::newRow("missing file") << QStringLiteral("/nowhere/tone.mp3") << false << false << 1 << false;
        QTest::newRow("network path")
            << QStringLiteral("//server/share/tone.mp3") << false << false << 1 << false;
        // "tone.wav" is a marker: the test creates that file in a temporary folder and passes its
        // full path. Other ringtones are passed on as written.
        QTest::newRow("existing tone") << QStringLiteral("tone.wav") << false << false << 1 << true;
        QTest::newRow("undecodable tone") << QStringLiteral("tone.wav") << true << false << 2 << true;
        QTest::newRow("both fail: silent") << QStringLiteral("tone.wav") << true << true << 2 << true;
    }

    void ringingSoundFallsBack() {
        QFETCH(QString, ringtone);
        QFETCH(bool, toneBroken);
        QFETCH(bool, builtInBroken);
        QFETCH(int, expectedPlays);
        QFETCH(bool, firstIsTone);
        TestStore store;
        Registry registry;
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        QTemporaryDir dir;
        std::optional<QString> tone;
        if (ringtone == QStringLiteral("tone.wav")) {
            QFile file(dir.filePath(ringtone));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file just has to exist. Whether it can be played is decided by
            // `FakeAudioLoop::broken`, not by these bytes, and closing at the end of the block
            // writes them out.
            file.write("RIFF");
            tone = file.fileName();
        } else if (!ringtone.isEmpty()) {
            tone = ringtone;
        }
        // Broken sounds are listed by path, and before the page exists, because the page starts
        // playing without being asked.
        if (toneBroken && tone)
            FakeAudioLoop::broken << *tone;
        if (builtInBroken)
            FakeAudioLoop::broken << RingtoneRules::builtInSound(*registry.read(assetLoaderProvider));
        {
            // The inner block ends the page's life without a button being pressed, so the check
            // after it sees what destruction alone does to the sound.
            RingingScreen page(registry, QStringLiteral("alarm_alm_1"), tone);
            QTRY_COMPARE(FakeAudioLoop::played.size(), expectedPlays);
            // A failure arrives as a queued call: delivering what is queued shows a further play.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            // The polling above stops as soon as the number is reached, so it can't notice one
            // play too many. For the existing tone, a needless fallback would turn 1 into 2 here.
            QCOMPARE(FakeAudioLoop::played.size(), expectedPlays);
            QCOMPARE(FakeAudioLoop::played.first() == tone.value_or(QString()), firstIsTone);
            // Leaves out just the row where the tone plays properly: one play, and it is the tone.
            // In the other rows the last play has to be the built-in sound.
            if (expectedPlays == 2 || !firstIsTone)
                QCOMPARE(FakeAudioLoop::played.last(),
                         RingtoneRules::builtInSound(*registry.read(assetLoaderProvider)));
        }
        // Closing the page any way stops the sound.
        QVERIFY(!FakeAudioLoop::playing);
    }

    // A payload that leads to no alarm still rings, under a translated general title and with no
    // time. The empty payload is the row that presses Snooze, which covers stopping the sound when
    // there is no alarm to snooze.
    void ringingShowsTheAlarmAndStopsOnDismissOrSnooze_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("showsTime");
        QTest::addColumn<bool>("snooze");
        QTest::addColumn<int>("language");
        const int en = int(AppLocale::en);
        QTest::newRow("stored alarm")
            << QStringLiteral("alarm_alm_1") << QStringLiteral("Wake up") << true << false << en;
        QTest::newRow("empty payload") << QString() << QStringLiteral("Alarm") << false << true << en;
        QTest::newRow("deleted alarm")
            << QStringLiteral("alarm_alm_9") << QStringLiteral("Alarm") << false << false << en;
        QTest::newRow("deleted alarm, in Spanish")
            << QStringLiteral("alarm_alm_9") << QStringLiteral("Alarma") << false << false
            << int(AppLocale::es);
    }

    void ringingShowsTheAlarmAndStopsOnDismissOrSnooze() {
        QFETCH(QString, payload);
        QFETCH(QString, title);
        QFETCH(bool, showsTime);
        QFETCH(bool, snooze);
        QFETCH(int, language);
        // Declared before the view, so it runs after the view is destroyed, and also when a check
        // fails and returns early. Otherwise the following tests would read Spanish texts.
        const auto english = qScopeGuard([] { run(LocaleSettings::current().setLocale(AppLocale::en)); });
        run(LocaleSettings::current().setLocale(AppLocale(language)));
        RingingView view(QStringLiteral("Wake up"), payload);
        RingingScreen* page = view.page;
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->titleLabel()->text(), title);
        QCOMPARE(page->timeLabel()->isVisible(), showsTime);
        if (showsTime)
            QCOMPARE(page->timeLabel()->text(), QStringLiteral("06:45"));
        // Proves that the sound was on, so that the check after the click means something. click()
        // runs its handlers before it returns, hence no polling.
        QVERIFY(FakeAudioLoop::playing);
        (snooze ? page->snoozeButton() : page->dismissButton())->click();
        QVERIFY(!FakeAudioLoop::playing);
    }

    // A long title, of words or of one word, takes a few lines and ends in "…" within the page, in
    // either reading direction; the whole title stays its tooltip.
    void aLongTitleEndsInAnEllipsis_data() {
        // The two Latin titles are of similar length, 181 and 184 characters, but the second has
        // no space at which a line could break. Arabic brings the right-to-left layout.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("language");
        const QString words = QStringLiteral("Quarterly planning review ").repeated(7).trimmed();
        const QString oneWord = QStringLiteral("Quarterlyplanningreview").repeated(8);
        QTest::newRow("words") << words << int(AppLocale::en);
        QTest::newRow("one word") << oneWord << int(AppLocale::en);
        QTest::newRow("words, in Spanish") << words << int(AppLocale::es);
        QTest::newRow("words, in Arabic")
            << QStringLiteral("مراجعة تخطيط الربع ").repeated(9).trimmed() << int(AppLocale::ar);
    }
    void aLongTitleEndsInAnEllipsis() {
        QFETCH(QString, title);
        QFETCH(int, language);
        const auto english = qScopeGuard([] { enterLanguage(AppLocale::en); });
        enterLanguage(AppLocale(language));
        RingingView view(title, QStringLiteral("alarm_alm_1"), QSize(600, 500));
        QTRY_VERIFY(!view.page->isLoading());
        QLabel* shown = view.page->titleLabel();
        QTRY_VERIFY(shown->isVisible());
        QVERIFY2(shown->text().endsWith(QStringLiteral("…")), qPrintable(shown->text()));
        // Two limits at once: the shown text needs no more width than its label has, and the label
        // is no wider than the window. A title cut by the label's edge would end in "…" and still
        // fail the first.
        QVERIFY2(
            shown->sizeHint().width() <= shown->width() && shown->width() <= view.window.width(),
            qPrintable(
                QStringLiteral("%1 px of text in %2 px").arg(shown->sizeHint().width()).arg(shown->width())));
        QCOMPARE(shown->toolTip(), title);
        // Pictures are saved just when the variable names a folder, which must already exist
        // because saving makes no directories. The row's name becomes part of the file name, as in
        // "ringing-one word.png".
        if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
            view.window.grab().save(QDir(folder).filePath(
                QStringLiteral("ringing-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // Snooze hands the alarm to the checker for another ring; an alarm whose "Snooze" setting is
    // off offers Dismiss only.
    void snoozeFollowsTheAlarmsSetting_data() {
        QTest::addColumn<bool>("snoozeAllowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("switched off") << false;
    }
    // Builds the page by hand because RingingView has no way to set the alarm's `snooze` column.
    void snoozeFollowsTheAlarmsSetting() {
        QFETCH(bool, snoozeAllowed);
        // The snooze is kept in this home, not in the next test's.
        TestHome home;
        TestStore store;
        Registry registry;
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        AlarmsCompanion row;
        row.id = QStringLiteral("alm_1");
        row.workspaceId = QStringLiteral("ws_1");
        row.title = QStringLiteral("Wake up");
        row.time = QStringLiteral("06:45");
        row.snooze = snoozeAllowed;
        run(registry.read(databaseProvider)->insertRow(row));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* page = new RingingScreen(registry, QStringLiteral("alarm_alm_1"), std::nullopt);
        layout->addWidget(page);
        window.show();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->snoozeButton()->isVisible(), snoozeAllowed);
        QVERIFY(page->dismissButton()->isVisible());
        if (snoozeAllowed) {
            page->snoozeButton()->click();
            // The page was given the same registry, so the manager read here is the one that its
            // button reached.
            QCOMPARE(registry.read(alarmManagerProvider)->snoozedCount(), 1);
            QVERIFY(!FakeAudioLoop::playing);
        }
    }

    // The alarm rings, is snoozed, and the application quits: after the start the snooze rings.
    // Its desktop notification tells the alarm's own time, as its page does, and Snooze and
    // Dismiss take that notification away.
    void aSnoozeSurvivesARestart() {
        TestHome home;
        // 2026-03-07 is a Saturday (weekday 6).
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(3, 22, 5)));
        TestStore store;
        // All three runs open this path, so the alarm stored by the first is there for the others.
        // The blocks below keep one run alive at a time: each ends, and so quits, before the clock
        // moves and the next one starts.
        const QString path = store.filePath() + QStringLiteral(".restart");
        const QString payload = QStringLiteral("alarm_alm_1");
        {
            AppRun first(path);
            first.storeAlarm(QStringLiteral("03:22"), QStringLiteral("6"));
            first.startChecker();
            QTRY_COMPARE(first.rung, QStringList{payload});
            QTRY_COMPARE(first.bodies(), QStringList{QStringLiteral("Alarm at 03:22")});
            RingingScreen* page = first.ring(payload);
            QTRY_VERIFY(!page->isLoading());
            QCOMPARE(page->timeLabel()->text(), QStringLiteral("03:22"));
            page->snoozeButton()->click();
            QTRY_COMPARE(first.bus.closed, QList<uint>{42});
            QCOMPARE(first.startChecker()->snoozedCount(), 1);
        }
        // Ten minutes and one second after the first start. The alarm's own minute, 03:22, is long
        // over, so the ring now comes from the snooze; the notification and the page must still
        // say 03:22 and not 03:32.
        clock.set(QDateTime(QDate(2026, 3, 7), QTime(3, 32, 6)));
        {
            AppRun second(path);
            AlarmManager* checker = second.startChecker();
            QTRY_COMPARE(second.rung, QStringList{payload});
            QTRY_COMPARE(second.bodies(), QStringList{QStringLiteral("Alarm at 03:22")});
            RingingScreen* page = second.ring(payload);
            QTRY_VERIFY(!page->isLoading());
            QCOMPARE(page->timeLabel()->text(), QStringLiteral("03:22"));
            page->dismissButton()->click();
            QTRY_COMPARE(second.bus.closed, QList<uint>{42});
            QCOMPARE(checker->snoozedCount(), 0);
        }
        // Rung, the snooze is spent: the next start rings nothing.
        clock.set(QDateTime(QDate(2026, 3, 7), QTime(3, 42, 6)));
        {
            AppRun third(path);
            QCOMPARE(third.startChecker()->snoozedCount(), 0);
            // Something that should not happen can't be polled for. The wait lets the event loop
            // run, so that a wrong ring would have time to be recorded.
            QTest::qWait(50);
            QVERIFY(third.rung.isEmpty());
        }
    }

    // A snooze kept from an earlier day is dropped at the start: the alarm rings at its own
    // time again, not hours late.
    void aSnoozeOfAnEarlierDayIsDropped() {
        TestHome home;
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(21, 0, 0)));
        TestStore store;
        const QString path = store.filePath() + QStringLiteral(".stale");
        {
            AppRun first(path);
            first.storeAlarm(QStringLiteral("20:59"), QStringLiteral("6"));
            first.startChecker()->snooze(QStringLiteral("alarm_alm_1"), std::nullopt);
        }
        clock.set(QDateTime(QDate(2026, 3, 8), QTime(8, 0, 0)));
        AppRun next(path);
        AlarmManager* checker = next.startChecker();
        // Waits until the checker has really looked at the new day; before that, an empty `rung`
        // would prove nothing. The day is written without leading zeros.
        QTRY_VERIFY(checker->lastCheckedDay() == QStringLiteral("2026-3-8"));
        QTRY_COMPARE(checker->snoozedCount(), 0);
        QTest::qWait(30);
        QVERIFY(next.rung.isEmpty());
    }

    // An empty route stands for no route at all. "events" and "members" keep their screen, while
    // another name such as "chat" opens the workspace itself. An id is matched against the known
    // workspaces, so "srv_1" leads to "/workspace/ws_1/events", and "../settings" matches none and
    // never becomes part of a path.
    void routesFromActionData_data() {
        QTest::addColumn<QVariantMap>("action");
        QTest::addColumn<QString>("route");
        const QString ws = QStringLiteral("ws_1");
        QTest::newRow("events") << QVariantMap{{"workspace_id", ws}, {"screen", "events"}}
                                << QStringLiteral("/workspace/ws_1/events");
        QTest::newRow("members") << QVariantMap{{"workspace_id", ws}, {"screen", "members"}}
                                 << QStringLiteral("/workspace/ws_1/members");
        QTest::newRow("other screen")
            << QVariantMap{{"workspace_id", ws}, {"screen", "chat"}} << QStringLiteral("/workspace/ws_1");
        QTest::newRow("server id") << QVariantMap{{"workspace_id", "srv_1"}, {"screen", "events"}}
                                   << QStringLiteral("/workspace/ws_1/events");
        QTest::newRow("no screen") << QVariantMap{{"workspace_id", ws}} << QString();
        QTest::newRow("unknown workspace")
            << QVariantMap{{"workspace_id", "ws_9"}, {"screen", "events"}} << QString();
        QTest::newRow("path in id") << QVariantMap{{"workspace_id", "../settings"}, {"screen", "x"}}
                                    << QString();
        QTest::newRow("not text") << QVariantMap{{"workspace_id", 5}, {"screen", "events"}} << QString();
    }

    void routesFromActionData() {
        QFETCH(QVariantMap, action);
        QFETCH(QString, route);
        const QList<WorkspaceModel> known{workspace(QStringLiteral("ws_1"), QStringLiteral("srv_1"))};
        QCOMPARE(NotificationRules::routeFor(action, known).value_or(QString()), route);
    }

    // One long sequence in which later steps rest on earlier ones. The rows keep their places
    // until the deletion: the local note at 0, the invite at 1, the reminder at 2.
    void centreListsTapsAndDeletes() {
        FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
        ApiFixture api;
        QVERIFY(run(AccountClient(*api.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        api.server.setNotifications(QJsonArray{
            QJsonObject{{"id", kUuid},
                        {"title", "Invite"},
                        {"type", "workspace_invite"},
                        {"action_data", QJsonObject{{"workspace_id", "ws_1"}, {"screen", "events"}}},
                        {"created_at", "2026-03-07T09:00:00"}},
            QJsonObject{{"id", kOtherUuid},
                        {"title", "Reminder"},
                        {"type", "reminder"},
                        {"created_at", "2026-03-07T08:00:00"}}});
        TestStore store;
        Registry registry;
        // The store is not the registry's: its work ends while the holders waiting on it live.
        const auto drain = qScopeGuard([&store] { store->finishPendingWork(); });
        auto* centre = new NotificationsNotifier(api.api.get());
        registry.override(notificationsProvider, centre);
        auto* workspaces = new WorkspaceNotifier(&store.db());
        registry.override(workspaceListProvider, workspaces);
        // The invite names "ws_1", and a workspace that is not in this list gives no route, so the
        // tap below needs it.
        workspaces->set({workspace(QStringLiteral("ws_1"), QStringLiteral("srv_1"))});

        QWidget window;
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        auto* screen = new NotificationCenterScreen(registry);
        QStringList pushed;
        // Records the location instead of opening it, so the route can be compared.
        screen->setNavigate([&](const QString& location) { pushed << location; });
        layout->addWidget(screen);
        window.show();
        // The empty label sits inside a container, and that container is what the screen switches
        // to, hence the parent.
        QCOMPARE(screen->currentView(), screen->emptyLabel()->parentWidget());
        run(centre->loadNextPage());
        // Added after the server's page has loaded, and it goes to the front. Its action data
        // holds a payload but no workspace, which is why tapping it leads nowhere.
        centre->addNotification(
            note(QStringLiteral("notif_1"), true, false,
                 QVariantMap{{QStringLiteral("payload"), QStringLiteral("alarm_alm_1")}}));
        QTRY_COMPARE(screen->tiles().size(), 3);
        NotificationTile* local = screen->tiles().at(0);
        NotificationTile* server = screen->tiles().at(1);
        // Outside text is plain text.
        QCOMPARE(local->titleLabel()->textFormat(), Qt::PlainText);
        // Local notes: no dot, no mark-read, no menu, "Local".
        QVERIFY(!local->unreadDot() && !local->markReadButton() && !local->menuButton());
        QCOMPARE(local->localLabel()->text(), QStringLiteral("Local"));
        QVERIFY(server->unreadDot() && server->markReadButton() && server->menuButton());
        QVERIFY(screen->markAllReadButton()->isVisible());

        // A local note leads nowhere and stays unread.
        screen->_handleTap(local->notification());
        QVERIFY(pushed.isEmpty());
        QVERIFY(!centre->state().items.first().isRead);
        // A server notification is marked read and opens the events of its workspace.
        screen->_handleTap(server->notification());
        // The route is pushed during the tap itself, whereas the read mark is polled for because
        // it may arrive later.
        QCOMPARE(pushed, QStringList{QStringLiteral("/workspace/ws_1/events")});
        QTRY_VERIFY(centre->state().items.at(1).isRead);

        // Marked read by keys, a notification's row is made again in its place and keeps the
        // focus; the rows of the others stay as they were.
        QApplication::setActiveWindow(&window);
        // Keyboard focus is given only within an active window, so the focus checks below depend
        // on this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Fetched again because marking the invite read remakes its row, which may leave `server`
        // pointing to a deleted tile. A QPointer turns null when its tile is destroyed; that shows
        // below which rows were replaced and which were kept.
        const QPointer<NotificationTile> first = screen->tiles().at(0);
        const QPointer<NotificationTile> second = screen->tiles().at(1);
        QPointer<NotificationTile> other = screen->tiles().at(2);
        other->markReadButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(other->markReadButton(), Qt::Key_Space);
        QTRY_VERIFY(centre->state().items.at(2).isRead);
        QTRY_VERIFY(!other);
        QVERIFY(first && second);
        QCOMPARE(screen->tiles().at(0), first.data());
        QCOMPARE(screen->tiles().at(1), second.data());
        QWidget* focused = QApplication::focusWidget();
        // Either the new row or a widget inside it may hold the focus; what matters is that it did
        // not jump to another row or get lost.
        QVERIFY(focused &&
                (focused == screen->tiles().at(2) || screen->tiles().at(2)->isAncestorOf(focused)));
        // The invite was read by the tap and the reminder by the key. The local note is still
        // unread but does not count, so nothing is left to mark.
        QTRY_VERIFY(!screen->markAllReadButton()->isVisible());

        // The keyboard's swipe on a local note does nothing; on a server one it deletes.
        QTest::keyClick(screen->tiles().at(0), Qt::Key_Delete);
        QCOMPARE(centre->state().items.size(), 3);
        QTest::keyClick(screen->tiles().at(1), Qt::Key_Delete);
        QTRY_COMPARE(screen->tiles().size(), 2);
        // A vanished tile alone would not show that the server was told; this asks for exactly one
        // request, with the invite's id.
        QCOMPARE(api.server.count(QStringLiteral("DELETE"),
                                  QStringLiteral("notifications/") + kUuid + QStringLiteral("/delete/")),
                 1);
    }

    void centreShowsLoadErrorsWithRetry() {
        ApiFixture api;
        QVERIFY(run(AccountClient(*api.api).login(ApiFixture::kUser, ApiFixture::kPassword)).success);
        // The failure is meant for one request, so that the retry gets the server's ordinary
        // answer, a list with nothing in it.
        api.server.answer(QStringLiteral("GET"), QStringLiteral("notifications/"), 500, QByteArray("{}"), 1);
        Registry registry;
        auto* centre = new NotificationsNotifier(api.api.get());
        registry.override(notificationsProvider, centre);
        NotificationCenterScreen screen(registry);
        screen.resize(600, 400);
        screen.show();
        run(centre->loadNextPage());
        // Words, not the server's status code.
        QCOMPARE(screen.errorLabel()->text(), t().errorGeneric());
        QVERIFY(screen.retryButton()->isVisible());
        screen.retryButton()->click();
        // Reaching the empty view shows that the retry made a new load and that the error gave way
        // to its result.
        QTRY_VERIFY(screen.emptyLabel()->isVisible());
    }
};

// The test class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has
// to be included at the end, after the class.
TOLVANE_TEST_MAIN(NotificationViewsTest)
#include "tst_notification_views.moc"
