/*
 * Shows the settings screen in a window with fakes for sync, backup, links and clipboard, and
 * checks what reaches the user: subtitles, snack bars and their colours, the import dialog, icons
 * and keyboard focus. A typical test builds a Fixture, tells a fake what to answer, taps a row
 * found by its object name and waits for the result. The fakes also record what was asked of them.
 * The interface language belongs to the whole process, so tests that change it put English back
 * themselves. One test leaves the fakes out and asks the real sync service.
 */
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/sync/sync_manager.h"
#include "core/utils/asset_loader.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/screens/setting_screen.h"
#include "features/settings/widgets/section_creator.h"
#include "features/settings/widgets/user_account_options.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "screenshot.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_svg_icon.h"
#include "support/auth_fixture.h"
#include "support/fake_platform.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// An opener whose system hand-over fails.
class FailingUrlOpener final : public UrlOpener {
public:
    // Filled before the refusal is returned, so a test can tell a link that failed to open from
    // one that was never tried.
    QList<QUrl> asked;

protected:
    bool openAllowed(const QUrl& url) override {
        asked << url;
        return false;
    }
};

// The order of the members matters. They are destroyed from last to first, so the window takes the
// screen down with it while the registry the screen was built on still exists.
struct Fixture {
    Fixture() {
        // The overrides come before the screen is built, so whatever it reads from the registry
        // during construction is already the fake.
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
        // Handles the events that showing the window has queued. Work that finishes later still
        // needs a QTRY wait in the test.
        QCoreApplication::processEvents();
    }

    // Names are matched exactly, capitals included ("Email" but "website"). An unknown name gives
    // null, and apart from the social channel test the callers use the result unchecked.
    SettingsRow* row(const QString& name) const {
        return screen->findChild<SettingsRow*>(QStringLiteral("settingsRow_") + name);
    }
    // Without a bar this is an empty string, so a test can poll for its text from before the bar
    // appears. Tests wait for the text first and then compare the colour once.
    QString snackText() const {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->text() : QString();
    }
    QColor snackColor() const {
        SnackBar* bar = SnackBar::current(screen);
        return bar ? bar->color() : QColor();
    }
    // Null as long as the window has no such dialog. A dialog that is closed but not yet deleted
    // is still found.
    QDialog* importDialog() const { return window.findChild<QDialog*>(QStringLiteral("importDialog")); }

    AuthFixture users;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    FakeBackupService* backup = new FakeBackupService;
    // Kept as the base type; the link test casts it back to FakeUrlOpener to read the opened
    // links.
    UrlOpener* opener = new FakeUrlOpener;
    FakeClipboard* clipboard = new FakeClipboard;
    QWidget window;
    SettingScreen* screen = nullptr;
};

