/*
 * Checks the choice of a starting language from an ordered list of system tags, and the code under
 * which it is stored. Each row runs through interfaceLocaleFor and languageCodeOf, and the code is
 * then parsed again to close the circle. An empty list or one without a match is expected to give
 * English.
 */
#include "app_locale_printer.h"
#include "features/settings/providers/language_provider.h"
#include "i18n/system_language.h"
#include "support/test_main.h"

// The first start's language: the first of the system's preferred languages that the interface
// has, stored under the language page's code.
class SystemLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLanguageTheInterfaceHas_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<AppLocale>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("German of Germany") << QStringList{"de-DE", "de"} << AppLocale::de << "de";
        QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR"} << AppLocale::pt << "pt";
        QTest::newRow("Persian") << QStringList{"fa-IR"} << AppLocale::fa << "fa";
        QTest::newRow("Arabic of Egypt") << QStringList{"ar-EG"} << AppLocale::ar << "ar";
        QTest::newRow("Spanish of Mexico") << QStringList{"es-MX"} << AppLocale::es << "es";
        QTest::newRow("Chinese of China") << QStringList{"zh-CN"} << AppLocale::zh << "zh-Hans";
        // Traditional Chinese gets the one Chinese there is, and its code zh-Hans no longer shows
        // the script that was asked for.
        QTest::newRow("Chinese of Taiwan") << QStringList{"zh-Hant-TW"} << AppLocale::zh << "zh-Hans";
        QTest::newRow("French, then Spanish") << QStringList{"fr-FR", "fr", "es"} << AppLocale::es << "es";
        // English is a real match here and not the fallback: taking it for "nothing found" would
        // move on to the next entry and give de.
        QTest::newRow("English before German") << QStringList{"en-GB", "de"} << AppLocale::en << "en";
        QTest::newRow("only French") << QStringList{"fr-FR", "fr"} << AppLocale::en << "en";
        QTest::newRow("the C locale") << QStringList{"C"} << AppLocale::en << "en";
        QTest::newRow("nothing") << QStringList{} << AppLocale::en << "en";
    }

    void firstLanguageTheInterfaceHas() {
        QFETCH(QStringList, preferred);
        QFETCH(AppLocale, locale);
        QFETCH(QString, code);
        QCOMPARE(interfaceLocaleFor(preferred), locale);
        QCOMPARE(languageCodeOf(locale), code);
        // The code reads back as the same language wherever codes are read.
        QCOMPARE(AppLocaleUtils::instance().parse(code), locale);
    }
};

TOLVANE_TEST_MAIN(SystemLanguageTest)
#include "tst_system_language.moc"
