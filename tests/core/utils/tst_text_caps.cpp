/*
 * Checks the length caps put on text by column: which cap a column gets, where a text starts to
 * overrun it, and how the refusal is worded. capOfColumn and overrun are tried at the exact
 * border, and an Overrun is then wrapped in an OverrunError, whose text follows the translations
 * it is handed. The last test holds the taken and made limits of the three kinds of text apart.
 * The language is shared state in LocaleSettings, so the test that changes it puts English back.
 */
#include "core/utils/text_caps.h"
#include "i18n/locale_settings.h"
#include "support/test_main.h"

#include <QScopeGuard>

// Lets QtTest carry a Caps through a QVariant, which addColumn and QFETCH need for the last test's
// rows.
Q_DECLARE_METATYPE(TextCaps::Caps)

class TextCapsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every column a backup or the server fills, by the kind of text it holds.
    void eachColumnHasTheCapOfItsKind_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qsizetype>("cap");
        for (const char* line : {"title",
                                 "name",
                                 "id",
                                 "server_id",
                                 "user_id",
                                 "workspace_id",
                                 "color",
                                 "paper_color",
                                 "icon",
                                 "emoji",
                                 "time",
                                 "time_start",
                                 "time_to_spend_in",
                                 "time_expect",
                                 "importance",
                                 "recurrence",
                                 "days_of_week",
                                 "ringtone",
                                 "public_token",
                                 "template_id",
                                 "date",
                                 "role",
                                 "user_name"})
            QTest::newRow(line) << QString::fromLatin1(line) << TextCaps::kLine.taken;
        for (const char* text : {"description", "cover_image"})
            QTest::newRow(text) << QString::fromLatin1(text) << TextCaps::kText.taken;
        for (const char* document : {"content", "delta_json", "html_content", "colors_json"})
            QTest::newRow(document) << QString::fromLatin1(document) << TextCaps::kDocument.taken;
    }
    void eachColumnHasTheCapOfItsKind() {
        QFETCH(QString, column);
        QFETCH(qsizetype, cap);
        QCOMPARE(TextCaps::capOfColumn(column), cap);
        // The cap itself is still allowed and one character more is not: for title, 32,767
        // characters pass and 32,768 give an Overrun holding the column, the actual length and the
        // cap.
        QVERIFY(!TextCaps::overrun(column, QString(cap, QLatin1Char('a'))));
        QCOMPARE(TextCaps::overrun(column, QString(cap + 1, QLatin1Char('a'))),
                 (TextCaps::Overrun{column, cap + 1, cap}));
    }

    // The refusal names both lengths, in the language it is told in and as that language writes
    // numbers; the log has it in English.
    void theRefusalNamesBothLengths_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("told");
        QTest::newRow("English") << int(AppLocale::en)
                                 << QStringLiteral("\"title\": the text is too long (40,000 characters, "
                                                   "more than the 32,767 this field holds)");
        QTest::newRow("Spanish") << int(AppLocale::es)
                                 << QStringLiteral(
                                        "\"title\": el texto es demasiado largo (40.000 caracteres, "
                                        "más de los 32.767 que admite este campo)");
    }
    void theRefusalNamesBothLengths() {
        QFETCH(int, language);
        QFETCH(QString, told);
        const std::optional<TextCaps::Overrun> over =
            TextCaps::overrun(u"title", QString(40000, QLatin1Char('a')));
        // Ends the test here if there is no overrun, since *over below needs a value.
        QVERIFY(over);
        const TextCaps::OverrunError error(QStringLiteral("\"title\""), *over);
        // Runs on every way out, since a failing QCOMPARE returns early and would otherwise leave
        // the next row in Spanish.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale(language)));
        // The error was made before the language was switched, so its wording is chosen when
        // text() is called, not when it is built.
        QCOMPARE(error.text(t()), told);
        // what() is read while the row's language is still set, so the Spanish row shows that it
        // does not follow the user's language.
        QCOMPARE(
            QString::fromUtf8(error.what()),
            QStringLiteral("\"title\": the text is too long (40,000 characters, more than the 32,767 this "
                           "field holds)"));
    }

    // What comes in stays far above what an editor makes, so that the text of one device passes
    // every path to the others; and a title as long as other clients make (10,000) comes in.
    void whatComesInIsFarAboveWhatIsMade_data() {
        QTest::addColumn<TextCaps::Caps>("caps");
        QTest::newRow("line") << TextCaps::kLine;
        QTest::newRow("text") << TextCaps::kText;
        QTest::newRow("document") << TextCaps::kDocument;
    }
    void whatComesInIsFarAboveWhatIsMade() {
        QFETCH(TextCaps::Caps, caps);
        QVERIFY(caps.made > 0);
        // With 32,767 taken for a line, the made cap may be at most 6,553.
        QVERIFY2(caps.taken >= 5 * caps.made, qPrintable(QString::number(caps.taken)));
        QVERIFY(TextCaps::kLine.taken >= 10'000);
        // A title as the editors' title rule allows it.
        QCOMPARE(TextCaps::madeCap(u"title"), 200);
    }
};

TOLVANE_TEST_MAIN(TextCapsTest)
#include "tst_text_caps.moc"
