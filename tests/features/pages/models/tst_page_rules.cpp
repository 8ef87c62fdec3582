/*
 * Runs mostly table-driven checks over static page helpers: placeholder filling, template labels,
 * colours, gutter sizes, template JSON and public links. Where a slot has a partner ending in
 * _data, Qt Test calls the partner first to build a table, then calls the slot once per row, and
 * QFETCH takes the columns by name. The column names and types in both halves therefore have to
 * match. Two tests also set something up around the call: the label test switches the interface
 * language and puts it back, and the web origin test writes a config file into temporary assets.
 */
#include "features/pages/models/page_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "support/temp_assets.h"
#include "support/test_main.h"

#include <QScopeGuard>

class PageRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down how the values are put in: exact names only, every occurrence, and one
    // placeholder after another rather than in a single pass.
    void fillsPlaceholdersInOrder_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("workspaceName");
        QTest::addColumn<QString>("expected");
        // Of the five values, 12 and 3 come from the test body, while the focus time reads 0h 0m
        // although no such value is passed in.
        QTest::newRow("every placeholder")
            << QStringLiteral("{{workspace_name}}|{{current_date}}|{{total_notes}}|{{today_focus_time}}|{{"
                              "active_goals}}")
            << QStringLiteral("Home") << QStringLiteral("Home|Mar 7, 2026|12|0h 0m|3");
        QTest::newRow("every occurrence") << QStringLiteral("{{total_notes}} and {{total_notes}}")
                                          << QStringLiteral("W") << QStringLiteral("12 and 12");
        // The workspace name goes in first and the date afterwards, so a name that is itself
        // {{current_date}} becomes Mar 7, 2026. Filling in one pass, or the date before the name,
        // would leave the braces in the heading.
        QTest::newRow("a name holding a later placeholder is filled too")
            << QStringLiteral("<h1>{{workspace_name}}</h1>") << QStringLiteral("{{current_date}}")
            << QStringLiteral("<h1>Mar 7, 2026</h1>");
        // The match is literal: inner spaces or other capitals make it a different text, which is
        // passed through untouched.
        QTest::newRow("other spacing or case stays")
            << QStringLiteral("{{ workspace_name }} {{Total_Notes}}") << QStringLiteral("W")
            << QStringLiteral("{{ workspace_name }} {{Total_Notes}}");
        QTest::newRow("an earlier placeholder in a later value stays")
            << QStringLiteral("{{total_notes}}") << QStringLiteral("x") << QStringLiteral("12");
    }
    void fillsPlaceholdersInOrder() {
        QFETCH(QString, html);
        QFETCH(QString, workspaceName);
        QFETCH(QString, expected);
        // The aggregate is filled by position: name, date, note count, goal count. Swapping the
        // last two would still compile, and would show up as 3 notes and 12 goals in the first
        // row.
        const PlaceholderValues values{workspaceName, QDate(2026, 3, 7), 12, 3};
        QCOMPARE(PageRules::fillPlaceholders(html, values), expected);
    }

    // The shipped templates' chips speak the interface language and keep their pictures; a
    // template the file adds keeps its own name.
    void templateLabelsSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spanish");
        // Qt Test turns a plain const char* into a QString cell, so the id can be streamed as it
        // is and still fits its QString column.
        QTest::newRow("dashboard") << "dashboard" << QStringLiteral("📊 Dashboard")
                                   << QStringLiteral("📊 Panel de control");
        QTest::newRow("meeting notes")
            << "meeting_notes" << QStringLiteral("📝 Meeting Notes") << QStringLiteral("📝 Notas de reunión");
        QTest::newRow("weekly review") << "weekly_review" << QStringLiteral("🗓️ Weekly Review")
                                       << QStringLiteral("🗓️ Revisión semanal");
        // A name without a picture gives a translated label without one, so the picture is not
        // tied to the id.
        QTest::newRow("without a picture") << "project_summary" << QStringLiteral("Project Summary")
                                           << QStringLiteral("Resumen del proyecto");
        // An id with no translation falls back to the stored name, which is why both columns hold
        // the same text.
        QTest::newRow("another template")
            << "trip" << QStringLiteral("🧳 Trip") << QStringLiteral("🧳 Trip");
    }
    void templateLabelsSpeakTheInterfaceLanguage() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, spanish);
        const PageTemplateInfo info{id, name, QString()};
        // This first check expects English, so it holds for a row only if the row before it has
        // put the language back.
        QCOMPARE(PageRules::templateLabel(info), name);
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        // A failing QCOMPARE returns from the function at once. The guard still runs then, and
        // without it the next row would start in Spanish and fail for the wrong reason. It has to
        // be a named variable, as an unnamed guard would fire before the Spanish check.
        const auto english =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        QCOMPARE(PageRules::templateLabel(info), spanish);
    }

    void currentDateText() {
        // The day has no leading zero: the 7th gives "Mar 7, 2026", not "Mar 07, 2026".
        QCOMPARE(PageRules::currentDateText(QDate(2026, 3, 7)), QStringLiteral("Mar 7, 2026"));
        QCOMPARE(PageRules::currentDateText(QDate(2025, 12, 31)), QStringLiteral("Dec 31, 2025"));
        QCOMPARE(PageRules::currentDateText(QDate(2024, 1, 1)), QStringLiteral("Jan 1, 2024"));
    }

    void parsesColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QRgb>("argb");
        // QRgb is laid out as 0xAARRGGBB. Six digits carry no alpha, so FF is put in front: 1e1e2e
        // becomes FF1E1E2E.
        QTest::newRow("six digits") << QStringLiteral("#1e1e2e") << true << QRgb(0xFF1E1E2E);
        QTest::newRow("opaque white") << QStringLiteral("#FFFFFF") << true << QRgb(0xFFFFFFFF);
        // Each digit is doubled, so f, f, f becomes FF, FF, FF, and the alpha is again FF.
        QTest::newRow("three digits, as CSS") << QStringLiteral("#fff") << true << QRgb(0xFFFFFFFF);
        // Eight digits are read with the alpha first: 80 is the alpha, then 11 red, 22 green and
        // 33 blue. CSS would read the last pair, 33, as the alpha.
        QTest::newRow("eight digits keep the low 32 bits")
            << QStringLiteral("#80112233") << true << QRgb(0x80112233);
        QTest::newRow("name in capitals") << QStringLiteral("WHITE") << true << QRgb(0xFFFFFFFF);
        // Named colours need not have their CSS values: red is F44336 here, where CSS has FF0000.
        QTest::newRow("red") << QStringLiteral("red") << true << QRgb(0xFFF44336);
        // Spaces around the name are dropped before the lookup.
        QTest::newRow("grey") << QStringLiteral(" grey ") << true << QRgb(0xFF9E9E9E);
        // Here 0 is a real result, a fully transparent colour. In the failing rows below, the same
        // 0 merely fills the column, so the found flag is what tells the two apart.
        QTest::newRow("transparent") << QStringLiteral("transparent") << true << QRgb(0x00000000);
        QTest::newRow("unknown name") << QStringLiteral("teal") << false << QRgb(0);
        QTest::newRow("bad hex") << QStringLiteral("#zzz") << false << QRgb(0);
        QTest::newRow("rgb() form") << QStringLiteral("rgb(1,2,3)") << false << QRgb(0);
    }
    void parsesColours() {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QRgb, argb);
        const std::optional<QColor> color = PageRules::_parseColor(text);
        // Presence is compared first, because the colour may be read only when there is one. For
        // rows that expect nothing, argb is not looked at.
        QCOMPARE(color.has_value(), found);
        if (found)
            QCOMPARE(color->rgba(), argb);
    }

    void extractsTheBodyBackground_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("background-color name")
            << QStringLiteral("<style>body { background-color: red; }</style>") << true << QRgb(0xFFF44336);
        // The tag may be in capitals, carry attributes and span lines. The colour of h1 and the
        // margin before the background are passed over, and 1e1e2e from the body rule is what
        // comes back.
        QTest::newRow("background hex, style in capitals, over lines")
            << QStringLiteral("<STYLE type=\"text/css\">\nh1 { color: red; }\nbody {\n  margin: 0;\n  "
                              "background: #1e1e2e;\n}\n</STYLE>")
            << true << QRgb(0xFF1E1E2E);
        // The value is taken only up to a semicolon, so a declaration closed by the brace alone
        // gives no colour.
        QTest::newRow("no closing semicolon")
            << QStringLiteral("<style>body { background: red }</style>") << false << QRgb(0);
        // The first block has no body rule, and the search does not move on to the second, so blue
        // is not found.
        QTest::newRow("only the first style block counts")
            << QStringLiteral("<style>p { color: red; }</style><style>body { background: blue; }</style>")
            << false << QRgb(0);
        // An inline style on an element is not a style block and does not count, even though it
        // names a known colour.
        QTest::newRow("no style block")
            << QStringLiteral("<p style=\"background: red;\">x</p>") << false << QRgb(0);
        // The declaration is there, but its value is not a colour the parser knows, so the result
        // is empty rather than some default.
        QTest::newRow("unknown value")
            << QStringLiteral("<style>body { background: url(x.png); }</style>") << false << QRgb(0);
    }
    void extractsTheBodyBackground() {
        QFETCH(QString, html);
        QFETCH(bool, found);
        QFETCH(QRgb, argb);
        const std::optional<QColor> color = PageRules::_extractBackgroundColor(html);
        QCOMPARE(color.has_value(), found);
        if (found)
            QCOMPARE(color->rgba(), argb);
    }

    void gutterCountsAndWidths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("numbers");
        QTest::addColumn<int>("width");
        // A text of n lines has n - 1 line feeds between them, so lines(99) is 98 feeds and
        // nothing else.
        const auto lines = [](int n) { return QString(n - 1, QLatin1Char('\n')); };
        QTest::newRow("empty") << QString() << 1 << 40;
        // Ten line feeds start an eleventh, empty line, and that line gets a number too.
        QTest::newRow("ten lines ending in a line feed") << QStringLiteral("a\n").repeated(10) << 11 << 40;
        QTest::newRow("99 lines") << lines(99) << 99 << 40;
        // The width grows by 8 with each digit past the second: 99 fits in 40, 100 needs 48, 1000
        // needs 56. Rows on both sides of each step catch a limit that is off by one.
        QTest::newRow("100 lines") << lines(100) << 100 << 48;
        QTest::newRow("999 lines") << lines(999) << 999 << 48;
        QTest::newRow("1000 lines") << lines(1000) << 1000 << 56;
        QTest::newRow("9999 lines") << lines(9999) << 9999 << 56;
        // The numbers shown stop at 9999, but the width still follows the real count: 10000 has
        // five digits, hence 64. The two results must not be derived from one another.
        QTest::newRow("10000 lines stop at 9999") << lines(10000) << 9999 << 64;
        QTest::newRow("a long wrapped line is one") << QString(5000, QLatin1Char('x')) << 1 << 40;
        // Only the line feed counts. The text holds two carriage returns and a single line feed,
        // which makes two lines.
        QTest::newRow("carriage returns do not count") << QStringLiteral("a\rb\r\nc") << 2 << 40;
    }
    void gutterCountsAndWidths() {
        QFETCH(QString, text);
        QFETCH(int, numbers);
        QFETCH(int, width);
        QCOMPARE(PageRules::_gutterLineCount(text), numbers);
        QCOMPARE(PageRules::_getLineNumberWidth(text), width);
    }

    void readsTemplateFiles() {
        // The second entry has an empty html text and is accepted. What is refused further down is
        // a missing field or one of the wrong type.
        const auto parsed = PageRules::parseTemplates(
            R"({"templates": [{"id": "a", "name": "A", "html": "<p>a</p>"}, {"id": "b", "name": "B", "html": ""}]})");
        QVERIFY(parsed);
        QCOMPARE(parsed->size(), 2);
        // The inner parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas and hand QCOMPARE too many arguments.
        QCOMPARE(parsed->at(0),
                 (PageTemplateInfo{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("<p>a</p>")}));
        // Each of these four inputs gives no list at all: text that is not JSON, templates as an
        // object instead of an array, an entry without html, and an id that is a number.
        QVERIFY(!PageRules::parseTemplates("not json"));
        QVERIFY(!PageRules::parseTemplates(R"({"templates": {}})"));
        QVERIFY(!PageRules::parseTemplates(R"({"templates": [{"id": "a", "name": "A"}]})"));
        QVERIFY(!PageRules::parseTemplates(R"({"templates": [{"id": 1, "name": "A", "html": ""}]})"));
        const QList<PageTemplateInfo> builtIn = PageRules::builtInTemplates();
        QCOMPARE(builtIn.size(), 3);
        // The checks go by index, so the order of the built-in list is fixed as well as its size:
        // the dashboard comes first and the meeting notes last.
        QCOMPARE(builtIn.at(0).name, QStringLiteral("📊 Dashboard"));
        QVERIFY(builtIn.at(2).html.startsWith(
            QStringLiteral("<h1>Meeting Notes</h1>\n<h2>{{workspace_name}}</h2>")));
    }

    void buildsPublicLinks_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // Scheme, host and port are kept and the path is dropped, so /api/v1/ does not end up in
        // the link.
        QTest::newRow("origin of the base")
            << QStringLiteral("https://api.example.com:8443/api/v1/") << QStringLiteral("tok")
            << QStringLiteral("https://api.example.com:8443/community/page/tok");
        QTest::newRow("no base") << QString() << QStringLiteral("tok")
                                 << QStringLiteral("https://web.example/community/page/tok");
        // The token is percent-encoded as one path segment: / becomes %2F, ? becomes %3F and #
        // becomes %23. Left as they are, they would add path levels or start a query or a
        // fragment, and the link would lead elsewhere.
        QTest::newRow("token is one segment")
            << QStringLiteral("http://127.0.0.1:9/api/") << QStringLiteral("a/../b?c#d")
            << QStringLiteral("http://127.0.0.1:9/community/page/a%2F..%2Fb%3Fc%23d");
        // A base is used only if it is an http or https address with a host. This relative path,
        // the file address and the ftp address below fall back to the website passed as the last
        // argument.
        QTest::newRow("no origin") << QStringLiteral("api/") << QStringLiteral("tok")
                                   << QStringLiteral("https://web.example/community/page/tok");
        QTest::newRow("file address") << QStringLiteral("file:///srv/api") << QStringLiteral("tok")
                                      << QStringLiteral("https://web.example/community/page/tok");
        QTest::newRow("other scheme") << QStringLiteral("ftp://files.example/api") << QStringLiteral("tok")
                                      << QStringLiteral("https://web.example/community/page/tok");
    }
    void buildsPublicLinks() {
        QFETCH(QString, base);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        // The fallback ends in a slash, yet the expected links have a single slash after the host,
        // so the two parts must not simply be joined.
        QCOMPARE(PageRules::publicLink(base, QStringLiteral("page"), token,
                                       QStringLiteral("https://web.example/")),
                 expected);
    }

    void thePublicWebOriginIsAWebAddress_data() {
        QTest::addColumn<QByteArray>("website");
        QTest::addColumn<QString>("origin");
        // Just the origin is kept: the path /x/ and the closing slash are cut off.
        QTest::newRow("its origin") << QByteArray("{\"public_web_origin\": \"https://web.example/x/\"}")
                                    << QStringLiteral("https://web.example");
        // A javascript: value is not a web address, so it is skipped and base_url is tried next.
        // Its port 81 stays and its path /a goes. With neither key present, a built-in address is
        // the last resort.
        QTest::newRow("else the site's address")
            << QByteArray("{\"public_web_origin\": \"javascript:alert(1)\", \"base_url\": "
                          "\"http://b.example:81/a\"}")
            << QStringLiteral("http://b.example:81");
        QTest::newRow("else the built-in site") << QByteArray("{}") << QStringLiteral("https://tolvane.app");
    }
    void thePublicWebOriginIsAWebAddress() {
        QFETCH(QByteArray, website);
        QFETCH(QString, origin);
        // Each row gets its own assets, so one row's config cannot reach the next. The file has to
        // be written before the loader is asked for the origin.
        TempAssets assets;
        assets.write(QStringLiteral("config/website.json"), website);
        QCOMPARE(PageRules::publicWebOrigin(assets.loader()), origin);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it or the program will not link.
TOLVANE_TEST_MAIN(PageRulesTest)
#include "tst_page_rules.moc"
