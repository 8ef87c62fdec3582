#include "core/utils/text_caps.h"
#include "support/test_main.h"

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
            QTest::newRow(line) << QString::fromLatin1(line) << TextCaps::kLine;
        for (const char* text : {"description", "cover_image"})
            QTest::newRow(text) << QString::fromLatin1(text) << TextCaps::kText;
        for (const char* document : {"content", "delta_json", "html_content", "colors_json"})
            QTest::newRow(document) << QString::fromLatin1(document) << TextCaps::kDocument;
    }
    void eachColumnHasTheCapOfItsKind() {
        QFETCH(QString, column);
        QFETCH(qsizetype, cap);
        QCOMPARE(TextCaps::capOfColumn(column), cap);
        QCOMPARE(TextCaps::overCap(column, QString(cap, QLatin1Char('a'))), QString());
        QVERIFY(!TextCaps::overCap(column, QString(cap + 1, QLatin1Char('a'))).isEmpty());
    }

    void theRefusalNamesBothLengths() {
        QCOMPARE(TextCaps::overCap(u"title", QString(1234, QLatin1Char('a'))),
                 QStringLiteral("1,234 characters, more than the 1,000 this field holds"));
        QCOMPARE(TextCaps::overCap(u"title", QString()), QString());
        // The caps stay above what the editors let a user type (a title takes 200).
        QVERIFY(TextCaps::kLine >= 200);
    }
};

TOLVANE_TEST_MAIN(TextCapsTest)
#include "tst_text_caps.moc"
