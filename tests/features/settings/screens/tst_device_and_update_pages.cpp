/*
 * Tests the list of signed-in devices and the update page, each as a single widget in a bare
 * window with a fake server behind it. A test scripts the server's answers, shows the page, waits
 * for it to load, and then reads its labels by object name, its state and the requests the server
 * counted. The clock, the language and the URL opener are replaced where a text or an action
 * depends on them. The language is process-wide, so a test that changes it sets up a guard that
 * puts English back.
 */
#include "core/platform/url_opener.h"
#include "core/utils/app_version.h"
#include "features/settings/screens/device_screen.h"
#include "features/settings/screens/update_page.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "screenshot.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "support/api_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/test_main.h"
#include "support/ui/question_keys.h"
#include "support/ui/screenshot_looks.h"

#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One entry of the server's device list. Only the values the tests tell apart are parameters; the
// fixed OS version is the "12" in the platform line "WINDOWS • 12".
QJsonObject session(const QString& id, const QString& name, const QString& platform,
                    const QString& lastActive) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("device_name"), name},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("os_version"), QStringLiteral("12")},
            {QStringLiteral("ip_address"), QStringLiteral("10.0.0.7")},
            {QStringLiteral("last_active"), lastActive},
            {QStringLiteral("created_at"), QStringLiteral("2025-01-01T00:00:00Z")}};
}

