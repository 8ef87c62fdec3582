/*
 * Clicks rows of the language page and follows one choice through the code provider, the tick, the
 * saved file, the interface texts and the title bar. The registry holds the chosen code, a
 * TestHome holds the file, and LocaleSettings holds the locale for the whole process, so English
 * is put back after each test. Results that arrive later are waited for with the QTRY macros,
 * while those due as soon as the click returns are compared directly.
 */
#include "app/shell/theme_applier.h"
#include "core/persistence/preferences.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "features/settings/providers/language_provider.h"
#include "features/settings/screens/language_page.h"
#include "i18n/locale_settings.h"
#include "i18n/system_language.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

namespace {
// Gives the index of the single ticked row, -1 for none and -2 for two or more. Comparing with one
// index therefore also proves that no second row is ticked: ticks on rows 0 and 6 give -2, not 0.
int tickedRow(const LanguagePage& page) {
    int ticked = -1;
    for (int i = 0; i < page.rows().size(); ++i) {
        if (page.rows().at(i)->tick()) {
            if (ticked != -1)
                return -2; // more than one
            ticked = i;
        }
    }
    return ticked;
}

// A file that cannot be opened reads as an empty string, so a QTRY_COMPARE on it keeps polling
// until the save has reached the disk.
QString savedFile(const TestHome& home) {
    QFile f(QDir(home.documents()).filePath(QStringLiteral(".tolvane/language_code")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void saveGrab(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

class LanguagePageTest : public QObject {
    Q_OBJECT

private:
    // The root view's text provider, which tells every widget when the language changes.
    TranslationProvider* _texts = nullptr;

private Q_SLOTS:
    void initTestCase() { _texts = new TranslationProvider(this); }
    // Runs after a failed test too, so a test that stops in Chinese or Arabic does not pass that
    // language on.
    void cleanup() { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); }

    void savedLanguageAndNames() {
        TestHome home;
        // Nothing saved: the system's language (English for the tests' C locale).
        QCOMPARE(TestSupport::run(loadSavedLanguage()), languageCodeOf(systemInterfaceLocale()));
        TestSupport::run(saveLanguage(QStringLiteral("ar")));
        QCOMPARE(TestSupport::run(loadSavedLanguage()), QStringLiteral("ar"));
        Registry registry;
        auto* code = registry.read(currentLanguageCodeProvider);
        auto* name = registry.read(currentLanguageNameProvider);
        // "ar" is in the file by now, yet the name is English: a new registry does not show the
        // saved code just because these providers are read.
        QCOMPARE(name->state(), QStringLiteral("English"));
        code->set(QStringLiteral("zh-Hans"));
        QCOMPARE(name->state(), QStringLiteral("简体中文"));
        code->set(QStringLiteral("klingon"));
        QCOMPARE(name->state(), QStringLiteral("English"));
    }

    void tapMovesTheTickSavesAndSwitchesTexts() {
        TestHome home;
        Registry registry;
        ThemeApplier theme(registry);
        LanguagePage page(registry);
        page.resize(600, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(tickedRow(page), 0);
        QTRY_COMPARE(registry.read(titleBarProvider)->state(), QStringLiteral("Languages"));
        saveGrab(&page, QStringLiteral("language-page-en"));

        QTest::mouseClick(page.rows().at(6), Qt::LeftButton);
        QCOMPARE(registry.read(currentLanguageCodeProvider)->state(), QStringLiteral("zh-Hans"));
        QCOMPARE(tickedRow(page), 6);
        QVERIFY(page.rows().at(6)->findChild<PlainTextLabel*>()->font().bold());
        QVERIFY(!page.rows().at(0)->findChild<PlainTextLabel*>()->font().bold());
        QTRY_COMPARE(savedFile(home), QStringLiteral("{\"value\":\"zh-Hans\"}"));
        // The saved code and the locale differ in form: "zh-Hans" in the file resolves to
        // AppLocale::zh.
        QTRY_COMPARE(LocaleSettings::current().resolvedLocale(), AppLocale::zh);
        // t() follows the locale, which may switch before the title does. Waiting for the old
        // title to go first lets the next line compare once.
        QTRY_VERIFY(registry.read(titleBarProvider)->state() != QStringLiteral("Languages"));
        QCOMPARE(registry.read(titleBarProvider)->state(), t().languages());
        QTRY_VERIFY(!page.rows().at(6)->tick()->svgText().isEmpty());
        saveGrab(&page, QStringLiteral("language-page-zh"));
        registry.read(currentPaletteIdProvider)->set(QStringLiteral("azure"));
        QTest::mouseClick(page.rows().at(3), Qt::LeftButton);
        QTRY_COMPARE(LocaleSettings::current().resolvedLocale(), AppLocale::ar);
        QTRY_VERIFY(page.rows().at(3)->tick() && !page.rows().at(3)->tick()->svgText().isEmpty());
        // Right to left, the back button moves over the top right corner, and back.
        QTRY_COMPARE(page.backButton()->geometry().right(), page.width() - 13);
        saveGrab(&page, QStringLiteral("language-page-ar-azure"));
        QTest::mouseClick(page.rows().at(6), Qt::LeftButton);
        QTRY_COMPARE(LocaleSettings::current().resolvedLocale(), AppLocale::zh);
        // The mirrored margin is 12 as well. right() is the last column inside the button, so at a
        // width of 600 the 600 - 13 = 587 expected above leaves columns 588 to 599 free.
        QTRY_COMPARE(page.backButton()->x(), 12);

        // The current row again: saved again, nothing else changes.
        QFile::remove(QDir(home.documents()).filePath(QStringLiteral(".tolvane/language_code")));
        // With the file removed beforehand, its return can come only from this click.
        QTest::mouseClick(page.rows().at(6), Qt::LeftButton);
        QTRY_COMPARE(savedFile(home), QStringLiteral("{\"value\":\"zh-Hans\"}"));
        QCOMPARE(tickedRow(page), 6);
    }

    void tickTakesTheSuccessColour() {
        TestHome home;
        Registry registry;
        LanguagePage page(registry);
        page.resize(600, 700);
        page.show();
        ThemedSvgIcon* tick = page.rows().at(0)->tick();
        QVERIFY(tick);
        QTRY_VERIFY(tick->svgText().contains(QLatin1String("#34d399"))); // indigo's success colour
        QVERIFY(!tick->svgText().contains(QLatin1String("#f0f0f0")));
    }

    void unknownSavedCodeTicksNothing() {
        TestHome home;
        Registry registry;
        // Set before the page exists, so the page's first build meets the unknown code. The name
        // falls back to English, but the English row must not be ticked for it.
        registry.read(currentLanguageCodeProvider)->set(QStringLiteral("xx"));
        LanguagePage page(registry);
        QCOMPARE(tickedRow(page), -1);
        QCOMPARE(registry.read(currentLanguageNameProvider)->state(), QStringLiteral("English"));
    }
};

TOLVANE_TEST_MAIN(LanguagePageTest)
#include "tst_language_page.moc"
