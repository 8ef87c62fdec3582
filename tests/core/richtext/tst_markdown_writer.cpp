/*
 * Checks that a rich-text Delta turns into the expected Markdown and that this Markdown reads back
 * into the same Delta. The table test parses JSON, writes Markdown and compares the whole string,
 * so blank lines and the final newline count too. The round trip feeds the writer's output to
 * markdownToDelta and compares its JSON with that of the normalized input.
 */
#include "core/richtext/markdown.h"
#include "support/test_main.h"

namespace {
// JSON written with single quotes, which keeps the tables readable.
QString J(const char* json) {
    // A fixture's text cannot contain an apostrophe, since it would become a quote and end the
    // JSON string. The \\n in the tables reaches the JSON parser as an escape and becomes a
    // newline there.
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}
} // namespace

class MarkdownWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesMarkdown_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("nothing") << QStringLiteral("[]") << QString();
        QTest::newRow("only an empty line") << J("[{'insert':'\\n'}]") << QString();
        QTest::newRow("paragraphs") << J("[{'insert':'one\\n\\ntwo\\n'}]") << QStringLiteral("one\n\ntwo\n");
        // The spaces of ' bold ' move outside the asterisks, underline and colour leave just the
        // plain u, and the backtick in x`y makes the writer delimit the code with two backticks.
        QTest::newRow("inline styles with spaces outside the markers")
            << J("[{'insert':'a '},{'insert':' bold "
                 "','attributes':{'bold':true}},{'insert':'it','attributes':{'italic':true}},"
                 "{'insert':'gone','attributes':{'strike':true}},{'insert':'u','attributes':{'underline':"
                 "true,'color':'#ff0000'}},"
                 "{'insert':'x`y','attributes':{'code':true}},{'insert':'\\n'}]")
            << QStringLiteral("a  **bold** *it*~~gone~~u``x`y``\n");
        // Parentheses in the target become %28 and %29 so they cannot end the Markdown link early.
        // The javascript: link keeps its text alone, and the file: image disappears.
        QTest::newRow("links, images and unsafe links")
            << J("[{'insert':'site','attributes':{'link':'https://example.com/a(c)'}},{'insert':' '},"
                 "{'insert':'bad','attributes':{'link':'javascript:alert(1)'}},{'insert':{'image':'data:"
                 "image/png;base64,AA'}},"
                 "{'insert':{'image':'file:///etc/x.png'}},{'insert':'\\n'}]")
            << QStringLiteral("[site](https://example.com/a%28c%29) bad![](data:image/png;base64,AA)\n");
        // The code holds three backticks, so the fence grows to four; two neighbouring code lines
        // share one fence.
        QTest::newRow("headings, quote and code")
            << J("[{'insert':'T'},{'insert':'\\n','attributes':{'header':1}},{'insert':'q'},{'insert':'\\n','"
                 "attributes':{'blockquote':true}},"
                 "{'insert':'a ``` b'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'  "
                 "c'},{'insert':'\\n','attributes':{'code-block':true}}]")
            << QStringLiteral("# T\n\n> q\n\n````\na ``` b\n  c\n````\n");
        // The nested bullet does not restart the outer count, so b gets number 2.
        QTest::newRow("lists, numbered per level")
            << J("[{'insert':'a'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':'a1'},{'insert':"
                 "'\\n','attributes':{'list':'bullet','indent':1}},"
                 "{'insert':'b'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':'t'},{'insert':'"
                 "\\n','attributes':{'list':'unchecked'}},"
                 "{'insert':'d'},{'insert':'\\n','attributes':{'list':'checked'}}]")
            << QStringLiteral("1. a\n    - a1\n2. b\n- [ ] t\n- [x] d\n");
        // In the numbered line the dot is escaped, because a backslash before a digit is not a
        // Markdown escape.
        QTest::newRow("text that would read as markup stays text")
            << J("[{'insert':'# not a heading\\n- not a list\\n1. not a number\\n*stars* _under_ [br] <tag> "
                 "a|b\\n'}]")
            << QStringLiteral("\\# not a heading\n\n\\- not a list\n\n1\\. not a number\n\n\\*stars\\* "
                              "\\_under\\_ \\[br\\] \\<tag\\> a\\|b\n");
    }
    void writesMarkdown() {
        QFETCH(QString, json);
        QFETCH(QString, markdown);
        QCOMPARE(deltaToMarkdown(*Delta::fromJson(json)), markdown);
    }

    // What Markdown can express reads back as the same document.
    void markdownRoundTrip() {
        // The literal asterisks have to be escaped on writing and unescaped on reading, or the
        // text would come back as italic.
        const Delta delta = *Delta::fromJson(
            J("[{'insert':'Title'},{'insert':'\\n','attributes':{'header':2}},{'insert':'plain "
              "'},{'insert':'bold','attributes':{'bold':true}},"
              "{'insert':' *literal* "
              "'},{'insert':'link','attributes':{'link':'https://example.com/x'}},{'insert':'\\n'},"
              "{'insert':'one'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':'sub'},{'insert':'"
              "\\n','attributes':{'indent':1,'list':'bullet'}},"
              "{'insert':'todo'},{'insert':'\\n','attributes':{'list':'unchecked'}},{'insert':'quote'},{'"
              "insert':'\\n','attributes':{'blockquote':true}},"
              "{'insert':'  code();'},{'insert':'\\n','attributes':{'code-block':true}}]"));
        const std::optional<Delta> back = markdownToDelta(deltaToMarkdown(delta));
        QVERIFY(back);
        QVERIFY2(back->toJson() == delta.normalized().toJson(), qPrintable(back->toJson()));
    }
};

TOLVANE_TEST_MAIN(MarkdownWriterTest)
#include "tst_markdown_writer.moc"