// A missing label gives an empty string instead of a crash, so the call can be repeated in a wait
// before the label exists. An empty result therefore does not tell a missing label from a blank
// one. The root itself must not be null.
QString labelText(QWidget* root, const QString& name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// An update page whose own server client talks to the fixture's server; `version` stands in for
// the running version (none: the build's).
UpdatePage* updatePageOn(Registry& registry, ApiFixture& f, std::function<QString()> version) {
    // Turned into bytes here and copied into the factory, which therefore does not refer to the
    // fixture. The address in it is still the fixture's server, so the fixture has to outlive the
    // page's requests.
    const QByteArray config = QJsonDocument(f.server.apiConfig()).toJson();
    return new UpdatePage(registry, {[config](QObject* parent) {
                                         ApiManager::Options options;
                                         options.configJson = config;
                                         return new ApiManager(std::move(options), parent);
                                     },
                                     std::move(version)});
}

// Tests declare it after the fixture and the registry, so it is destroyed before them and takes
// the page along while what the page uses is still alive.
struct Host {
    Host() {
        window.resize(760, 720);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Adding the page to the layout makes the window its parent, so a page made with new is
    // deleted together with the Host.
    void show(QWidget* page) {
        layout->addWidget(page);
        window.show();
    }
    // The text of the window's current snack bar, empty while there is none, so it can be polled
    // in a wait. The cast is needed because the lookup takes a non-const widget and this method is
    // const.
    QString snack() const {
        SnackBar* bar = SnackBar::current(const_cast<QWidget*>(&window));
        return bar ? bar->text() : QString();
    }
    QWidget window;
    // Owned by the window, which was passed as its parent.
    QVBoxLayout* layout;
};
} // namespace

class DeviceAndUpdatePagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void devicesListMarksThisDeviceAndReportsARefusedRevoke() {
        // Fixed in UTC like the times in the answer, so the ages are the same on every machine:
        // the phone was last active 90 seconds ago, the desk 25 hours ago.
        FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC));
        ApiFixture f;
        f.server.answer(
            QStringLiteral("GET"), QStringLiteral("devices/"), 200,
            QJsonArray{session(QStringLiteral("other"), QStringLiteral("Phone"), QStringLiteral("Android"),
                               QStringLiteral("2025-03-07T11:58:30Z")),
                       session(QStringLiteral("this"), QStringLiteral("Desk"), QStringLiteral("WINDOWS"),
                               QStringLiteral("2025-03-06T11:00:00Z"))});
        Registry registry;
        Host host;
        // The id of this installation comes from a function, so a test can name a session or, with
        // an empty optional, none.
        auto* page = new DeviceScreen(registry, f.api.get(),
                                      [] { return std::optional<QString>(QStringLiteral("this")); });
        host.show(page);
        QTRY_COMPARE(page->devices().size(), 2);
        // The newest session is the phone, but the badge marks this installation's own.
        QCOMPARE(page->devices().constFirst().id, QStringLiteral("other"));
        QCOMPARE(page->currentSessionId(), QStringLiteral("this"));
        auto* desk = page->findChild<DeviceTile*>(QStringLiteral("deviceTile_this"));
        auto* phone = page->findChild<DeviceTile*>(QStringLiteral("deviceTile_other"));
        // The session of this installation carries the badge and cannot be revoked here; for the
        // other one it is the reverse.
        QVERIFY(desk->isCurrent() && !desk->canRevoke());
        QVERIFY(desk->findChild<QLabel*>(QStringLiteral("currentBadge")));
        QVERIFY(!phone->isCurrent() && phone->canRevoke());
        QVERIFY(!phone->findChild<QLabel*>(QStringLiteral("currentBadge")));
        // From 11:58:30 to 12:00 is 90 seconds, which shows as one whole minute: the age is
        // rounded down.
        QCOMPARE(labelText(phone, QStringLiteral("deviceLastActive")), QStringLiteral("Last active: 1m ago"));
        QCOMPARE(labelText(desk, QStringLiteral("devicePlatform")), QStringLiteral("WINDOWS \u2022 12"));
        // Built after the page, the list still follows the back button in the Tab order.
        QWidget* back = page->findChild<QAbstractButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QWidget* next = back->nextInFocusChain();
        // Skips what the Tab key would skip, widgets without Tab focus and hidden ones. The focus
        // chain is a ring, so if nothing else took Tab the walk would come round to the arrow, and
        // the comparison would fail. The phone is the first tile and its revoke button the first
        // stop after the arrow.
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
        QCOMPARE(next, phone->findChild<QAbstractButton*>(QStringLiteral("revokeButton")));
        // Only direct children are searched, so this is the page's own scroll area and not one
        // deeper inside. It needs an accessible name because the area has no text of its own for a
        // screen reader.
        QCOMPARE(page->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->accessibleName(),
                 QStringLiteral("Devices"));
        saveScreenshot(&host.window, QStringLiteral("devices_page"));

        // The refusal is scripted before the first question, though that one is answered with
        // Enter and must send nothing; the count of 0 below shows it.
        f.server.answer(QStringLiteral("DELETE"), QStringLiteral("devices/other/"), 403,
                        QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not allowed.")}});
        QTest::mouseClick(phone->findChild<QAbstractButton*>(QStringLiteral("revokeButton")), Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>(QStringLiteral("revokeDialog"))));
        // Enter right after the question opened leaves the other session signed in.
        pressEnterOnQuestion(dialog);
        QTRY_VERIFY(!page->window()->findChild<QDialog*>(QStringLiteral("revokeDialog")));
        // One more pass of the event loop, so that a request started by the closing dialog has a
        // chance to arrive before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(f.server.count(QStringLiteral("DELETE"), QStringLiteral("devices/other/")), 0);
        QTest::mouseClick(phone->findChild<QAbstractButton*>(QStringLiteral("revokeButton")), Qt::LeftButton);
        QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>(QStringLiteral("revokeDialog"))));
        dialog->findChild<QPushButton*>(QStringLiteral("confirmRevoke"))->click();
        // The message is made from the status code; the server's own "Not allowed." is not shown.
        // One request went out, and both devices stay in the list.
        QTRY_COMPARE(host.snack(), QStringLiteral("Failed to revoke device: Server returned 403"));
        QCOMPARE(f.server.count(QStringLiteral("DELETE"), QStringLiteral("devices/other/")), 1);
        QTRY_COMPARE(page->devices().size(), 2);
        // Refused in Spanish, the whole message reads in Spanish, the refusal included.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        // The guard above is set up before the switch, so English comes back even when a later
        // check fails and leaves the test.
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        // Looked up again, because the tiles may have been rebuilt since the first lookup and the
        // old pointer would then be dangling.
        QTRY_VERIFY((phone = page->findChild<DeviceTile*>(QStringLiteral("deviceTile_other"))));
        QTest::mouseClick(phone->findChild<QAbstractButton*>(QStringLiteral("revokeButton")), Qt::LeftButton);
        QTRY_VERIFY((dialog = page->window()->findChild<QDialog*>(QStringLiteral("revokeDialog"))));
        dialog->findChild<QPushButton*>(QStringLiteral("confirmRevoke"))->click();
        QTRY_COMPARE(host.snack(),
                     QStringLiteral("Error al revocar el dispositivo: El servidor devolvió 403"));
    }

    // "Last active" and the time after it are one text of the interface language: never the
    // English label before a translated time. The badge of this device speaks it too.
    void devicesLastActiveSpeaksOneLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("thisDevice");
        QTest::addColumn<QString>("otherDevice");
        QTest::addColumn<QString>("badge");
        // This device reads "Just now" although its entry is 25 hours old: the current session is
        // not measured by its timestamp. The other device is 90 seconds old and shows one minute
        // in each language.
        QTest::newRow("en") << "en" << QStringLiteral("Last active: Just now")
                            << QStringLiteral("Last active: 1m ago") << QStringLiteral("Current");
        QTest::newRow("ar") << "ar" << QStringLiteral("آخر نشاط: الآن")
                            << QStringLiteral("آخر نشاط: منذ 1 دقيقة") << QStringLiteral("الحالي");
        QTest::newRow("de") << "de" << QStringLiteral("Zuletzt aktiv: Gerade eben")
                            << QStringLiteral("Zuletzt aktiv: vor 1 min") << QStringLiteral("Aktuell");
    }
    void devicesLastActiveSpeaksOneLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, thisDevice);
        QFETCH(QString, otherDevice);
        QFETCH(QString, badge);
        // The language is entered before the page is built, so its texts are made in that language
        // from the start. The revoke test covers a switch under a page that is already open.
        enterLanguage(AppLocaleUtils::instance().parse(language));
        const auto backToEnglish = qScopeGuard([] { enterLanguage(AppLocale::en); });
        FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC));
        ApiFixture f;
        f.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), 200,
                        QJsonArray{session(QStringLiteral("other"), QStringLiteral("Phone"),
                                           QStringLiteral("android"), QStringLiteral("2025-03-07T11:58:30Z")),
                                   session(QStringLiteral("this"), QStringLiteral("Desk"),
                                           QStringLiteral("linux"), QStringLiteral("2025-03-06T11:00:00Z"))});
        Registry registry;
        Host host;
        auto* page = new DeviceScreen(registry, f.api.get(),
                                      [] { return std::optional<QString>(QStringLiteral("this")); });
        host.show(page);
        QTRY_COMPARE(page->devices().size(), 2);
        QCOMPARE(labelText(page->findChild<DeviceTile*>(QStringLiteral("deviceTile_this")),
                           QStringLiteral("deviceLastActive")),
                 thisDevice);
        QCOMPARE(labelText(page->findChild<DeviceTile*>(QStringLiteral("deviceTile_other")),
                           QStringLiteral("deviceLastActive")),
                 otherDevice);
        // U+200F is the right-to-left mark, which is invisible. It is removed so that only the
        // readable text is compared; a badge without the mark is unchanged.
        QCOMPARE(labelText(page, QStringLiteral("currentBadge")).remove(QChar(0x200F)), badge);
        // The language is part of the name, so the rows do not overwrite each other's picture.
        saveScreenshot(&host.window, QStringLiteral("devices_page_") + language);
    }

    // When the installation does not know its own id, the page must not guess: no session is
    // current, and the only one listed can be revoked, although it might be this device.
    void devicesWithoutAKnownIdMarkNone() {
        ApiFixture f;
        f.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), 200,
                        QJsonArray{session(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("linux"),
                                           QStringLiteral("2025-03-07T11:00:00Z"))});
        Registry registry;
        Host host;
        auto* page = new DeviceScreen(registry, f.api.get(), [] { return std::optional<QString>(); });
        host.show(page);
        QTRY_COMPARE(page->devices().size(), 1);
        QVERIFY(!page->currentSessionId());
        QVERIFY(page->findChild<DeviceTile*>()->canRevoke());
    }

    // The widget column names the label that has to appear. The error row has a valid JSON body,
    // so the status alone has to lead to the error text; an empty array with status 200 is not an
    // error and has a text of its own.
    void devicesFailuresAndEmptyList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::newRow("server error") << 500 << QByteArray("{}") << QStringLiteral("devicesError")
                                      << QStringLiteral("Exception: Failed to load devices: 500");
        QTest::newRow("empty") << 200 << QByteArray("[]") << QStringLiteral("devicesEmpty")
                               << QStringLiteral("No devices found. Register your device by logging in.");
    }

    void devicesFailuresAndEmptyList() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, widget);
        QFETCH(QString, text);
        ApiFixture f;
        f.server.answer(QStringLiteral("GET"), QStringLiteral("devices/"), status, body);
        Registry registry;
        Host host;
        auto* page = new DeviceScreen(registry, f.api.get(), [] { return std::optional<QString>(); });
        host.show(page);
        // The helper returns an empty string until the label exists, so this one wait covers both
        // the label and its text.
        QTRY_COMPARE(labelText(page, widget), text);
    }

    // Without a version source of its own the page checks with the build's version.
    void updatePageChecksTheBuildVersion() {
        ApiFixture f;
        Registry registry;
        Host host;
        // The empty braces make an empty function, which is how the page is told that no version
        // source is given.
        auto* page = updatePageOn(registry, f, {});
        host.show(page);
        // The page is already loading when show() returns, as the test of the page's states
        // checks, so this wait cannot end before the check has begun.
        QTRY_VERIFY(!page->updateState().isLoading);
        QCOMPARE(page->currentVersion(), std::optional<QString>(appVersion()));
        const auto checks = f.server.requests(QStringLiteral("GET"), QStringLiteral("app/update/"));
        QVERIFY(!checks.isEmpty());
        // Written out, not taken from appVersion(), so the value that reaches the server is
        // checked for itself. When the build's version changes, this text has to change with it.
        QCOMPARE(checks.last().query.queryItemValue(QStringLiteral("version")), QStringLiteral("2.5.0"));
    }

    // Every text of the update page is in the interface language.
    void updatePageSpeaksTheInterfaceLanguage() {
        enterLanguage(AppLocale::es);
        const auto backToEnglish = qScopeGuard([] { enterLanguage(AppLocale::en); });
        // Given without a time zone, so it is local time, and "09:05" below holds on a machine in
        // any zone.
        FakeClock clock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        ApiFixture f;
        f.server.setLatestVersion(QStringLiteral("2.6.0"));
        Registry registry;
        Host host;
        auto* page = updatePageOn(registry, f, [] { return QStringLiteral("2.5.0"); });
        host.show(page);
        // Read before the event loop runs, since the checking text is there only until the
        // server's answer has been handled.
        QCOMPARE(labelText(page, QStringLiteral("updateChecking")),
                 QStringLiteral("Buscando actualizaciones..."));
        QTRY_VERIFY(!page->updateState().isLoading);
        QCOMPARE(labelText(page, QStringLiteral("updateHeading")),
                 QStringLiteral("¡Nueva versión disponible!"));
        QCOMPARE(labelText(page, QStringLiteral("currentVersion")), QStringLiteral("Versión actual: 2.5.0"));
        QCOMPARE(labelText(page, QStringLiteral("latestVersion")), QStringLiteral("Última versión: 2.6.0"));
        // The day comes first and the month has no leading zero. The English page writes this date
        // in the same form.
        QCOMPARE(labelText(page, QStringLiteral("releaseDate")), QStringLiteral("Publicada: 15/1/2026"));
        QCOMPARE(labelText(page, QStringLiteral("lastChecked")),
                 QStringLiteral("Última comprobación: 09:05"));
        saveScreenshot(&host.window, QStringLiteral("update_page_es"));
    }

    void updatePageStates() {
        ApiFixture f;
        f.server.setLatestVersion(QStringLiteral("2.6.0"));
        Registry registry;
        auto* opener = new FakeUrlOpener;
        // Put in place before the page is built. The pointer is kept to read which addresses were
        // opened.
        registry.override<UrlOpener>(urlOpenerProvider, opener);
        Host host;
        auto* page = updatePageOn(registry, f, [] { return QStringLiteral("2.5.0"); });
        host.show(page);
        QVERIFY(page->updateState().isLoading);
        QTRY_VERIFY(!page->updateState().isLoading);
        QCOMPARE(labelText(page, QStringLiteral("updateHeading")), QStringLiteral("New version available!"));
        QCOMPARE(labelText(page, QStringLiteral("latestVersion")), QStringLiteral("Latest version: 2.6.0"));
        QCOMPARE(labelText(page, QStringLiteral("releaseDate")), QStringLiteral("Released: 15/1/2026"));
        QVERIFY(page->releaseNotes());
        QVERIFY(page->releaseNotes()->toPlainText().contains(QLatin1String("Fixes and improvements.")));
        saveScreenshot(&host.window, QStringLiteral("update_page"));
        auto* download = page->findChild<QPushButton*>(QStringLiteral("downloadButton"));
        QVERIFY(download);
        // The opened address is checked after a wait, since opening need not happen within the
        // click.
        download->click();
        QTRY_COMPARE(opener->opened.size(), 1);
        QCOMPARE(opener->opened.constFirst(), QUrl(QStringLiteral("https://tolvane.example/download/")));

        // A plain-http download address is not opened.
        f.server.answer(QStringLiteral("GET"), QStringLiteral("app/update/"), 200,
                        QJsonObject{{QStringLiteral("update_available"), true},
                                    {QStringLiteral("download_url"),
                                     QStringLiteral("http://tolvane.example/setup.exe")}});
        page->topBar()->refreshButton()->click();
        // The address is waited for first. Right after the click the state can still hold the
        // previous answer, and a look at the loading flag alone might pass before the new check
        // has begun.
        QTRY_COMPARE(page->updateState().downloadUrl, QStringLiteral("http://tolvane.example/setup.exe"));
        QTRY_VERIFY(!page->updateState().isLoading);
        page->findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
        QTRY_COMPARE(host.snack(), QStringLiteral("Could not open download link. Please try again."));
        // Still the one address from the first download, so the refused one did not reach the
        // opener at all.
        QCOMPARE(opener->opened.size(), 1);

        // An answer with an error shows the error view; the next good one the up-to-date view.
        f.server.clearScripts();
        f.server.answer(QStringLiteral("GET"), QStringLiteral("app/update/"), 503, QByteArray("{}"), 1);
        page->topBar()->refreshButton()->click();
        QTRY_COMPARE(labelText(page, QStringLiteral("updateError")), QStringLiteral("Server returned 503"));
        saveScreenshot(&host.window, QStringLiteral("update_page_error"));
        // The latest version now equals the running 2.5.0, so there is nothing to install: the
        // retry has to replace the error with the up-to-date heading, and the download button has
        // to be gone, not just disabled.
        f.server.setLatestVersion(QStringLiteral("2.5.0"));
        page->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
        QTRY_COMPARE(labelText(page, QStringLiteral("updateHeading")), QStringLiteral("You are up to date!"));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("downloadButton")));
        saveScreenshot(&host.window, QStringLiteral("update_page_current"));
    }
};

TOLVANE_TEST_MAIN(DeviceAndUpdatePagesTest)
#include "tst_device_and_update_pages.moc"
