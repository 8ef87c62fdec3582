/*
 * Checks that a Delta, a rich-text document held as a list of insert operations, survives being
 * read from JSON and written back. Most tests feed a row of JSON to Delta::fromJson, which returns
 * an empty optional and an error text on refusal, and compare what toJson, normalized, plainText
 * or wordCount make of the result. Reading and writing leave the operations as they are; merging
 * runs and adding the final newline happen only in normalized().
 */
#include "core/richtext/delta.h"
#include "support/test_main.h"

namespace {
// JSON written with single quotes, which keeps the tables readable.
QString J(const char* json) {
    // Replaces each single quote, so a row with an apostrophe in its text cannot use this. A \\n
    // in the C++ source reaches the reader as the JSON escape, not as a line break.
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}
} // namespace

// The slots share no state; each row is parsed afresh, so rows can be added or reordered freely.
class DeltaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows must already be in the exact form toJson writes: no white space between tokens, and
    // insert ahead of attributes. Input that is valid but spelled differently belongs in the
    // reader comparison below.
    void storedFormRoundTripsByteForByte_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty list") << QStringLiteral("[]");
        QTest::newRow("one empty line") << J("[{'insert':'\\n'}]");
        QTest::newRow("inline and block attributes")
            << J("[{'insert':'Hi ','attributes':{'bold':true,'color':'#ff0000'}},"
                 "{'insert':'there'},{'insert':'\\n','attributes':{'align':'center','header':1}}]");
        // A size keeps its decimal point even when whole; an ordinary number writer would shorten
        // 16.0 to 16 and change the stored bytes.
        QTest::newRow("sizes stay real numbers") << J("[{'insert':'a','attributes':{'size':16.0}},{'insert':'"
                                                      "b','attributes':{'size':17.5}},{'insert':'\\n'}]");
        // Attributes and embeds the editor may not know, nested objects included, have to pass
        // through untouched, or saving a document would lose them.
        QTest::newRow("embeds and unknown attributes") << J(
            "[{'insert':{'image':'data:image/png;base64,AAAA'},'attributes':{'width':'120'}},"
            "{'insert':'x','attributes':{'mention':{'id':7,'name':'Ann'},'script':'super'}},"
            "{'insert':{'formula':'e=mc^2'}},{'insert':'\\n','attributes':{'indent':2,'list':'bullet'}}]");
        // Covers both directions of escaping: control characters are written as escapes, while
        // Arabic, Chinese and symbols stay as raw characters.
        QTest::newRow("escapes and non-ascii")
            << QStringLiteral("[{\"insert\":\"quote \\\" back \\\\ tab \\t ctl \\u0001 عربي 中文 ✓\\n\"}]");
        QTest::newRow("nested arrays and nulls")
            << J("[{'insert':'z','attributes':{'custom':[1,2.5,null,false,'s']}},{'insert':'\\n'}]");
    }
    void storedFormRoundTripsByteForByte() {
        QFETCH(QString, json);
        QString error;
        const std::optional<Delta> delta = Delta::fromJson(json, &error);
        // The optional has to be checked before it is used, and the error text tells which part of
        // the row was refused.
        QVERIFY2(delta, qPrintable(error));
        QCOMPARE(delta->toJson(), json);
        // A second pass shows that the written form is stable, so repeated saves do not drift.
        QCOMPARE(Delta::fromJson(delta->toJson())->toJson(), json);
    }

    // Stored text is read by a quick reader for the editor's own form and by the full JSON reader
    // for everything else; both give the same document, or both refuse it.
    void theQuickAndTheFullReaderAgree_data() {
        // There is no expected result here, only agreement, so a row may be valid or invalid JSON
        // without saying which.
        QTest::addColumn<QString>("json");
        QTest::newRow("plain") << J("[{'insert':'a\\n'}]");
        QTest::newRow("white space everywhere")
            << QStringLiteral(" [ {\n\"insert\" : \"a\" ,\t\"attributes\" : { \"bold\" : true } } "
                              ",\r\n{\"insert\":\"\\n\"} ] ");
        QTest::newRow("escapes") << QStringLiteral(
            "[{\"insert\":\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u00e9 \\u0001 \\u20AC\\n\"}]");
        QTest::newRow("surrogate escapes") << QStringLiteral("[{\"insert\":\"\\ud83d\\ude00\\n\"}]");
        // Half of a pair, written as an escape: valid JSON syntax but not a valid Unicode
        // character, so two readers could easily treat it differently.
        QTest::newRow("a lone surrogate escape") << QStringLiteral("[{\"insert\":\"\\ud83d\\n\"}]");
        QTest::newRow("raw non-ascii") << QStringLiteral("[{\"insert\":\"عربي 中文 😀\\n\"}]");
        QTest::newRow("numbers") << J("[{'insert':'a','attributes':{'a':-1,'b':1e2,'c':1.5E-3,'d':0,'e':16.0,"
                                      "'f':2.50}},{'insert':'\\n'}]");
        QTest::newRow("negative zero") << J("[{'insert':'a','attributes':{'indent':-0}},{'insert':'\\n'}]");
        // About 1.2e23, far above the 64-bit integer limit of about 9.2e18, so a reader that
        // gathers digits in an integer would overflow.
        QTest::newRow("a whole number too large")
            << J("[{'insert':'a','attributes':{'n':123456789012345678901234}},{'insert':'\\n'}]");
        // JSON allows no leading zero, but a simple digit loop would read 01 as 1.
        QTest::newRow("a leading zero") << J("[{'insert':'a','attributes':{'n':01}},{'insert':'\\n'}]");
        // The same attributes return after an operation that has none, so a reader that carries
        // them over from one operation to the next would wrongly make b bold.
        QTest::newRow("repeated attribute objects") << J(
            "[{'insert':'a','attributes':{'bold':true}},{'insert':'b'},{'insert':'c','attributes':{'bold':"
            "true}},{'insert':'\\n','attributes':{'header':1}},{'insert':'d\\n','attributes':{'header':1}}]");
        QTest::newRow("attributes null") << J("[{'insert':'a','attributes':null},{'insert':'\\n'}]");
        QTest::newRow("attributes empty") << J("[{'insert':'a','attributes':{}},{'insert':'\\n'}]");
        QTest::newRow("attributes before insert")
            << J("[{'attributes':{'italic':true},'insert':'a'},{'insert':'\\n'}]");
        // Both readers must agree on which of the two values counts.
        QTest::newRow("a repeated key")
            << J("[{'insert':'a','attributes':{'bold':true,'bold':false}},{'insert':'\\n'}]");
        QTest::newRow("a repeated insert") << J("[{'insert':'a','insert':'b'},{'insert':'\\n'}]");
        QTest::newRow("an unknown key") << J("[{'insert':'a','retain':1},{'insert':'\\n'}]");
        QTest::newRow("nested attribute")
            << J("[{'insert':'a','attributes':{'mention':{'id':7}}},{'insert':'\\n'}]");
        QTest::newRow("list attribute")
            << J("[{'insert':'a','attributes':{'x':[1,{'y':2}]}},{'insert':'\\n'}]");
        // Brackets inside a string are text. A reader that finds the end of an object by counting
        // them must skip strings.
        QTest::newRow("braces inside strings")
            << J("[{'insert':'{[}]','attributes':{'link':'https://x.test/?a={b}'}},{'insert':'\\n'}]");
        QTest::newRow("embed") << J("[{'insert':{'image':'data:image/png;base64,AAAA'}},{'insert':'\\n'}]");
        QTest::newRow("empty list") << QStringLiteral("[]");
        QTest::newRow("no insert") << J("[{'attributes':{'bold':true}}]");
        QTest::newRow("empty op") << J("[{}]");
        QTest::newRow("trailing text") << J("[{'insert':'a\\n'}] x");
        QTest::newRow("trailing comma") << J("[{'insert':'a\\n'},]");
        QTest::newRow("unterminated") << J("[{'insert':'a\\n'}");
        // The C++ \t puts a real tab into the JSON string, where the standard demands an escape;
        // rows made with \\t contain the escape instead.
        QTest::newRow("raw control character") << QStringLiteral("[{\"insert\":\"a\tb\\n\"}]");
        QTest::newRow("bad escape") << QStringLiteral("[{\"insert\":\"a\\qb\\n\"}]");
        QTest::newRow("short unicode escape") << QStringLiteral("[{\"insert\":\"a\\u12\"}]");
        // Uses QStringLiteral instead of J so that the single quotes reach the readers.
        QTest::newRow("single quotes") << QStringLiteral("[{'insert':'a'}]");
    }
    void theQuickAndTheFullReaderAgree() {
        QFETCH(QString, json);
        QString quickError;
        QString fullError;
        // The overload picks the reader: a QString may take the quick path, while the UTF-8 bytes
        // below go to the full one.
        const std::optional<Delta> quick = Delta::fromJson(json, &quickError);
        const std::optional<Delta> full = Delta::fromJson(json.toUtf8(), &fullError);
        QCOMPARE(bool(quick), bool(full));
        // The messages must match too, so a user sees the same reason for a refusal by either
        // path.
        QCOMPARE(quickError, fullError);
        if (quick) {
            QVERIFY(*quick == *full);
            QCOMPARE(quick->toJson(), full->toJson());
        }
    }

    // A surrogate without its partner (pasted from a broken source) stays itself however often
    // the document is written and read, also when the full reader takes it (beside an embed).
    void aLoneSurrogateSurvivesEveryRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("embed");
        // Together these are U+1F600, a single emoji; each alone is an unpaired UTF-16 unit.
        const QChar high(0xD83D);
        const QChar low(0xDE00);
        for (const bool embed : {false, true}) {
            const char* beside = embed ? ", beside an embed" : "";
            // The suffix keeps the row names distinct, as each case is added twice, once without
            // and once with an embed.
            QTest::addRow("high alone%s", beside)
                << QStringLiteral("a") + high + QStringLiteral("b") << embed;
            QTest::addRow("low alone%s", beside) << QString(low) + QStringLiteral("b") << embed;
            QTest::addRow("high at the end%s", beside) << QStringLiteral("ab") + high << embed;
            // Low before high forms no pair, so this counts as two lone surrogates side by side.
            QTest::addRow("reversed pair%s", beside) << QString(low) + high << embed;
            // The first two units are a valid pair and only the last one is alone, so escaping
            // must look at neighbours and not at single units.
            QTest::addRow("a pair and a lone one%s", beside) << QString(high) + low + high << embed;
        }
    }
    void aLoneSurrogateSurvivesEveryRead() {
        QFETCH(QString, text);
        QFETCH(bool, embed);
        Delta delta;
        delta.insert(text);
        if (embed)
            delta.insertEmbed(
                QJsonObject{{QStringLiteral("image"), QStringLiteral("https://example.com/p.png")}});
        // The newline is an operation of its own and is not merged into the text, which is why the
        // first operation can be compared with the bare text below.
        delta.insert(QStringLiteral("\n"));
        QString json = delta.toJson();
        // Each round reads what the previous one wrote, so damage that appears only on a second or
        // third save is caught as well.
        for (int read = 1; read <= 3; ++read) {
            const std::optional<Delta> back = Delta::fromJson(json);
            QVERIFY2(back, qPrintable(QStringLiteral("read %1").arg(read)));
            QCOMPARE(back->ops().first().text, text);
            // The stored text is valid UTF-8 all the way.
            QCOMPARE(QString::fromUtf8(json.toUtf8()), json);
            json = back->toJson();
        }
        // Text stored with the raw character, as earlier versions wrote it, reads back too.
        QString raw = json;
        // Turns the six-character escape back into the one raw unit. This works only while toJson
        // writes its hex digits in lower case.
        raw.replace(QStringLiteral("\\ud83d"), QString(QChar(0xD83D)));
        raw.replace(QStringLiteral("\\ude00"), QString(QChar(0xDE00)));
        QCOMPARE(Delta::fromJson(raw)->ops().first().text, text);
    }

    // The attribute's name decides the form, not the way the number was typed: size 16 becomes
    // 16.0 while header 2.0 becomes 2.
    void wholeSizesAreWrittenAsRealNumbersAndOtherNumbersAsIntegers() {
        const Delta delta = *Delta::fromJson(
            J("[{'insert':'a','attributes':{'size':16}},{'insert':'\\n','attributes':{'header':2.0}}]"));
        QCOMPARE(delta.toJson(),
                 J("[{'insert':'a','attributes':{'size':16.0}},{'insert':'\\n','attributes':{'header':2}}]"));
    }

    void refusesWhatIsNotADocument_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("not json") << QStringLiteral("<p>hello</p>");
        // Some tools wrap the list in an object with an ops member; only the bare list is
        // accepted.
        QTest::newRow("object") << J("{'ops':[{'insert':'a\\n'}]}");
        QTest::newRow("element not an object") << J("['a']");
        // Retain and delete describe a change to a document, so a stored document may hold nothing
        // but inserts.
        QTest::newRow("retain") << J("[{'retain':3}]");
        QTest::newRow("delete") << J("[{'insert':'a'},{'delete':1}]");
        QTest::newRow("number insert") << J("[{'insert':5}]");
        QTest::newRow("empty embed") << J("[{'insert':{}}]");
        QTest::newRow("attributes not an object") << J("[{'insert':'a','attributes':'bold'}]");
        // An empty string is refused, whereas the empty list [] is a valid document without
        // operations.
        QTest::newRow("empty text") << QString();
    }
    void refusesWhatIsNotADocument() {
        QFETCH(QString, json);
        QString error;
        QVERIFY(!Delta::fromJson(json, &error));
        // A refusal must come with a reason, as callers have nothing else to report.
        QVERIFY(!error.isEmpty());
    }

    void normalizeMergesEqualRunsAndEndsWithANewline_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty stays empty") << QStringLiteral("[]") << QStringLiteral("[]");
        QTest::newRow("newline added") << J("[{'insert':'a'}]") << J("[{'insert':'a\\n'}]");
        // The two bold runs become ab, the empty italic run disappears, and c already ends in a
        // newline, so none is added.
        QTest::newRow("equal runs merge")
            << J("[{'insert':'a','attributes':{'bold':true}},{'insert':'b','attributes':{'bold':true}},{'"
                 "insert':'','attributes':{'italic':true}},{'insert':'c\\n'}]")
            << J("[{'insert':'ab','attributes':{'bold':true}},{'insert':'c\\n'}]");
        // The added newline takes no attributes. Putting it into the bold run would make the line
        // end bold, so it becomes a separate operation.
        QTest::newRow("formatted last run gets its own newline")
            << J("[{'insert':'a','attributes':{'bold':true}}]")
            << J("[{'insert':'a','attributes':{'bold':true}},{'insert':'\\n'}]");
        QTest::newRow("embed last") << J("[{'insert':{'image':'x'}}]")
                                    << J("[{'insert':{'image':'x'}},{'insert':'\\n'}]");
        // Two equal images are two images, so the rule for merging equal runs holds for text only;
        // input and expected output are the same.
        QTest::newRow("embeds never merge")
            << J("[{'insert':{'image':'x'}},{'insert':{'image':'x'}},{'insert':'\\n'}]")
            << J("[{'insert':{'image':'x'}},{'insert':{'image':'x'}},{'insert':'\\n'}]");
    }
    void normalizeMergesEqualRunsAndEndsWithANewline() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(Delta::fromJson(json)->normalized().toJson(), expected);
    }

    void plainTextAndWordCount_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("words");
        QTest::newRow("empty") << J("[{'insert':'\\n'}]") << QStringLiteral("\n") << 0;
        QTest::newRow("blank") << J("[{'insert':'  \\n \\t\\n'}]") << QStringLiteral("  \n \t\n") << 0;
        // Words are counted between stretches of white space: the leading, repeated and trailing
        // spaces add nothing, and the break separates two from three.
        QTest::newRow("several spaces and a break")
            << J("[{'insert':'  one   two','attributes':{'bold':true}},{'insert':'\\nthree  \\n'}]")
            << QStringLiteral("  one   two\nthree  \n") << 3;
        // The spaces on both sides of the image remain, giving two in a row, and the image counts
        // neither as text nor as a word.
        QTest::newRow("embed adds nothing")
            << J("[{'insert':'a '},{'insert':{'image':'x'}},{'insert':' b\\n'}]") << QStringLiteral("a  b\n")
            << 2;
    }
    void plainTextAndWordCount() {
        QFETCH(QString, json);
        QFETCH(QString, plain);
        QFETCH(int, words);
        const Delta delta = *Delta::fromJson(json);
        // Plain text keeps white space and line breaks exactly as stored; only the word count
        // looks past them.
        QCOMPARE(delta.plainText(), plain);
        QCOMPARE(delta.wordCount(), words);
    }
};

TOLVANE_TEST_MAIN(DeltaTest)
#include "tst_delta.moc"
