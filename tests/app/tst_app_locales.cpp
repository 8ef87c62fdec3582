/*
 * Checks the list of interface languages and the lookup from a saved code to a locale, where a
 * code that matches none gives English.
 */
#include "app/app_locales.h"
#include "support/test_main.h"

class AppLocalesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void supportedInOrder() {
        QStringList names;
        for (const QLocale& locale : AppLocales::supported())
            names << QLocale::languageToCode(locale.language());
        // The lists are compared position by position, so adding or moving a language means
        // changing this one too.
        QCOMPARE(names, (QStringList{QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("de"),
                                     QStringLiteral("ar"), QStringLiteral("es"), QStringLiteral("pt"),
                                     QStringLiteral("zh")}));
        // The codes above carry no script, so "zh" alone would not tell Simplified from
        // Traditional; this relies on Chinese staying last.
        QCOMPARE(AppLocales::supported().constLast().script(), QLocale::SimplifiedHanScript);
    }

    void localeOfACode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("en") << QStringLiteral("en") << QLocale::English;
        QTest::newRow("fa") << QStringLiteral("fa") << QLocale::Persian;
        QTest::newRow("ar") << QStringLiteral("ar") << QLocale::Arabic;
        QTest::newRow("zh-Hans") << QStringLiteral("zh-Hans") << QLocale::Chinese;
        // The lookup needs the script: "zh-Hans" gives Chinese, while "zh" falls back to English
        // like "fr".
        QTest::newRow("plain zh names none") << QStringLiteral("zh") << QLocale::English;
        QTest::newRow("unknown") << QStringLiteral("fr") << QLocale::English;
        QTest::newRow("empty") << QString() << QLocale::English;
    }

    void localeOfACode() {
        QFETCH(QString, code);
        QFETCH(QLocale::Language, language);
        QCOMPARE(AppLocales::forLanguageCode(code).language(), language);
    }
};

TOLVANE_TEST_MAIN(AppLocalesTest)
#include "tst_app_locales.moc"
