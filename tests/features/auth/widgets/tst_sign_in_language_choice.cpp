/*
 * Picks a language on the sign-in card by keyboard and follows that one pick through the
 * provider's state, the resolved locale, the saved file and the list's own translated name. Then
 * it sets the language through the provider and expects the list to show it, so both directions of
 * the link are covered.
 */
#include "core/providers/registry.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/sign_in_language_choice.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>

namespace {
// A file that is missing or cannot be opened gives an empty string, so the test can poll this
// until the pick has been saved.
QString savedLanguage(const TestHome& home) {
    QFile f(QDir(home.documents()).filePath(QStringLiteral(".tolvane/language_code")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// The language list on the sign-in card: a pick before signing in switches the texts and is
// kept, as on the language page.
class SignInLanguageChoiceTest : public QObject {
    Q_OBJECT

private:
    TranslationProvider* _texts = nullptr;

private Q_SLOTS:
    void initTestCase() { _texts = new TranslationProvider(this); }
    // The locale outlives a test function, so English is put back after each one, also after one
    // that failed.
    void cleanup() { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); }

    void pickByKeyboardSwitchesKeepsAndFollows() {
        TestHome home;
        Registry registry;
        AccountFrame frame(registry, QStringLiteral("assets/icons/ui-multi/icon-profile.svg"),
                           QStringLiteral("auth_profile"));
        // The frame owns the choice and is declared after the registry, so both widgets go before
        // the registry they were given.
        auto* choice = new SignInLanguageChoice(registry, &frame);
        frame.rows()->addWidget(choice);
        frame.resize(600, 700);
        frame.show();
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QComboBox* list = choice->list();
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        QCOMPARE(names,
                 (QStringList{"English", "فارسی", "Deutsch", "العربية", "Español", "Português", "简体中文"}));
        QCOMPARE(list->currentText(), QStringLiteral("English"));
        QCOMPARE(list->accessibleName(), QStringLiteral("Select Language"));

        list->setFocus();
        // From English at index 0, two steps down pass index 1 and end at index 2, Deutsch, hence
        // "de".
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(registry.read(currentLanguageCodeProvider)->state(), QStringLiteral("de"));
        // The provider changes within the key press; the locale, the file and the texts may follow
        // later and are waited for.
        QTRY_COMPARE(LocaleSettings::current().resolvedLocale(), AppLocale::de);
        QTRY_COMPARE(savedLanguage(home), QStringLiteral("{\"value\":\"de\"}"));
        QTRY_COMPARE(list->accessibleName(), t().languageSelect());
        QVERIFY(list->accessibleName() != QStringLiteral("Select Language"));

        // A pick made elsewhere (the language page) shows here.
        registry.read(currentLanguageCodeProvider)->set(QStringLiteral("zh-Hans"));
        QCOMPARE(list->currentText(), QStringLiteral("简体中文"));
    }
};

TOLVANE_TEST_MAIN(SignInLanguageChoiceTest)
#include "tst_sign_in_language_choice.moc"
