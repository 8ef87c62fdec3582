/*
 * Runs the application's start step by step and checks that an alarm already due rings over the
 * restored sign-in. The alarm, an optional snooze and the sign-in tokens are stored first, as an
 * earlier run would have left them. AppStartup then builds on that stored data with a fixed clock,
 * a fake server and fake audio, and the event loop carries it on to the ringing page.
 */
#include "app/app_startup.h"
#include "app/tolvane_app.h"
#include "core/database/database_connection.h"
#include "core/database/database_provider.h"
#include "core/managers/app_managers.h"
#include "core/persistence/preferences.h"
#include "core/providers/registry.h"
#include "core/router/ui/root_navigator.h"
#include "core/session/auth_provider.h"
#include "core/utils/asset_loader.h"
#include "support/api_fixture.h"
#include "support/fake_audio_loop.h"
#include "support/fake_clock.h"
#include "support/fake_device.h"
#include "support/test_main.h"
#include "support/ui/fake_ringing_audio.h"

#include <QFile>

using TestSupport::run;

namespace {
// 2026-03-07 is a Saturday (weekday 6).
QDateTime saturdayAt(int h, int m, int s) {
    return QDateTime(QDate(2026, 3, 7), QTime(h, m, s));
}

// The store the application opens, with the alarm "alm_1" of a workspace of its own.
void storeAlarm(const QString& time) {
    // The database object is local, so it is gone before the application opens the same store.
    AppDatabase store(openConnection());
    run(store.customStatement(
        QStringLiteral("INSERT INTO workspaces (id, name, icon, color, is_pinned, "
                       "created_at) VALUES ('ws_1', 'Home', 'home', '#5B4EE8', 0, 1)")));
    AlarmsCompanion row;
    row.id = QStringLiteral("alm_1");
    row.workspaceId = QStringLiteral("ws_1");
    row.title = QStringLiteral("Wake up");
    row.time = time;
    // Matches the Saturday of the fake clock, so the alarm is meant for that day.
    row.daysOfWeek = QStringLiteral("6");
    run(store.insertRow(row));
    store.finishPendingWork();
}

// "Remember me" on an earlier run: the tokens wait on disk for this start.
void saveSignIn(ApiFixture& f) {
    const auto [access, refresh] = f.server.issueTokens(ApiFixture::kUser);
    // Set before the sign-in is saved, since the tokens have to end up on disk.
    f.api->setRemember(true);
    f.api->startSignIn(access, refresh, ApiFixture::kUser, ApiFixture::kEmail);
    f.api->saveSignIn();
    QTRY_VERIFY(QFile::exists(f.tokenFile()));
    // Nothing of this first client may still be running when the start below makes its own.
    f.api->finishWorkInFlight();
}
} // namespace

class AlarmsAtStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRingingAudio> _audio;

private Q_SLOTS:
    // QtTest calls init and cleanup around each data row, so the fake audio is in place before the
    // start and outlives everything the test function makes.
    void init() { _audio = std::make_unique<FakeRingingAudio>(); }
    void cleanup() { _audio.reset(); }

    // Due while the saved sign-in is still being restored: the ringing page and its sound come
    // over the user's own pages once the sign-in is back, and only that page uses a snooze up.
    void dueAtStartRingsOverTheRestoredSignIn_data() {
        QTest::addColumn<bool>("snoozed");
        // The clock stands at 07:05:03, so an alarm set for 07:05 still rings three seconds into
        // its minute.
        QTest::newRow("alarm of the current minute") << false;
        // The alarm itself is set for 06:00, an hour past, so only the snooze due at 06:30 can
        // make it ring.
        QTest::newRow("snooze due while closed") << true;
    }

    void dueAtStartRingsOverTheRestoredSignIn() {
        QFETCH(bool, snoozed);
        ApiFixture f;
        FakeClock clock(saturdayAt(7, 5, 3));
        storeAlarm(snoozed ? QStringLiteral("06:00") : QStringLiteral("07:05"));
        if (snoozed) {
            // The due time is stored in milliseconds since the epoch, and the payload is "alarm_"
            // followed by the alarm's id.
            const QString due = QString::number(saturdayAt(6, 30, 0).toMSecsSinceEpoch());
            QVERIFY(run(Preferences::save(
                QStringLiteral("snoozed_alarms"),
                QStringLiteral("[{\"payload\":\"alarm_alm_1\",\"ringtone\":null,\"due\":%1}]").arg(due))));
        }
        saveSignIn(f);

        AppStartup startup;
        Registry& registry = startup.createRegistry();
        // Overridden before the steps below, so that they find managers that talk to the fixture's
        // server and keep their key values in memory.
        registry.override(appManagersProvider,
                          new AppManagers(*registry.read(assetLoaderProvider), f.makeApi().release(),
                                          std::make_shared<FixedDeviceInfo>(),
                                          std::make_shared<MemoryKeyValueStore>()));
        startup.createStore(registry);
        startup.createManagers(registry);
        startup.installNotificationHooks(registry);
        // Alarm checks start before the user state is created, which lets the alarm come due while
        // the sign-in is still being restored.
        startup.startAlarmChecks(registry);
        startup.createUserState(registry);
        startup.createNavigatorKey();
        startup.showRootView(registry);

        QTRY_COMPARE(toString(registry.read(authProvider)->state().status),
                     toString(AuthStatus::authenticated));
        RootNavigator* navigator = startup.rootView()->navigator();
        QTRY_COMPARE(navigator->location(), QStringLiteral("/ringing?payload=alarm_alm_1"));
        QVERIFY(FakeAudioLoop::playing);
        // Exactly one loop: the pages that come with the sign-in must not start the sound a second
        // time.
        QCOMPARE(FakeAudioLoop::played.size(), 1);
        if (snoozed) {
            // The used snooze leaves an empty list in the preferences, not a missing entry. The
            // save may come after the page, so it is waited for.
            QTRY_COMPARE(run(Preferences::load(QStringLiteral("snoozed_alarms"))),
                         std::optional<QString>(QStringLiteral("[]")));
        }
        // Finishes what is still running while the fixture and the clock exist.
        startup.finishPendingWork();
    }
};

TOLVANE_TEST_MAIN(AlarmsAtStartTest)
#include "tst_alarms_at_start.moc"
