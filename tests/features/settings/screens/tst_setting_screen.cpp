#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/sync/sync_manager.h"
#include "features/settings/screens/setting_screen.h"
#include "features/settings/widgets/section_creator.h"
#include "features/settings/widgets/user_account_options.h"
#include "screenshot.h"
#include "shared/widgets/snack_bar.h"
#include "support/auth_fixture.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An opener whose system hand-over fails.
class FailingUrlOpener final : public UrlOpener {
public:
    QList<QUrl> asked;

protected:
    bool openAllowed(const QUrl& url) override {
        asked << url;
        return false;
    }
};

struct Fixture {
    Fixture() {
        registry.override(authProvider, users.auth.release());
        registry.override<SyncService>(syncServiceProvider, sync);
        registry.override<BackupService>(backupServiceProvider, backup);
        registry.override<UrlOpener>(urlOpenerProvider, opener);
        registry.override<Clipboard>(clipboardProvider, clipboard);
        window.resize(900, 700);
        // The application paints every window from the current palette's theme.
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        screen = new SettingScreen(registry, &window);
        layout->addWidget(screen);
        window.show();
        QCoreApplication::processEvents();
    }

    SettingsRow* row(const QString& name) const {
        return screen->findChild<SettingsRow*>(QStringLiteral("settingsRow_") + name);
    }
    QString snackText() const {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->text() : QString();
    }
    QColor snackColor() const {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->color() : QColor();
    }
    QDialog* importDialog() const { return window.findChild<QDialog*>(QStringLiteral("importDialog")); }

    AuthFixture users;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    FakeBackupService* backup = new FakeBackupService;
    UrlOpener* opener = new FakeUrlOpener;
    FakeClipboard* clipboard = new FakeClipboard;
    QWidget window;
    SettingScreen* screen = nullptr;
};

const QColor green(0xFF4CAF50);
const QColor orange(0xFFFF9800);
const QColor red(0xFFF44336);
} // namespace

class SettingScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsEverySectionAndSetsTheTitle() {
        Fixture f;
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Settings"));
        QCOMPARE(f.screen->findChildren<SectionCreator*>().size(), 11);
        QCOMPARE(f.screen->findChildren<SettingsRow*>().size(), 45);
        QTRY_COMPARE(f.row(QStringLiteral("theme"))->subtitle(), QStringLiteral("Indigo Spectrum"));
        QCOMPARE(f.row(QStringLiteral("languages"))->subtitle(), QStringLiteral("English"));
        QCOMPARE(f.row(QStringLiteral("webApp"))->subtitle(), f.row(QStringLiteral("website"))->subtitle());
        QVERIFY(f.row(QStringLiteral("Email"))->subtitle().contains(QLatin1Char('@')));
        UserAccountOptions* tile = f.screen->accountTile();
        QCOMPARE(tile->titleText(), QStringLiteral("Alex"));
        QCOMPARE(tile->subtitleText(), QStringLiteral("View your account"));
        QCOMPARE(tile->avatar()->letter(), QStringLiteral("U"));
        QTest::qWait(50);
        saveScreenshot(&f.window, QStringLiteral("settings_screen"));
    }

    void syncSwitchFlipsAndComesBack() {
        Fixture f;
        QCOMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("On"));
        f.row(QStringLiteral("syncEnable"))->tap();
        QTRY_COMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("Off"));
        QVERIFY(!f.registry.read(syncEnabledProvider)->state());
        f.row(QStringLiteral("syncEnable"))->tap();
        QTRY_COMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("On"));
    }

    void pullNowTellsTheRealOutcome_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");
        using K = SyncOutcome::Kind;
        QTest::newRow("done") << int(K::Done) << QString() << QStringLiteral("Sync complete") << green;
        QTest::newRow("sync off") << int(K::SkippedSyncOff) << QString()
                                  << QStringLiteral("Sync is turned off; nothing was synced.") << orange;
        QTest::newRow("signed out") << int(K::SkippedSignedOut) << QString()
                                    << QStringLiteral("Sign in to sync; nothing was synced.") << orange;
        QTest::newRow("already running") << int(K::SkippedAlreadyRunning) << QString()
                                         << QStringLiteral("A sync is already running.") << orange;
        QTest::newRow("failed") << int(K::Failed) << QStringLiteral("Server returned 500")
                                << QStringLiteral("Sync failed: Server returned 500") << red;
    }

    void pullNowTellsTheRealOutcome() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        Fixture f;
        f.sync->outcome = SyncOutcome{SyncOutcome::Kind(kind), message};
        f.row(QStringLiteral("syncPullNow"))->tap();
        QTRY_COMPARE(f.snackText(), shown);
        QCOMPARE(f.snackColor(), color);
        QCOMPARE(f.sync->syncCalls, 1);
    }

    void theEngineNeverClaimsSuccessWithoutACycle() {
        Registry registry;
        auto* service = registry.read(syncServiceProvider);
        QVERIFY(qobject_cast<SyncManager*>(service));
        QCOMPARE(registry.read(syncManagerProvider), service);
        QCOMPARE(TestSupport::run(service->syncNow()).kind, SyncOutcome::Kind::SkippedSignedOut);
        registry.read(syncEnabledProvider)->set(false);
        QCOMPARE(TestSupport::run(service->syncNow()).kind, SyncOutcome::Kind::SkippedSyncOff);
    }

    void exportReportsWrittenCancelledAndFailedApart_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("throws");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");
        using K = ExportOutcome::Kind;
        QTest::newRow("written") << int(K::Written) << QString()
                                 << QStringLiteral("Export completed successfully!") << green;
        QTest::newRow("both dialogs cancelled")
            << int(K::Cancelled) << QString() << QStringLiteral("Export cancelled or failed.") << orange;
        QTest::newRow("file not written")
            << int(K::Failed) << QString() << QStringLiteral("Export failed: No space left on device") << red;
        QTest::newRow("store unreadable") << int(K::Written) << QStringLiteral("database is locked")
                                          << QStringLiteral("Export failed: database is locked") << red;
    }

    void exportReportsWrittenCancelledAndFailedApart() {
        QFETCH(int, kind);
        QFETCH(QString, throws);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        Fixture f;
        f.backup->exportOutcome = {ExportOutcome::Kind(kind), QStringLiteral("No space left on device")};
        if (!throws.isEmpty())
            f.backup->exportThrows = throws;
        f.row(QStringLiteral("export"))->tap();
        QTRY_COMPARE(f.snackText(), shown);
        QCOMPARE(f.snackColor(), color);
    }

    void importAsksFirstAndRunsOnlyOnYes() {
        Fixture f;
        // No file chosen: the service's message on red, no dialog.
        f.row(QStringLiteral("import"))->tap();
        QTRY_COMPARE(f.snackText(), QStringLiteral("No file selected"));
        QCOMPARE(f.snackColor(), red);
        QVERIFY(!f.importDialog());

        // A backup without a workspace list: the dialog counts 0; dismissing it cancels.
        f.backup->picked = {
            {QStringLiteral("success"), true},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.0")}}}};
        f.row(QStringLiteral("import"))->tap();
        QTRY_VERIFY(f.importDialog());
        QCOMPARE(f.importDialog()->findChild<QLabel*>(QStringLiteral("workspacesFound"))->text(),
                 QStringLiteral("Workspaces found: 0"));
        f.importDialog()->reject();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Import cancelled"));
        QCOMPARE(f.snackColor(), orange);
        QVERIFY(f.backup->importedBackups.isEmpty());

        // Yes: the merge runs, a sync starts and the service's message shows on green.
        f.backup->imported = {{QStringLiteral("success"), true},
                              {QStringLiteral("message"), QStringLiteral("Imported 0 workspaces, 0 items")}};
        QTRY_VERIFY(!f.importDialog());
        f.row(QStringLiteral("import"))->tap();
        QTRY_VERIFY(f.importDialog());
        f.importDialog()->findChild<QPushButton*>(QStringLiteral("importConfirm"))->click();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Imported 0 workspaces, 0 items"));
        QCOMPARE(f.snackColor(), green);
        QCOMPARE(f.backup->importedBackups.size(), 1);
        QCOMPARE(f.sync->syncCalls, 1);
    }

    void linkRowsOpenTheWebsiteAndReportARefusal() {
        Fixture f;
        f.row(QStringLiteral("faq"))->tap();
        auto* opener = static_cast<FakeUrlOpener*>(f.opener);
        QTRY_COMPARE(opener->opened.size(), 1);
        QVERIFY(opener->opened.constFirst().toString().endsWith(QLatin1String("/faq/")));
        QCOMPARE(opener->opened.constFirst().scheme(), QStringLiteral("https"));

        auto* failing = new FailingUrlOpener;
        f.registry.override<UrlOpener>(urlOpenerProvider, failing);
        f.row(QStringLiteral("blog"))->tap();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Could not open link. Please try again."));
        QCOMPARE(f.snackColor(), QColor(0xFFD32F2F));
        QCOMPARE(failing->asked.size(), 1);
    }

    void shareCopiesTheMessage() {
        Fixture f;
        f.row(QStringLiteral("share"))->tap();
        QVERIFY(f.clipboard->text().startsWith(QLatin1String("Check out Tolvane")));
    }
};

TOLVANE_TEST_MAIN(SettingScreenTest)
#include "tst_setting_screen.moc"
