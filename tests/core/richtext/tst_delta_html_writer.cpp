/*
 * Pins down the exact HTML that is written for a Delta. Table rows pair JSON with the expected
 * markup and run through two entry points, one taking a parsed Delta with explicit options and one
 * taking stored JSON, which must agree. Separate tests cover the class-based look of exported
 * pages and stored text that does not parse. Comparison is by whole string, so the order of style
 * declarations, the escapes and the closing slashes all count.
 */
#include "core/richtext/delta_html_writer.h"
#include "support/test_main.h"

namespace {
// JSON written with single quotes, which keeps the tables readable.
QString J(const char* json) {
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}
} // namespace

class DeltaHtmlWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheExpectedHtml_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("html");
        // No operations give an empty string, which differs from the null result for text that
        // cannot be parsed.
        QTest::newRow("no operations") << QStringLiteral("[]") << QString();
        // A browser gives a paragraph without content no height, so an empty line is written with
        // a break inside it.
        QTest::newRow("empty line") << J("[{'insert':'\\n'}]") << QStringLiteral("<p><br/></p>");
        QTest::newRow("two paragraphs and an empty one")
            << J("[{'insert':'one\\n\\ntwo\\n'}]") << QStringLiteral("<p>one</p><p><br/></p><p>two</p>");
        QTest::newRow("inline styles")
            << J("[{'insert':'b','attributes':{'bold':true}},{'insert':'i','attributes':{'italic':true}},"
                 "{'insert':'u','attributes':{'underline':true}},{'insert':'s','attributes':{'strike':true}},"
                 "{'insert':'c','attributes':{'code':true}},{'insert':'\\n'}]")
            << QStringLiteral("<p><strong>b</strong><em>i</em><u>u</u><s>s</s><code>c</code></p>");
        // The colour comes out in lower case and the size as pixels with its fraction. The quotes
        // around the font name are escaped because the style sits inside an attribute.
        QTest::newRow("colours, font and size")
            << J("[{'insert':'x','attributes':{'color':'#FF0000','background':'#00ff00','font':'Open "
                 "Sans','size':17.5}},{'insert':'\\n'}]")
            << QStringLiteral("<p><span style=\"color:#ff0000;background-color:#00ff00;font-family:&#39;Open "
                              "Sans&#39;;font-size:17.5px\">x</span></p>");
        QTest::newRow("link")
            << J("[{'insert':'site','attributes':{'link':'https://example.com/?a=1&b=2'}},{'insert':'\\n'}]")
            << QStringLiteral("<p><a href=\"https://example.com/?a=1&amp;b=2\" rel=\"noopener "
                              "noreferrer\">site</a></p>");
        // The address stays as typed: the space is not percent-encoded, and the double quotes are
        // escaped because they would end the href attribute.
        QTest::newRow("link as typed, with a space and quotes")
            << J("[{'insert':'x','attributes':{'link':'https://example.com/a "
                 "b?q=\\u0022y\\u0022'}},{'insert':'\\n'}]")
            << QStringLiteral("<p><a href=\"https://example.com/a b?q=&quot;y&quot;\" rel=\"noopener "
                              "noreferrer\">x</a></p>");
        // Quote lines in a row share one blockquote and are parted by breaks, while headings and
        // paragraphs get an element per line.
        QTest::newRow("headings, quote, alignment, direction")
            << J("[{'insert':'T'},{'insert':'\\n','attributes':{'header':1}},{'insert':'S'},{'insert':'\\n','"
                 "attributes':{'header':3,'align':'center'}},"
                 "{'insert':'q1'},{'insert':'\\n','attributes':{'blockquote':true}},{'insert':'q2'},{'insert'"
                 ":'\\n','attributes':{'blockquote':true}},"
                 "{'insert':'مرحبا'},{'insert':'\\n','attributes':{'direction':'rtl','align':'right'}},{'"
                 "insert':'j'},{'insert':'\\n','attributes':{'align':'justify'}}]")
            << QStringLiteral(
                   "<h1>T</h1><h3 style=\"text-align: center\">S</h3><blockquote style=\"border-left: 4px "
                   "solid #ccc; padding-left: 16px\">q1<br/>q2</blockquote>"
                   "<p style=\"text-align: right; direction: rtl\">مرحبا</p><p "
                   "style=\"text-align: justify\">j</p>");
        // Alignment follows the quote's own style in the same attribute. For a list it goes on the
        // item, as the lines of one list may be aligned differently.
        QTest::newRow("picture, centred quote, aligned list item")
            << J("[{'insert':'see '},{'insert':{'image':'https://example.com/a.png'}},{'insert':'\\n'},"
                 "{'insert':'said'},{'insert':'\\n','attributes':{'blockquote':true,'align':'center'}},"
                 "{'insert':'item'},{'insert':'\\n','attributes':{'list':'bullet','align':'right',"
                 "'direction':'rtl'}}]")
            << QStringLiteral("<p>see <img src=\"https://example.com/a.png\" style=\"max-width: 100%; "
                              "object-fit: contain\"/></p><blockquote style=\"border-left: 4px solid #ccc; "
                              "padding-left: 16px; text-align: center\">said</blockquote><ul><li "
                              "style=\"text-align: right; direction: rtl\">item</li></ul>");
        // Neighbouring code lines share one pre, joined by a newline with none after the last.
        // Spaces need no special form there, but "<" is still escaped.
        QTest::newRow("code block keeps spaces and lines")
            << J("[{'insert':'if a < b'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'  x = "
                 "1;'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'after\\n'}]")
            << QStringLiteral("<pre>if a &lt; b\n  x = 1;</pre><p>after</p>");
        // The ordered list for "a1" opens inside the item of "a", which has to stay open until "b"
        // returns to indent 0. "n" has the same indent but another kind, so the bullet list closes
        // and a new one starts.
        QTest::newRow("lists nested by indent")
            << J("[{'insert':'a'},{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'a1'},{'insert':'"
                 "\\n','attributes':{'list':'ordered','indent':1}},"
                 "{'insert':'a2'},{'insert':'\\n','attributes':{'list':'ordered','indent':1}},{'insert':'b'},"
                 "{'insert':'\\n','attributes':{'list':'bullet'}},"
                 "{'insert':'n'},{'insert':'\\n','attributes':{'list':'ordered'}}]")
            << QStringLiteral(
                   "<ul><li>a<ol><li>a1</li><li>a2</li></ol></li><li>b</li></ul><ol><li>n</li></ol>");
        // Checked and unchecked are two list values in the Delta but belong to one list here, with
        // the state kept on each item.
        QTest::newRow("checklist")
            << J("[{'insert':'todo'},{'insert':'\\n','attributes':{'list':'unchecked'}},{'insert':'done'},{'"
                 "insert':'\\n','attributes':{'list':'checked'}}]")
            << QStringLiteral(
                   "<ul><li data-checked=\"false\">todo</li><li data-checked=\"true\">done</li></ul>");
        // HTML folds runs of spaces and drops them at the edges of a line. The first and last
        // space become non-breaking, and of the two in the middle the second does, which leaves a
        // place to wrap.
        QTest::newRow("spaces a browser would fold")
            << J("[{'insert':' a  b \\n'}]") << QStringLiteral("<p>&nbsp;a &nbsp;b&nbsp;</p>");
        QTest::newRow("text is escaped")
            << J("[{'insert':'<script>alert(\\u0027x\\u0027)</script> & \\u0022q\\u0022\\n'}]")
            << QStringLiteral("<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</p>");
        // Colour and font values with a semicolon would add declarations of their own to the
        // style. The eight backslashes shrink to four in the C++ string and to two in the parsed
        // value, giving the network path \\host\share\x.png. The text of refused links stays,
        // while refused images leave nothing.
        QTest::newRow("unsafe values are dropped")
            << J("[{'insert':'l','attributes':{'link':'javascript:alert(1);','color':'red;background:url(x);'"
                 ",'font':'x;background:url(http://e/);'}},"
                 "{'insert':'f','attributes':{'link':'file:///etc/passwd'}},{'insert':{'image':'file:///C:/"
                 "x.png'}},{'insert':{'image':'\\\\\\\\host\\\\share\\\\x.png'}},{'insert':'\\n'}]")
            << QStringLiteral("<p>lf</p>");
        // An embed of a kind the writer does not know disappears without a placeholder.
        QTest::newRow("images and unknown embeds")
            << J("[{'insert':{'image':'data:image/png;base64,AAAA'}},{'insert':{'video':'https://"
                 "v'}},{'insert':'\\n'}]")
            << QStringLiteral("<p><img src=\"data:image/png;base64,AAAA\" style=\"max-width: 100%; "
                              "object-fit: contain\"/></p>");
        QTest::newRow("unknown attributes leave no trace")
            << J("[{'insert':'x','attributes':{'mention':{'id':1}}},{'insert':'\\n','attributes':{'custom':"
                 "true}}]")
            << QStringLiteral("<p>x</p>");
    }
    // The body kept on the server, which other clients show without a style sheet of ours.
    void writesTheExpectedHtml() {
        QFETCH(QString, json);
        QFETCH(QString, html);
        const std::optional<Delta> delta = Delta::fromJson(json);
        // Stops here when a row's JSON is broken, before the value is dereferenced.
        QVERIFY(delta);
        QCOMPARE(deltaToHtml(*delta, ChecklistBoxes::None, HtmlLook::InlineStyles), html);
        // The JSON entry point takes no options, so this also fixes its output as the inline look
        // without checklist boxes.
        QCOMPARE(deltaJsonToHtml(json), std::optional<QString>(html));
    }

    // Exported pages carry a style sheet that draws the classes (and a quote bar of their own).
    void exportedPagesKeepTheirClasses() {
        // The image and "q" share a line because an embed is inline content: the line ends, and
        // takes its quote and alignment, at the newline that follows.
        const Delta delta = *Delta::fromJson(J(
            "[{'insert':{'image':'https://example.com/a.png'}},{'insert':'q'},{'insert':'\\n','attributes':{"
            "'blockquote':true,'align':'center'}},{'insert':'r'},{'insert':'\\n','attributes':{'direction':"
            "'rtl'}}]"));
        QCOMPARE(
            deltaToHtml(delta),
            QStringLiteral("<blockquote class=\"ql-align-center\"><img src=\"https://example.com/a.png\"/>q"
                           "</blockquote><p class=\"ql-direction-rtl\">r</p>"));
    }

    void storedTextThatIsNoDocumentGivesNothing() {
        // Null tells the caller that the text was no Delta, which an empty string would not, since
        // an empty Delta gives that.
        QCOMPARE(deltaJsonToHtml(QStringLiteral("<p>x</p>")), std::nullopt);
        QCOMPARE(deltaJsonToHtml(QString()), std::nullopt);
    }
};

TOLVANE_TEST_MAIN(DeltaHtmlWriterTest)
#include "tst_delta_html_writer.moc"
