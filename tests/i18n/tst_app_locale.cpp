/*
 * Checks how a language tag becomes one of the seven interface languages, and that the languages
 * keep their order and codes. A data function supplies pairs of tag and expected language, and the
 * test of the same name runs once for each row. A tag that is malformed or names another language
 * is expected to give English, so those rows see the fallback and not an error.
 */
#include "app_locale_printer.h"
#include "i18n/app_locale.h"
#include "support/test_main.h"

class AppLocaleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseReadsTheTagGrammar_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<AppLocale>("expected");
        QTest::newRow("en") << "en" << AppLocale::en;
        QTest::newRow("de") << "de" << AppLocale::de;
        QTest::newRow("ar") << "ar" << AppLocale::ar;
        QTest::newRow("es") << "es" << AppLocale::es;
        QTest::newRow("fa") << "fa" << AppLocale::fa;
        QTest::newRow("pt") << "pt" << AppLocale::pt;
        QTest::newRow("zh-Hans") << "zh-Hans" << AppLocale::zh;
        QTest::newRow("zh_Hant_TW") << "zh_Hant_TW" << AppLocale::zh;
        QTest::newRow("zh-CN") << "zh-CN" << AppLocale::zh;
        QTest::newRow("pt-BR") << "pt-BR" << AppLocale::pt;
        QTest::newRow("de-AT") << "de-AT" << AppLocale::de;
        QTest::newRow("region of three digits") << "es-419" << AppLocale::es;
        // A region in brackets may hold free text, here even a blank, and the language in front
        // still counts.
        QTest::newRow("bracketed region") << "de_[x y]" << AppLocale::de;
        QTest::newRow("script and bracketed region") << "fa-Arab-[IR]" << AppLocale::fa;
        QTest::newRow("fr") << "fr" << AppLocale::en;
        QTest::newRow("three-letter language") << "deu" << AppLocale::en;
        QTest::newRow("und") << "und" << AppLocale::en;
        QTest::newRow("empty") << "" << AppLocale::en;
        QTest::newRow("capitals") << "DE" << AppLocale::en;
        QTest::newRow("lowercase region") << "zh-cn" << AppLocale::en;
        QTest::newRow("blank before") << " de" << AppLocale::en;
        QTest::newRow("blank after") << "de " << AppLocale::en;
        // The whole tag has to match. A pattern ending in $ may also match just before a final
        // line break, which would give de here.
        QTest::newRow("line break after") << "de\n" << AppLocale::en;
        // Three letters fit neither a four-letter script nor a region of two capitals or three
        // digits, so the whole tag is refused instead of being cut down to zh.
        QTest::newRow("script of three letters") << "zh-Han" << AppLocale::en;
        QTest::newRow("empty brackets") << "de-[]" << AppLocale::en;
        QTest::newRow("bracket inside brackets") << "de-[a]]" << AppLocale::en;
        QTest::newRow("two regions") << "pt-BR-PT" << AppLocale::en;
        QTest::newRow("one letter") << "d" << AppLocale::en;
    }

    void parseReadsTheTagGrammar() {
        QFETCH(QString, tag);
        QFETCH(AppLocale, expected);
        QCOMPARE(AppLocaleUtils::instance().parse(tag), expected);
    }

    void languagesKeepTheirOrderCodesAndNames() {
        const auto& utils = AppLocaleUtils::instance();
        QCOMPARE(utils.baseLocale(), AppLocale::en);
        QStringList codes;
        for (AppLocale locale : utils.supportedLocales())
            codes << languageCode(locale);
        // The lists are compared position by position, so a reordered language fails just as a
        // missing one does.
        QCOMPARE(codes, QStringList({"en", "ar", "de", "es", "fa", "pt", "zh"}));
        QCOMPARE(appLocaleName(AppLocale::zh), QStringLiteral("AppLocale.zh"));
        QVERIFY(isRightToLeft(AppLocale::ar) && isRightToLeft(AppLocale::fa) &&
                !isRightToLeft(AppLocale::de));
    }
};

TOLVANE_TEST_MAIN(AppLocaleTest)
#include "tst_app_locale.moc"
