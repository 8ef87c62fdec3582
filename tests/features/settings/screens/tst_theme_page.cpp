/*
 * Qt tests that drive the theme page and its editor through real mouse, press and context menu
 * events, then compare the widgets with the providers in the same registry. Each test builds its
 * own Fixture, which overrides the database and sync providers before the page is created. Card
 * loading, selection and the closing of the editor finish on the event loop, so those checks wait
 * with the QTRY macros. The path covered runs from choosing a palette, through creating, editing
 * and deleting a custom theme, to a theme that has vanished and a palette file that can't be
 * parsed.
 */
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/color_utils.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/screens/theme_add_edit_page.h"
#include "features/settings/screens/theme_page.h"
#include "features/settings/widgets/theme/section_title.h"
#include "features/settings/widgets/theme/theme_card.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "screenshot.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/hsv_color_picker.h"
#include "shared/widgets/snack_bar.h"
#include "support/fake_sync_service.h"
#include "support/settle.h"
#include "support/temp_assets.h"
#include "support/test_main.h"
#include "support/test_store.h"
#include "support/ui/screenshot_looks.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
// Puts a ThemePage in a shown 900 by 800 window over its own registry. Overrides come before the
// first read, because reading themeDataProvider and building the page both resolve providers from
// that registry.
struct Fixture {
    // Over the shipped files, or a test's own.
    explicit Fixture(TempAssets* assets = nullptr) {
        // Replacement assets go in first, so the palettes the page loads come from the test's
        // files. With null the registry is left as it is.
        if (assets)
            assets->installIn(registry);
        // The page's database is a file of its own, named after the store's path plus ".view".
        // Tests that need to wait for it read it back through databaseProvider.
        registry.override(databaseProvider, new AppDatabase(DatabaseConnection::atPath(
                                                store.filePath() + QStringLiteral(".view"))));
        registry.override<SyncService>(syncServiceProvider, sync);
        window.resize(900, 800);
        // The application paints every window from the current palette's theme.
        window.setPalette(registry.read(themeDataProvider)->state().palette);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ThemePage(registry, &window);
        layout->addWidget(page);
        window.show();
    }

    // Finds the card in the page's current list and gives null when the id has no card. Callers
    // look it up again after a change instead of keeping the pointer, since the set of cards
    // changes as themes are added and deleted.
    ThemeCard* card(const QString& id) const {
        for (ThemeCard* c : page->cards()) {
            if (c->palette().id == id)
                return c;
        }
        return nullptr;
    }
    // Collects the section headings in child order, so comparing the list checks their order as
    // well as their text.
    QStringList titles() const {
        QStringList out;
        for (SectionTitle* t : page->findChildren<SectionTitle*>())
            out << t->text();
        return out;
    }
    // Null while no editor is open, as qobject_cast passes null through. The tests use that to
    // tell an open editor from a closed one.
    ThemeAddEditPage* editor() const { return qobject_cast<ThemeAddEditPage*>(page->editor()); }
    // An absent snack bar reads as an empty string, so comparing with a message also proves that a
    // bar is showing.
    QString snack() const {
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->text() : QString();
    }

    // Members are destroyed in reverse order: the window goes first and takes the page with it,
    // while the registry and store they were built on still exist.
    TestStore store;
    Registry registry;
    FakeSyncService* sync = new FakeSyncService;
    QWidget window;
    ThemePage* page = nullptr;
};
} // namespace

class ThemePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the shipped palettes: eight cards in three sections, with indigo selected at the
    // start. A click must change the provider's state at once, while the card's own mark may
    // follow later.
    void groupsAndSelection() {
        Fixture f;
        QTRY_COMPARE(f.page->cards().size(), 8);
        QCOMPARE(f.titles(), (QStringList{QStringLiteral("Light Mode"), QStringLiteral("Dark Mode"),
                                          QStringLiteral("Pro Themes")}));
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("Theme"));
        QVERIFY(f.card(QStringLiteral("indigo"))->isSelected());
        QVERIFY(!f.card(QStringLiteral("golden"))->isSelected());
        saveScreenshot(&f.window, QStringLiteral("theme_page"));
        QTest::mouseClick(f.card(QStringLiteral("golden")), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.registry.read(currentPaletteIdProvider)->state(), QStringLiteral("golden"));
        // The lookup is tested for null inside the retried condition, so a moment without that
        // card counts as "not yet" and doesn't crash the test.
        QTRY_VERIFY(f.card(QStringLiteral("golden")) && f.card(QStringLiteral("golden"))->isSelected());
        // An asset card does nothing on a long press. The hold runs on Qt's own timer and nothing
        // shows that it passed, so it is held on the real clock.
        QTest::mousePress(f.card(QStringLiteral("ocean")), Qt::LeftButton, {}, QPoint(10, 10));
        // The extra 200 ms carry the hold clearly past the threshold, so a missing editor
        // afterwards means the press was ignored, not that it was too short.
        QTest::qWait(RoundedPanel::longPressMs + 200);
        QTest::mouseRelease(f.card(QStringLiteral("ocean")), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!f.editor());
        // The pick is random and may land on any palette, so only a non-empty id can be asserted.
        f.page->pickRandom();
        QVERIFY(!f.registry.read(currentPaletteIdProvider)->state().isEmpty());
    }

    // Grabs of the editor of a new theme in a light and a dark palette and in Arabic, for a look
    // under a real display (TOLVANE_SCREENSHOTS names the folder).
    void screenshots() {
        if (qEnvironmentVariableIsEmpty("TOLVANE_SCREENSHOTS"))
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        for (const ScreenshotLook& shot : screenshotLooks(QStringLiteral("theme"))) {
            // The language is set before the fixture exists, so the page is built with that
            // locale's texts.
            enterLanguage(shot.locale);
            Fixture f;
            applyPalette(f.registry, f.window, shot.palette);
            QTRY_VERIFY(!f.page->cards().isEmpty());
            QTest::mouseClick(f.page->findChild<QWidget*>(QStringLiteral("addCustomThemeTile")),
                              Qt::LeftButton, {}, QPoint(10, 10));
            QVERIFY(f.editor());
            f.editor()->nameField()->setText(QStringLiteral("My Theme"));
            saveScreenshot(&f.window, shot.name + QStringLiteral("_editor"));
        }
        enterLanguage(AppLocale::en);
    }

    // Follows one custom theme from creation to deletion. The steps build on each other: the saved
    // theme gives the card, the card opens the editor again, and that editor deletes the theme.
    void editorSavesTrimmedAndRefusesAnEmptyName() {
        Fixture f;
        QTRY_COMPARE(f.page->cards().size(), 8);
        f.page->findChild<QWidget*>(QStringLiteral("addCustomThemeTile"));
        QTest::mouseClick(f.page->findChild<QWidget*>(QStringLiteral("addCustomThemeTile")), Qt::LeftButton,
                          {}, QPoint(10, 10));
        QVERIFY(f.editor());
        QTRY_COMPARE(f.registry.read(titleBarProvider)->state(), QStringLiteral("New Custom Theme"));
        QCOMPARE(f.editor()->colors().size(), 13);
        // Three spaces trim to nothing, so this counts as an empty name: the message appears and
        // the editor stays open.
        f.editor()->nameField()->setText(QStringLiteral("   "));
        TestSupport::run(f.editor()->save());
        QCOMPARE(f.snack(), QStringLiteral("Please give your theme a name."));
        QVERIFY(f.editor());

        f.editor()->nameField()->setText(QStringLiteral("  My Theme  "));
        // The colour is red with alpha 0x80. The editor keeps "#ff0000", so the alpha is dropped
        // on the way in.
        f.editor()->pickColor(QStringLiteral("color-primary-700"), QColor::fromRgba(0x80FF0000));
        QCOMPARE(f.editor()->colors().value(QStringLiteral("color-primary-700")), QStringLiteral("#ff0000"));
        // A pick through a row's swatch shows on that row at once and is what the theme keeps.
        auto* swatch = f.editor()->findChild<ColorPickerButton*>(QStringLiteral("picker_color-primary-600"));
        // Opens the picker directly and returns the dialog, which lets the test work its controls
        // without blocking on it.
        QDialog* picking = swatch->_openPicker();
        auto* hsv = picking->findChild<HsvColorPicker*>();
        // Two pixels in from the right edge and two down from the top, a point still inside the
        // area.
        QTest::mouseClick(hsv->area(), Qt::LeftButton, {}, QPoint(hsv->area()->width() - 2, 2));
        // The button is found by its English label, so this step depends on the test running in
        // English.
        for (QPushButton* b : picking->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Select"))
                b->click();
        }
        // The first check proves that the pick changed the swatch from #8ea7e9; the second that
        // the editor's stored value is the colour the swatch now shows.
        QVERIFY(swatch->color() != QColor(0x8e, 0xa7, 0xe9));
        QCOMPARE(f.editor()->colors().value(QStringLiteral("color-primary-600")),
                 ColorToHex::toHex(swatch->color()));
        saveScreenshot(&f.window, QStringLiteral("theme_editor"));
        // Saving through the button leaves the work running when the click returns. The button
        // must already be disabled then, which blocks a second save, and the editor closes later.
        QTest::mouseClick(f.editor()->saveButton(), Qt::LeftButton);
        QVERIFY(!f.editor()->saveButton()->isEnabled());
        QTRY_VERIFY(!f.editor());
        CustomThemesNotifier* themes = f.registry.read(customThemesProvider);
        QCOMPARE(themes->state().size(), 1);
        QCOMPARE(themes->state().constFirst().name, QStringLiteral("My Theme"));
        // Saving does not select the new theme.
        QCOMPARE(f.registry.read(currentPaletteIdProvider)->state(), QStringLiteral("indigo"));
        // A custom theme's palette id is its stored id with "custom_" in front; cards and the
        // current palette setting both use this form.
        const QString paletteId = QStringLiteral("custom_") + themes->state().constFirst().id;
        QTRY_VERIFY(f.card(paletteId));
        QVERIFY(f.card(paletteId)->findChild<QWidget*>(QStringLiteral("longPressHint")));
        saveScreenshot(&f.window, QStringLiteral("theme_page_custom"));

        // A long press opens the theme; deleting it asks first.
        QWidget* custom = f.card(paletteId);
        // The button stays down until the editor appears, because the long press fires during the
        // hold and not on release.
        QTest::mousePress(custom, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.editor());
        QTest::mouseRelease(custom, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.editor()->nameField()->text(), QStringLiteral("My Theme"));
        // Makes the theme the current one, so the deletion below covers losing the selected
        // palette.
        f.registry.read(currentPaletteIdProvider)->set(paletteId);
        QTest::mouseClick(f.editor()->findChild<QPushButton*>(QStringLiteral("deleteTheme")), Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY(
            (dialog = f.editor()->window()->findChild<QDialog*>(QStringLiteral("deleteThemeDialog"))));
        dialog->reject();
        // Lets pending database work finish first; otherwise a deletion still under way after the
        // refusal could go unnoticed by the count.
        TestSupport::settle(*f.registry.read(databaseProvider));
        QCOMPARE(themes->state().size(), 1);
        QTest::mouseClick(f.editor()->findChild<QPushButton*>(QStringLiteral("deleteTheme")), Qt::LeftButton);
        // Visibility is checked too, because the dialog rejected above may still be a child of the
        // window under the same name.
        QTRY_VERIFY(
            (dialog = f.editor()->window()->findChild<QDialog*>(QStringLiteral("deleteThemeDialog"))) &&
            dialog->isVisible());
        dialog->findChild<QPushButton*>(QStringLiteral("confirmDelete"))->click();
        QTRY_VERIFY(!f.editor());
        QVERIFY(themes->state().isEmpty());
        // The deleted theme's card is gone and no card is selected.
        QTRY_COMPARE(f.page->cards().size(), 8);
        for (ThemeCard* c : f.page->cards())
            QVERIFY(!c->isSelected());
    }

    // On a desktop a right click opens a custom theme, as its hint says.
    void aRightClickOpensACustomTheme() {
        Fixture f;
        CustomThemesNotifier* themes = f.registry.read(customThemesProvider);
        TestSupport::run(themes->addCustomTheme(QStringLiteral("Mine"), defaultCustomThemeColors(), false));
        const QString paletteId = QStringLiteral("custom_") + themes->state().constFirst().id;
        QTRY_VERIFY(f.card(paletteId));
        auto* hint = f.card(paletteId)->findChild<QLabel*>(QStringLiteral("longPressHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("Right-click to edit"));
        QWidget* card = f.card(paletteId);
        // The event carries the same point in card and in screen coordinates. sendEvent delivers
        // it before returning and doesn't take ownership, so it can live on the stack.
        QContextMenuEvent click(QContextMenuEvent::Mouse, card->rect().center(),
                                card->mapToGlobal(card->rect().center()));
        QApplication::sendEvent(card, &click);
        QTRY_VERIFY(f.editor());
        QCOMPARE(f.editor()->nameField()->text(), QStringLiteral("Mine"));
    }

    // The locale is stored as an int column and cast back to AppLocale in the test.
    void editingAThemeThatIsGoneTellsTheUser_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("en") << int(AppLocale::en)
                            << QStringLiteral("This theme no longer exists; it may have been deleted.");
        QTest::newRow("es") << int(AppLocale::es)
                            << QStringLiteral("Este tema ya no existe; puede que se haya eliminado.");
    }
    void editingAThemeThatIsGoneTellsTheUser() {
        QFETCH(int, language);
        QFETCH(QString, told);
        // Restores English even when a failed check returns early. Declared before the fixture, it
        // runs after the page has been destroyed.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale(language)));
        Fixture f;
        CustomThemesNotifier* themes = f.registry.read(customThemesProvider);
        const QString id = TestSupport::run(
            themes->addCustomTheme(QStringLiteral("Old"), defaultCustomThemeColors(), false));
        // A copy, so the editor can still be opened on the theme and hold its values after the
        // notifier's list loses it.
        const CustomThemeModel theme = themes->state().constFirst();
        f.page->openEditor(theme);
        // The order matters: the theme disappears while its editor is open, so the save finds no
        // theme to update. The editor must stay open with its button enabled again.
        TestSupport::run(themes->deleteCustomTheme(id));
        TestSupport::run(f.editor()->save());
        QVERIFY(f.editor());
        QCOMPARE(f.snack(), told);
        QVERIFY(f.editor()->saveButton()->isEnabled());
    }

    // Text that isn't valid JSON must end in an error label and a retry button, with no cards
    // beside them.
    void aBrokenPaletteFileShowsTheFailure() {
        // Declared before the fixture, so the files outlast the page that reads them.
        TempAssets assets;
        assets.write(QStringLiteral("config/palettes.json"), "{ broken");
        Fixture f(&assets);
        QWidget* error = nullptr;
        QTRY_VERIFY((error = f.page->findChild<QWidget*>(QStringLiteral("themesError"))));
        QVERIFY(static_cast<QLabel*>(error)->text().startsWith(QLatin1String("Failed to load themes: ")));
        QVERIFY(f.page->findChild<QPushButton*>(QStringLiteral("retryButton")));
        QVERIFY(f.page->cards().isEmpty());
    }
};

TOLVANE_TEST_MAIN(ThemePageTest)
#include "tst_theme_page.moc"