// Written as 0xAARRGGBB. QColor takes red, green and blue from it and stays opaque: 0xFF4CAF50 is
// 76, 175, 80.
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
        // Both counts are exact, so adding or removing a section or row means changing them. The
        // 45 is repeated in the icon and keyboard tests.
        QCOMPARE(f.screen->findChildren<SectionCreator*>().size(), 11);
        QCOMPARE(f.screen->findChildren<SettingsRow*>().size(), 45);
        QTRY_COMPARE(f.row(QStringLiteral("theme"))->subtitle(), QStringLiteral("Indigo Spectrum"));
        QCOMPARE(f.row(QStringLiteral("languages"))->subtitle(), QStringLiteral("English"));
        // Compared with each other instead of with a fixed address: the two rows must show the
        // same one.
        QCOMPARE(f.row(QStringLiteral("webApp"))->subtitle(), f.row(QStringLiteral("website"))->subtitle());
        QVERIFY(f.row(QStringLiteral("Email"))->subtitle().contains(QLatin1Char('@')));
        UserAccountOptions* tile = f.screen->accountTile();
        QCOMPARE(tile->titleText(), QStringLiteral("Alex"));
        QCOMPARE(tile->subtitleText(), QStringLiteral("View your account"));
        // The letter is not taken from the title shown beside it; "Alex" would give an A.
        QCOMPARE(tile->avatar()->letter(), QStringLiteral("U"));
        saveScreenshot(&f.window, QStringLiteral("settings_screen"));
    }

    // The section headings in capitals keep the accents and tildes over them whole: the ink of
    // every heading, laid out as the label lays it out, stays inside the label.
    void capitalHeadingsKeepTheirMarks_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Spanish") << QStringLiteral("es");
        QTest::newRow("Portuguese") << QStringLiteral("pt");
    }
    void capitalHeadingsKeepTheirMarks() {
        QFETCH(QString, language);
        // The language is set before the Fixture is built, so the headings are created in it. The
        // guard below is declared ahead of the Fixture and therefore runs after the screen is
        // gone, also when a check returns early.
        TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        Fixture f;
        // Counts the headings that put the check to work. Without it the test would pass just as
        // well if no heading were found or none carried a high accent.
        int marked = 0;
        for (QLabel* heading : f.screen->findChildren<QLabel*>(QStringLiteral("sectionHeading"))) {
            const QString text = heading->text();
            const QFontMetrics metrics(heading->font());
            const QRect contents = heading->contentsRect();
            // Centred in its contents, as the label draws one line.
            const int baseline =
                contents.top() + (contents.height() - metrics.height()) / 2 + metrics.ascent();
            // tightBoundingRect measures from the baseline, with negative values above it. Take
            // contents 30 high from top 0, a font height of 20 and an ascent of 16: the baseline
            // is 0 + 5 + 16 = 21, and ink starting at -18 lands at 3, inside the label. In a label
            // only 20 high the baseline is 16 and the same ink starts at -2, which fails.
            const QRect ink = metrics.tightBoundingRect(text).translated(0, baseline);
            QVERIFY2(ink.top() >= 0 && ink.bottom() < heading->height(),
                     qPrintable(QStringLiteral("%1: ink %2..%3 in a label %4 high")
                                    .arg(text)
                                    .arg(ink.top())
                                    .arg(ink.bottom())
                                    .arg(heading->height())));
            // With an ascent of 16, ink that starts at -18 counts as marked, while plain capitals
            // starting at -14 do not.
            if (-metrics.tightBoundingRect(text).top() > metrics.ascent())
                ++marked;
        }
        // The check saw headings whose marks reach over the font's ascent.
        QVERIFY(marked > 0);
    }

    void syncSwitchFlipsAndComesBack() {
        Fixture f;
        QCOMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("On"));
        f.row(QStringLiteral("syncEnable"))->tap();
        QTRY_COMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("Off"));
        // The subtitle has already been waited for, so the provider behind it must have changed as
        // well and is checked without another wait.
        QVERIFY(!f.registry.read(syncEnabledProvider)->state());
        // The second tap shows that the row toggles and does not merely switch sync off.
        f.row(QStringLiteral("syncEnable"))->tap();
        QTRY_COMPARE(f.row(QStringLiteral("syncEnable"))->subtitle(), QStringLiteral("On"));
    }

    void pullNowTellsTheRealOutcome_data() {
        // kind and failure travel through the table as ints and are cast back to their enums in
        // the test body.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("failure"); // SyncFailureKind the engine published with the failure
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");
        using K = SyncOutcome::Kind;
        using F = SyncFailureKind;
        // The colours form three groups: green for a finished cycle, orange for one that was
        // skipped and red for one that failed.
        QTest::newRow("done") << int(K::Done) << QString() << int(F::none) << QStringLiteral("Sync complete")
                              << green;
        QTest::newRow("sync off") << int(K::SkippedSyncOff) << QString() << int(F::none)
                                  << QStringLiteral("Sync is turned off; nothing was synced.") << orange;
        QTest::newRow("signed out") << int(K::SkippedSignedOut) << QString() << int(F::none)
                                    << QStringLiteral("Sign in to sync; nothing was synced.") << orange;
        QTest::newRow("already running") << int(K::SkippedAlreadyRunning) << QString() << int(F::none)
                                         << QStringLiteral("A sync is already running.") << orange;
        // The reason in plain words; the server's own text goes to the log only.
        QTest::newRow("server error")
            << int(K::Failed) << QStringLiteral("Push failed: HTTP 500 <html>") << int(F::serverError)
            << QStringLiteral("Sync failed: The server reported an error.") << red;
        QTest::newRow("unreachable") << int(K::Failed) << QStringLiteral("Pull failed: HTTP 0")
                                     << int(F::unreachable)
                                     << QStringLiteral("Sync failed: The server cannot be reached.") << red;
        // The two note names in the expected text are not in the message column. They come from
        // the records that the test body puts into failed.refused for this kind.
        QTest::newRow("refused")
            << int(K::Failed) << QStringLiteral("The server refused 2 changes") << int(F::refused)
            << QStringLiteral("Sync failed: The server refused 2 changes: Note “Plans”, Note “Ideas”. "
                              "They stay on this device and are sent again.")
            << red;
    }

    void pullNowTellsTheRealOutcome() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, failure);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        Fixture f;
        f.sync->outcome = SyncOutcome{SyncOutcome::Kind(kind), message};
        // Rows without a failure leave the fake's end state alone, so their snack bar depends on
        // the outcome by itself.
        if (failure != int(SyncFailureKind::none)) {
            // Built from the fake's current state, so fields not named here keep their values. In
            // the server error row the state's text becomes "Exception: Push failed: HTTP 500
            // <html>", none of which may show up in the snack bar.
            SyncState failed =
                f.sync->syncState().copyWith(SyncPhase::error, QStringLiteral("Exception: ") + message);
            failed.failure = SyncFailureKind(failure);
            if (failed.failure == SyncFailureKind::refused)
                failed.refused = {SyncRecordName{QStringLiteral("Note"), QStringLiteral("Plans")},
                                  SyncRecordName{QStringLiteral("Note"), QStringLiteral("Ideas")}};
            // Must be in place before the tap, since the kind of failure shown to the user is
            // carried by this state and not by the outcome.
            f.sync->endState = failed;
        }
        f.row(QStringLiteral("syncPullNow"))->tap();
        QTRY_COMPARE(f.snackText(), shown);
        QCOMPARE(f.snackColor(), color);
        // One call is expected for the skipped rows too: the screen still asks the service and
        // shows its answer.
        QCOMPARE(f.sync->syncCalls, 1);
    }

    void theEngineNeverClaimsSuccessWithoutACycle() {
        Registry registry;
        // Nothing is overridden in this registry, so the provider hands out the real engine. The
        // check after the cast makes sure that both providers name the same object and not two
        // engines side by side.
        auto* service = registry.read(syncServiceProvider);
        QVERIFY(qobject_cast<SyncManager*>(service));
        QCOMPARE(registry.read(syncManagerProvider), service);
        QCOMPARE(TestSupport::run(service->syncNow()).kind, SyncOutcome::Kind::SkippedSignedOut);
        // Nobody is signed in here either, yet the answer changes to sync being off. With both
        // reasons present, the switch is reported ahead of the missing account.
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
        // The kind says Written, but the exception has to win: the expected text is the thrown
        // one, on red.
        QTest::newRow("store unreadable") << int(K::Written) << QStringLiteral("database is locked")
                                          << QStringLiteral("Export failed: database is locked") << red;
    }

    void exportReportsWrittenCancelledAndFailedApart() {
        QFETCH(int, kind);
        QFETCH(QString, throws);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        Fixture f;
        // The error text is set for every row, also for Written and Cancelled. As their expected
        // messages do not contain it, the test also shows that it is used for a failure alone.
        f.backup->exportOutcome = {ExportOutcome::Kind(kind), QStringLiteral("No space left on device")};
        // Left untouched for rows without a text, which then run with the fake's default.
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
        // Closes the dialog without pressing a button, as Escape would. The wait that follows
        // covers the time until the tapped row's action has seen the answer.
        f.importDialog()->reject();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Import cancelled"));
        QCOMPARE(f.snackColor(), orange);
        // The cancelled backup must never have been passed on for merging.
        QVERIFY(f.backup->importedBackups.isEmpty());

        // Yes: the merge runs, a sync starts and the service's message shows on green.
        f.backup->imported = {{QStringLiteral("success"), true},
                              {QStringLiteral("message"), QStringLiteral("Imported 0 workspaces, 0 items")}};
        // The rejected dialog has to be gone before the next tap. Otherwise importDialog() could
        // still find the old one, and the click on its confirm button would go to a dialog already
        // answered.
        QTRY_VERIFY(!f.importDialog());
        f.row(QStringLiteral("import"))->tap();
        QTRY_VERIFY(f.importDialog());
        f.importDialog()->findChild<QPushButton*>(QStringLiteral("importConfirm"))->click();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Imported 0 workspaces, 0 items"));
        QCOMPARE(f.snackColor(), green);
        QCOMPARE(f.backup->importedBackups.size(), 1);
        // The count runs from the start of the test, over three taps on the row. A total of 1
        // means that neither the missing file nor the cancelled dialog started a sync.
        QCOMPARE(f.sync->syncCalls, 1);
    }

    // The merge also adds the file's custom themes: the theme list offers them without a restart.
    void importedThemesAppearAtOnce() {
        Fixture f;
        CustomThemesNotifier* themes = f.registry.read(customThemesProvider);
        // Starting from an empty list, the size of 1 at the end can count only the row inserted
        // below.
        QTRY_VERIFY(themes->state().isEmpty());
        CustomThemesCompanion row;
        row.id = QStringLiteral("theme-from-file");
        row.name = QStringLiteral("Sea Glass");
        row.colorsJson = QStringLiteral("{}");
        row.isDark = false;
        row.order = 0;
        row.needsPush = true;
        row.createdAt = DbDateTime::fromSecsSinceEpoch(1'700'000'000);
        // Written straight to the database, without telling the notifier. The backup service is a
        // fake, so this row plays the part of what a merge adds, and the list has to pick it up
        // without being built anew.
        QCoro::waitFor(f.registry.read(databaseProvider)->insertRow(row));
        // An empty data object is enough here: the dialog still opens and can be confirmed.
        f.backup->picked = {{QStringLiteral("success"), true}, {QStringLiteral("data"), QJsonObject()}};
        f.backup->imported = {{QStringLiteral("success"), true},
                              {QStringLiteral("message"), QStringLiteral("Imported 0 workspaces, 0 items")}};
        f.row(QStringLiteral("import"))->tap();
        QTRY_VERIFY(f.importDialog());
        f.importDialog()->findChild<QPushButton*>(QStringLiteral("importConfirm"))->click();
        QTRY_COMPARE(themes->state().size(), 1);
        QCOMPARE(themes->state().first().name, QStringLiteral("Sea Glass"));
    }

    void linkRowsOpenTheWebsiteAndReportARefusal() {
        Fixture f;
        f.row(QStringLiteral("faq"))->tap();
        // The cast holds because the Fixture creates exactly this type. The override further down
        // changes the registry but not f.opener.
        auto* opener = static_cast<FakeUrlOpener*>(f.opener);
        QTRY_COMPARE(opener->opened.size(), 1);
        QVERIFY(opener->opened.constFirst().toString().endsWith(QLatin1String("/faq/")));
        QCOMPARE(opener->opened.constFirst().scheme(), QStringLiteral("https"));

        auto* failing = new FailingUrlOpener;
        // Swapped while the screen is already up. The next tap must reach the new opener, so the
        // rows cannot go on using the one present when the screen was built.
        f.registry.override<UrlOpener>(urlOpenerProvider, failing);
        f.row(QStringLiteral("blog"))->tap();
        QTRY_COMPARE(f.snackText(), QStringLiteral("Could not open link. Please try again."));
        // A darker red than the constant used for sync, export and import failures; the two are
        // not interchangeable.
        QCOMPARE(f.snackColor(), QColor(0xFFD32F2F));
        // Exactly one attempt: a refusal is reported and not tried again.
        QCOMPARE(failing->asked.size(), 1);
        // In Spanish the refusal reads in Spanish.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        // The same screen stays open during the change, so the message has to be looked up when
        // the refusal happens and not when the screen is built.
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        f.row(QStringLiteral("blog"))->tap();
        QTRY_COMPARE(f.snackText(), QStringLiteral("No se pudo abrir el enlace. Inténtalo de nuevo."));
    }

    // The social channels are named as the interface's language writes them; Reddit, which the
    // tables do not name, stays as it is.
    void socialChannelsReadInTheInterfaceLanguage_data() {
        // The names stand in the same order as the rows list in the test body, and the two are
        // paired by index. A channel inserted in one place has to be inserted in the other as
        // well.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Arabic") << QStringLiteral("ar")
                                << QStringList{QStringLiteral("يوتيوب"),  QStringLiteral("إنستغرام"),
                                               QStringLiteral("تيك توك"), QStringLiteral("X (تويتر)"),
                                               QStringLiteral("جيت هب"),  QStringLiteral("Reddit")};
        QTest::newRow("Persian") << QStringLiteral("fa")
                                 << QStringList{
                                        QStringLiteral("یوتیوب"),          QStringLiteral("اینستاگرام"),
                                        QStringLiteral("تیک‌تاک"), QStringLiteral("X (توییتر)"),
                                        QStringLiteral("گیت‌هاب"), QStringLiteral("Reddit")};
        // Five of these titles equal the object names, so here only the X row tells a translated
        // title from an untranslated one.
        QTest::newRow("Chinese") << QStringLiteral("zh")
                                 << QStringList{QStringLiteral("YouTube"), QStringLiteral("Instagram"),
                                                QStringLiteral("TikTok"),  QStringLiteral("X（推特）"),
                                                QStringLiteral("GitHub"),  QStringLiteral("Reddit")};
    }
    void socialChannelsReadInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
        Fixture f;
        // Object names, not titles: they stay in English in each interface language, which is why
        // the rows can still be found after the switch.
        const QStringList rows{QStringLiteral("YouTube"), QStringLiteral("Instagram"),
                               QStringLiteral("TikTok"),  QStringLiteral("X (Twitter)"),
                               QStringLiteral("GitHub"),  QStringLiteral("Reddit")};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Checked before the title is read, so a missing row fails with its name instead of
            // crashing on a null pointer.
            QVERIFY2(f.row(rows.at(i)), qPrintable(rows.at(i)));
            QCOMPARE(f.row(rows.at(i))->title(), names.at(i));
        }
    }

    // Every row's icon is one of the application's own SVG icons and is found: no empty box,
    // no font character standing in for a symbol.
    void everyIconTheSettingsNameExists() {
        Fixture f;
        const QList<SettingsRow*> rows = f.screen->findChildren<SettingsRow*>();
        QCOMPARE(rows.size(), 45);
        for (SettingsRow* row : rows) {
            // A row passes with one SVG icon, or with two glyphs when it has none. No SVG and a
            // single glyph means the chevron alone, so the row's own icon is missing.
            const auto svgs = row->findChildren<ThemedSvgIcon*>();
            const auto glyphs = row->findChildren<GlyphIcon*>();
            // The chevron is a glyph too; the row's own icon comes first.
            QVERIFY2(!svgs.isEmpty() || glyphs.size() >= 2, qPrintable(row->objectName()));
            for (ThemedSvgIcon* icon : svgs) {
                // Starts as false for each icon, so an asset that loaded cannot cover for the next
                // one that does not.
                bool read = false;
                f.registry.read(assetLoaderProvider)->load(icon->assetPath().mid(7), &read);
                QVERIFY2(read, qPrintable(icon->assetPath()));
            }
            for (GlyphIcon* glyph : glyphs)
                QVERIFY2(glyph->isLoaded(), qPrintable(GlyphIcon::assetFor(glyph->glyph())));
        }
        // Goes through the whole set of glyphs, including those that no settings row uses.
        for (GlyphIcon::Glyph glyph : GlyphIcon::allGlyphs()) {
            GlyphIcon icon(glyph, Qt::black);
            QVERIFY2(icon.isLoaded(), qPrintable(GlyphIcon::assetFor(glyph)));
        }
    }

    // Tab walks the account tile and then every row from top to bottom; Enter and Space run
    // the focused row as a click would.
    void keyboardReachesAndRunsEveryRow() {
        Fixture f;
        f.window.activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, and the
        // key presses below are sent to that widget.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.screen->accountTile()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), f.screen->accountTile());
        QList<SettingsRow*> reached;
        // The limit keeps the walk from circling for ever if rows are skipped. It leaves room for
        // 60 - 45 = 15 stops on widgets that are not settings rows.
        for (int i = 0; i < 60 && reached.size() < 45; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto* row = qobject_cast<SettingsRow*>(QApplication::focusWidget()))
                reached << row;
        }
        QCOMPARE(reached.size(), 45);
        // Positions are taken relative to the screen, so rows of different sections can be
        // compared. Each must lie strictly below the one before: 120 then 180 passes, while a row
        // reached twice or a jump back to the top fails.
        for (qsizetype i = 1; i < reached.size(); ++i) {
            const int above = reached.at(i - 1)->mapTo(f.screen, QPoint(0, 0)).y();
            QVERIFY2(reached.at(i)->mapTo(f.screen, QPoint(0, 0)).y() > above,
                     qPrintable(reached.at(i)->objectName()));
        }
        // The focused row is scrolled into view.
        QVERIFY(!reached.constLast()->visibleRegion().isEmpty());

        // Enter is tried on a row whose effect shows in a provider and Space on one that fills the
        // clipboard, so each key has a result of its own to check.
        SettingsRow* sync = f.row(QStringLiteral("syncEnable"));
        sync->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sync, Qt::Key_Return);
        QTRY_VERIFY(!f.registry.read(syncEnabledProvider)->state());
        f.row(QStringLiteral("share"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.row(QStringLiteral("share")), Qt::Key_Space);
        QVERIFY(f.clipboard->text().startsWith(QLatin1String("Check out Tolvane")));
    }

    // Pictures for a look by eye (TOLVANE_SCREENSHOTS names the folder): the list in English,
    // Arabic and Chinese, and a row focused from the keyboard in a light and a dark palette.
    void screenshots() {
        if (qEnvironmentVariable("TOLVANE_SCREENSHOTS").isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS not set");
        const struct {
            AppLocale locale;
            const char* name;
        } languages[] = {{AppLocale::en, "en"}, {AppLocale::ar, "ar"}, {AppLocale::zh, "zh"}};
        for (const auto& language : languages) {
            TestSupport::run(LocaleSettings::current().setLocale(language.locale));
            // The direction applies to the whole application and is set before the Fixture, so the
            // window is laid out in it from the start.
            QGuiApplication::setLayoutDirection(language.locale == AppLocale::ar ? Qt::RightToLeft
                                                                                 : Qt::LeftToRight);
            Fixture f;
            saveScreenshot(&f.window, QStringLiteral("settings_%1").arg(QLatin1String(language.name)));
            // The rows further down, whose icons are the application's own glyphs.
            f.row(QStringLiteral("security"))->setFocus(Qt::OtherFocusReason);
            // Scrolls explicitly, so the picture does not depend on whether setting the focus from
            // code has moved the list.
            f.screen->findChild<QScrollArea*>()->ensureWidgetVisible(f.row(QStringLiteral("security")));
            saveScreenshot(&f.window, QStringLiteral("settings_%1_legal").arg(QLatin1String(language.name)));
        }
        // Both settings go back before the palette loop, where a failed check would leave the
        // function early.
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);

        for (const QString& palette : {QStringLiteral("golden"), QStringLiteral("indigo")}) {
            Fixture f;
            f.registry.read(currentPaletteIdProvider)->set(palette);
            // The Fixture painted the window from the palette that was current when it was built,
            // and nothing in it follows a later change, so the new theme's palette is set again by
            // hand.
            f.window.setPalette(f.registry.read(themeDataProvider)->state().palette);
            // Created before the focus moves, so that it is there for the Tab presses. The window
            // owns it and deletes it.
            auto* ring = new FocusRing(&f.window);
            f.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.window));
            f.screen->accountTile()->setFocus(Qt::TabFocusReason);
            // Real key presses, since the picture is meant to show focus that came from the
            // keyboard. Two of them move on from the account tile.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Without this wait the picture could be taken before the ring has found its widget.
            QTRY_VERIFY(ring->target());
            saveScreenshot(&f.window, QStringLiteral("focus_%1").arg(palette));
        }
    }

    void shareCopiesTheMessage() {
        Fixture f;
        f.row(QStringLiteral("share"))->tap();
        // Compared without waiting, so the tap has to fill the clipboard before it returns. Only
        // the beginning is fixed; the rest of the message may change freely.
        QVERIFY(f.clipboard->text().startsWith(QLatin1String("Check out Tolvane")));
    }
};

TOLVANE_TEST_MAIN(SettingScreenTest)
#include "tst_setting_screen.moc"
