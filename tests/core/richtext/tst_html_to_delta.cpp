/*
 * Converts HTML and Markdown to a Delta and checks both what is kept and what is thrown away.
 * Ordinary markup is compared as JSON, and documents written by the HTML writer must return
 * unchanged from its inline and its class-based output. Hostile input is either refused as a whole
 * or reduced to its harmless text, within a limit on the thread's CPU time. In the hostile tables
 * an empty expected text stands for refusal, and the test functions branch on it.
 */
#include "core/richtext/delta_html_writer.h"
#include "core/richtext/html_to_delta.h"
#include "core/richtext/markdown.h"
#include "support/sanitizers.h"
#include "support/test_main.h"
#include "support/thread_cpu_clock.h"

namespace {
// Each hostile case takes a few ms of the converting thread's own work (its CPU time, which a busy
// machine does not stretch); only a runaway (a parse whose work explodes with nesting or size,
// or a document over the bound read before it is refused) reaches this.
constexpr qint64 kConversionRunawayMs = TestSupport::timeBound(5000);
// JSON written with single quotes, which keeps the tables readable.
QString J(const char* json) {
    return QString::fromUtf8(json).replace(QLatin1Char('\''), QLatin1Char('"'));
}

QString converted(const QString& html) {
    QString error;
    const std::optional<Delta> delta = htmlToDelta(html, &error);
    // A refusal becomes text as well, so a failing comparison shows the reason instead of
    // dereferencing an empty result.
    return delta ? delta->toJson() : QStringLiteral("refused: ") + error;
}

// Words that must never survive a hostile input, in the document or its HTML.
const QStringList kUnsafe{QStringLiteral("javascript"), QStringLiteral("alert"),
                          QStringLiteral("file:"),      QStringLiteral("onerror"),
                          QStringLiteral("onclick"),    QStringLiteral("evil"),
                          QStringLiteral("secret"),     QStringLiteral("\\\\\\\\server")};
// The two texts from the first place they differ, which QCOMPARE's shortened output hides.
QByteArray firstDifference(const QString& actual, const QString& expected) {
    // Ends at the first differing character, or at the end of the shorter text when one is the
    // beginning of the other.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // Shows up to 40 characters before the difference: one at 100 is shown from 60, one at 10 from
    // the start.
    const qsizetype from = std::max<qsizetype>(0, i - 40);
    return ("\n   actual:   " + actual.mid(from, 200) + "\n   expected: " + expected.mid(from, 200)).toUtf8();
}
} // namespace

// Both arguments are evaluated once, into locals, because they are used twice and may be whole
// conversions. The loop makes the macro a single statement. QVERIFY2 returns from the enclosing
// function on failure, so the macro belongs directly in a test function.
#define COMPARE_TEXT(actual, expected)                                                                       \
    do {                                                                                                     \
        const QString a_ = (actual), e_ = (expected);                                                        \
        QVERIFY2(a_ == e_, firstDifference(a_, e_).constData());                                             \
    } while (false)

class HtmlToDeltaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsCommonMarkup_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("json");
        // Empty input gives no operations at all, while the empty paragraph in the next row gives
        // a line.
        QTest::newRow("nothing") << QString() << QStringLiteral("[]");
        QTest::newRow("legacy empty body") << QStringLiteral("<p><br/></p>") << J("[{'insert':'\\n'}]");
        QTest::newRow("bare text") << QStringLiteral("hello") << J("[{'insert':'hello\\n'}]");
        // Spaces, tabs and newlines fold to one space and vanish at the edges of a paragraph. The
        // white space between the two paragraphs must not become a line of its own.
        QTest::newRow("white space folds")
            << QStringLiteral("<p>  a \n\t b  </p>\n  <p>c</p>") << J("[{'insert':'a b\\nc\\n'}]");
        // A break between texts splits the line, but one at the end of a paragraph adds nothing,
        // so "c" is followed by a single newline. The empty paragraph still counts as a line.
        QTest::newRow("line breaks and empty paragraphs")
            << QStringLiteral("<p>a<br>b</p><p></p><p>c<br/></p>") << J("[{'insert':'a\\nb\\n\\nc\\n'}]");
        // Two different tags for struck text give the same attribute, so "s" and "d" join into one
        // run. Inline content without a paragraph around it still ends with a newline.
        QTest::newRow("style tags of other editors")
            << QStringLiteral("<b>b</b><i>i</i><u>u</u><strike>s</strike><del>d</del><tt>c</tt><sup>2</sup>")
            << J("[{'insert':'b','attributes':{'bold':true}},{'insert':'i','attributes':{'italic':true}},"
                 "{'insert':'u','attributes':{'underline':true}},{'insert':'sd','attributes':{'strike':true}}"
                 ","
                 "{'insert':'c','attributes':{'code':true}},{'insert':'2','attributes':{'script':'super'}},{'"
                 "insert':'\\n'}]");
        // Values are brought to one form: colours become six lower-case hex digits, the first
        // family of the font list is taken, and 12pt becomes 12 * 96 / 72 = 16 pixels. One
        // text-decoration may carry two attributes.
        QTest::newRow("inline styles")
            << QStringLiteral(
                   "<span style=\"color: rgb(255, 0, 0); background-color: #0F0; font-family: 'Fira Code', "
                   "monospace; "
                   "font-size: 12pt; text-decoration: underline line-through; font-style: italic\">x</span>"
                   "<font color=\"navy\" face=\"Lato\">y</font>")
            << J("[{'insert':'x','attributes':{'background':'#00ff00','color':'#ff0000','font':'Fira "
                 "Code','italic':true,"
                 "'size':16.0,'strike':true,'underline':true}},{'insert':'y','attributes':{'color':'#000080',"
                 "'font':'Lato'}},{'insert':'\\n'}]");
        // The style on an element outweighs the meaning of its tag, so the outer b adds no bold. A
        // numeric weight of 700 turns it on for the inner span.
        QTest::newRow("a bold wrapper that is not bold")
            << QStringLiteral(
                   "<b style=\"font-weight:normal\"><span style=\"font-weight:700\">B</span> n</b>")
            << J("[{'insert':'B','attributes':{'bold':true}},{'insert':' n\\n'}]");
        QTest::newRow("headings and quotes")
            << QStringLiteral("<h2>T</h2><h5>small</h5><blockquote><p>a</p><p>b</p></blockquote>")
            << J("[{'insert':'T'},{'insert':'\\n','attributes':{'header':2}},{'insert':'small'},{'insert':'"
                 "\\n','attributes':{'header':5}},"
                 "{'insert':'a'},{'insert':'\\n','attributes':{'blockquote':true}},{'insert':'b'},{'insert':'"
                 "\\n','attributes':{'blockquote':true}}]");
        // A nested list begins before its parent item has closed, so the line of "a" must end
        // there with its own indent. A paragraph inside an item must not add a second line.
        QTest::newRow("nested lists")
            << QStringLiteral("<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul><ol><li><p>n</p></li></ol>")
            << J("[{'insert':'a'},{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'b'},{'insert':'"
                 "\\n','attributes':{'indent':1,'list':'bullet'}},"
                 "{'insert':'c'},{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'n'},{'insert':'"
                 "\\n','attributes':{'list':'ordered'}}]");
        // The checkbox gives no content of its own. Its checked state decides the list value of
        // the item that holds it.
        QTest::newRow("task lists")
            << QStringLiteral(
                   "<ul><li class=\"task-list-item\"><input type=\"checkbox\" disabled checked>done</li>"
                   "<li class=\"task-list-item\"><input type=\"checkbox\" disabled>todo</li></ul>")
            << J("[{'insert':'done'},{'insert':'\\n','attributes':{'list':'checked'}},{'insert':'todo'},{'"
                 "insert':'\\n','attributes':{'list':'unchecked'}}]");
        // Code inside pre marks the lines as a block and does not add the inline attribute, which
        // the code element after it does get. The newline before the closing tag ends the last
        // line and makes no empty third one.
        QTest::newRow("code block")
            << QStringLiteral("<pre><code>x &lt; 1\n  y\n</code></pre><p>after <code>z</code></p>")
            << J("[{'insert':'x < 1'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'  "
                 "y'},{'insert':'\\n','attributes':{'code-block':true}},"
                 "{'insert':'after '},{'insert':'z','attributes':{'code':true}},{'insert':'\\n'}]");
        QTest::newRow("links and images")
            << QStringLiteral("<p><a href=\"https://example.com/a?b=1\">site</a> <a "
                              "href=\"mailto:ann@example.com\">mail</a> "
                              "<img src=\"data:image/png;base64,AAAA\"></p>")
            << J("[{'insert':'site','attributes':{'link':'https://example.com/a?b=1'}},{'insert':' '},"
                 "{'insert':'mail','attributes':{'link':'mailto:ann@example.com'}},{'insert':' '},"
                 "{'insert':{'image':'data:image/png;base64,AAAA'}},{'insert':'\\n'}]");
        // The old align and dir attributes give the same block attributes as the CSS property
        // does.
        QTest::newRow("direction and alignment")
            << QStringLiteral(
                   "<div dir=\"rtl\" style=\"text-align:center\">مرحبا</div><p align=\"right\">r</p>")
            << J("[{'insert':'مرحبا'},{'insert':'\\n','attributes':{'align':'center','direction':'rtl'}},"
                 "{'insert':'r'},{'insert':'\\n','attributes':{'align':'right'}}]");
        QTest::newRow("alignment and direction as classes (bodies written by earlier versions)")
            << QStringLiteral("<h2 class=\"ql-align-center\">t</h2><p class=\"ql-align-right "
                              "ql-direction-rtl\">r</p><blockquote class=\"ql-align-justify\">q</blockquote>")
            << J("[{'insert':'t'},{'insert':'\\n','attributes':{'align':'center','header':2}},"
                 "{'insert':'r'},{'insert':'\\n','attributes':{'align':'right','direction':'rtl'}},"
                 "{'insert':'q'},{'insert':'\\n','attributes':{'align':'justify','blockquote':true}}]");
        // Keywords are read without regard to case. Left and ltr are kept when they are stated,
        // although a browser would use them by default.
        QTest::newRow("direction as a style")
            << QStringLiteral(
                   "<p style=\"direction: rtl\">r</p><p style=\"direction:LTR;text-align:left\">l</p>")
            << J("[{'insert':'r'},{'insert':'\\n','attributes':{'direction':'rtl'}},"
                 "{'insert':'l'},{'insert':'\\n','attributes':{'align':'left','direction':'ltr'}}]");
        // Cells become lines in reading order. Header cells turn bold, but the newline after
        // "Head" does not, which is why it joins the text that follows.
        QTest::newRow("tables become paragraphs")
            << QStringLiteral("<table><tr><th>Head</th><td>cell</td></tr><tr><td>two</td></tr></table>")
            << J("[{'insert':'Head','attributes':{'bold':true}},{'insert':'\\ncell\\ntwo\\n'}]");
    }
    void readsCommonMarkup() {
        QFETCH(QString, html);
        QFETCH(QString, json);
        COMPARE_TEXT(converted(html), json);
    }

    // Whatever the editor can write comes back unchanged through the HTML the server keeps, and
    // through an exported page.
    void htmlRoundTripKeepsTheEditorsDocument_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("empty line") << J("[{'insert':'\\n'}]");
        // Attribute names stand in alphabetical order because QJsonObject keeps its keys sorted
        // and the comparison is on text. The run " f " checks that spaces at the edges of a styled
        // run survive, and "all" checks that nested elements add up to one set of attributes.
        QTest::newRow("every inline attribute")
            << J("[{'insert':'b','attributes':{'bold':true}},{'insert':'i','attributes':{'italic':true}},{'"
                 "insert':'u','attributes':{'underline':true}},"
                 "{'insert':'s','attributes':{'strike':true}},{'insert':' f ','attributes':{'font':'Playfair "
                 "Display'}},"
                 "{'insert':'sz','attributes':{'size':16.0}},{'insert':'half','attributes':{'size':17.5}},"
                 "{'insert':'c','attributes':{'color':'#f44336'}},{'insert':'bg','attributes':{'background':'"
                 "#ffeb3b'}},"
                 "{'insert':'all','attributes':{'background':'#000000','bold':true,'color':'#ffffff','font':'"
                 "Inter','italic':true,"
                 "'link':'https://example.com/"
                 "x y?z=\\u0022q\\u0022&w=2','size':24.0,'strike':true,'underline':true}},{'insert':'\\n'}]");
        // The empty line between two quoted ones has to stay inside the quote, and the stated
        // defaults left and ltr must not get lost on the way.
        QTest::newRow("every block attribute")
            << J("[{'insert':'H1'},{'insert':'\\n','attributes':{'header':1}},{'insert':'H2'},{'insert':'\\n'"
                 ",'attributes':{'align':'center','header':2}},"
                 "{'insert':'H3'},{'insert':'\\n','attributes':{'header':3}},{'insert':'quote'},{'insert':'"
                 "\\n','attributes':{'blockquote':true}},"
                 "{'insert':'\\n','attributes':{'blockquote':true}},{'insert':'more'},{'insert':'\\n','"
                 "attributes':{'blockquote':true}},"
                 "{'insert':'int x = 0;'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'  "
                 "return;'},{'insert':'\\n','attributes':{'code-block':true}},"
                 "{'insert':'left'},{'insert':'\\n','attributes':{'align':'left'}},{'insert':'right'},{'"
                 "insert':'\\n','attributes':{'align':'right'}},"
                 "{'insert':'justified'},{'insert':'\\n','attributes':{'align':'justify'}},{'insert':'ltr'},{"
                 "'insert':'\\n','attributes':{'direction':'ltr'}},"
                 "{'insert':'سلام دنیا'},{'insert':'\\n','attributes':{'align':'right','direction':'rtl'}}]");
        // The indent jumps from 1 to 3, so the HTML needs a level without an item of its own, and
        // reading it back must still count that level.
        QTest::newRow("lists of every kind, nested")
            << J("[{'insert':'one'},{'insert':'\\n','attributes':{'list':'ordered'}},{'insert':'one.a'},{'"
                 "insert':'\\n','attributes':{'indent':1,'list':'bullet'}},"
                 "{'insert':'deep'},{'insert':'\\n','attributes':{'indent':3,'list':'ordered'}},{'insert':'"
                 "two'},{'insert':'\\n','attributes':{'list':'ordered'}},"
                 "{'insert':'todo'},{'insert':'\\n','attributes':{'list':'unchecked'}},{'insert':'done'},{'"
                 "insert':'\\n','attributes':{'list':'checked'}},"
                 "{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'centred','attributes':{'bold':"
                 "true}},{'insert':'\\n','attributes':{'align':'center','list':'bullet'}},"
                 "{'insert':'after\\n'}]");
        // Repeated and outer spaces travel as non-breaking ones and must come back as plain
        // spaces.
        QTest::newRow("spaces, escapes and empty lines")
            << J("[{'insert':'  two  spaces  \\n\\n<tag> & \\u0022quotes\\u0022 \\u0027\\n'},{'insert':' x "
                 "','attributes':{'bold':true}},{'insert':' y\\n'}]");
        QTest::newRow("images") << J(
            "[{'insert':'a'},{'insert':{'image':'data:image/png;base64,iVBORw0KGgo='}},{'insert':'b\\n'}]");
        QTest::newRow("a picture in an aligned quote") << J(
            "[{'insert':'q '},{'insert':{'image':'https://example.com/p.png'}},{'insert':'\\n','attributes':"
            "{'align':'center','blockquote':true,'direction':'rtl'}},{'insert':'after\\n'}]");
    }
    void htmlRoundTripKeepsTheEditorsDocument() {
        QFETCH(QString, json);
        const Delta delta = *Delta::fromJson(json);
        // The JSON entry point writes the inline look and the call below it the class-based one.
        // Reading has to understand both, as it may meet either.
        COMPARE_TEXT(converted(*deltaJsonToHtml(json)), delta.normalized().toJson());
        COMPARE_TEXT(converted(deltaToHtml(delta)), delta.normalized().toJson());
    }

    void hostileHtmlKeepsNothingUnsafe_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text"); // the plain text that stays, empty when refused
        QTest::newRow("script and style")
            << QStringLiteral("<script>alert(1)</script><style>p{background:url(evil)}</style><p>ok</p>")
            << QStringLiteral("ok\n");
        // Browsers skip leading spaces, ignore case and drop a line break inside a scheme, so all
        // three links would run. The link is lost and its text stays.
        QTest::newRow("javascript link")
            << QStringLiteral("<a href=\"javascript:alert(1)\">x</a><a href=\"  "
                              "JaVaScRiPt:alert(1)\">y</a><a href=\"java&#10;script:alert(1)\">z</a>")
            << QStringLiteral("xyz\n");
        // An address that starts with two slashes has no scheme of its own and would take that of
        // the page, so it is dropped like the others.
        QTest::newRow("file and data links")
            << QStringLiteral("<a href=\"file:///etc/passwd\">f</a><a href=\"data:text/html,evil\">d</a><a "
                              "href=\"//evil.example/\">r</a>")
            << QStringLiteral("fdr\n");
        // An image has no text to fall back on, so a refused source removes it completely.
        // Relative names go too, as a note has no base address to resolve them against.
        QTest::newRow("file, UNC and relative images")
            << QStringLiteral(
                   "<img src=\"file:///C:/evil.png\"><img src=\"\\\\server\\share\\evil.png\"><img "
                   "src=\"evil.png\"><img src=\"//evil/x.png\">t")
            << QStringLiteral("t\n");
        // The image here is refused for its relative source, so its handler has no element left to
        // sit on.
        QTest::newRow("event attributes")
            << QStringLiteral("<p onclick=\"evil()\" onmouseover=\"evil()\"><img src=\"x\" "
                              "onerror=\"alert(1)\"><b onload=\"evil()\">t</b></p>")
            << QStringLiteral("t\n");
        // The words between these tags are fallback or form content and must not turn up as text
        // of the note.
        QTest::newRow("frames, objects, embeds and forms")
            << QStringLiteral("<p>ok</p><iframe src=\"https://evil/\">evil</iframe><object "
                              "data=\"evil\">evil</object><embed src=\"evil\">"
                              "<form action=\"https://evil/\"><input name=\"secret\" "
                              "value=\"secret\"><textarea>secret</textarea></form>")
            << QStringLiteral("ok\n");
        // The semicolon ends the font-family value, so behavior is a declaration of its own. The
        // row does not say whether the font "x" is kept, just that no address or expression gets
        // through.
        QTest::newRow("style values that would load or break out")
            << QStringLiteral("<span style=\"background:url(http://evil/x.png); font-family: "
                              "x;behavior:url(evil); color: expression(evil)\">t</span>")
            << QStringLiteral("t\n");
        // The divs are never closed. Such depth must be refused with an error instead of being
        // followed down to the end or flattened to "x".
        QTest::newRow("10,000-deep nesting")
            << QStringLiteral("<div>").repeated(10000) + QStringLiteral("x") << QString();
        // The letters alone fill the bound and the two tags add 7 bytes, so the document is just
        // too large.
        QTest::newRow("a document over the bound")
            << QStringLiteral("<p>") + QString(HtmlToDelta::kMaxHtmlBytes, QLatin1Char('a')) +
                   QStringLiteral("</p>")
            << QString();
    }
    void hostileHtmlKeepsNothingUnsafe() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        // Thread CPU time is read right around the conversion, so the checks that follow do not
        // count towards it.
        const qint64 cpuStart = TestSupport::threadCpuMs();
        QString error;
        const std::optional<Delta> delta = htmlToDelta(html, &error);
        const qint64 work = TestSupport::threadCpuMs() - cpuStart;
        QVERIFY2(work < kConversionRunawayMs, qPrintable(QStringLiteral("%1 ms of work").arg(work)));
        // An empty expected text means refusal: there must be no Delta and there must be a reason.
        // Returning here also keeps the code below from dereferencing an empty result.
        if (text.isEmpty()) {
            QVERIFY(!delta);
            QVERIFY(!error.isEmpty());
            return;
        }
        QVERIFY(delta);
        QCOMPARE(delta->plainText(), text);
        // The JSON and the HTML written from it are searched together, so a word that only one of
        // them carries is still found.
        const QString stored = delta->toJson() + deltaToHtml(*delta);
        // The last word has four backslashes because JSON escapes the two of a network path.
        for (const QString& word : kUnsafe)
            QVERIFY2(!stored.contains(word, Qt::CaseInsensitive), qPrintable(stored));
    }

    void readsMarkdown_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("json");
        // The full stop after the link must start a run without the link attribute.
        QTest::newRow("heading, emphasis, code and link")
            << QStringLiteral("# Title\n\nSome **bold**, *it*, ~~gone~~ and `code` with [a "
                              "link](https://example.com).\n")
            << J("[{'insert':'Title'},{'insert':'\\n','attributes':{'header':1}},{'insert':'Some "
                 "'},{'insert':'bold','attributes':{'bold':true}},"
                 "{'insert':', '},{'insert':'it','attributes':{'italic':true}},{'insert':', "
                 "'},{'insert':'gone','attributes':{'strike':true}},"
                 "{'insert':' and '},{'insert':'code','attributes':{'code':true}},{'insert':' with '},"
                 "{'insert':'a link','attributes':{'link':'https://example.com'}},{'insert':'.\\n'}]");
        // Four spaces put the ordered item inside "a", which gives indent 1. Bullets and tasks may
        // share one Markdown list, so the list value is decided item by item.
        QTest::newRow("lists, tasks and quote")
            << QStringLiteral("- a\n    1. b\n- [x] done\n- [ ] todo\n\n> quoted\n")
            << J("[{'insert':'a'},{'insert':'\\n','attributes':{'list':'bullet'}},{'insert':'b'},{'insert':'"
                 "\\n','attributes':{'indent':1,'list':'ordered'}},"
                 "{'insert':'done'},{'insert':'\\n','attributes':{'list':'checked'}},{'insert':'todo'},{'"
                 "insert':'\\n','attributes':{'list':'unchecked'}},"
                 "{'insert':'quoted'},{'insert':'\\n','attributes':{'blockquote':true}}]");
        // Lines of the block keep their leading spaces, and the newline before the closing fence
        // makes no extra empty line.
        QTest::newRow("fenced code")
            << QStringLiteral("```\nlet x = 1;\n  y();\n```\n")
            << J("[{'insert':'let x = 1;'},{'insert':'\\n','attributes':{'code-block':true}},{'insert':'  "
                 "y();'},{'insert':'\\n','attributes':{'code-block':true}}]");
    }
    void readsMarkdown() {
        QFETCH(QString, markdown);
        QFETCH(QString, json);
        const std::optional<Delta> delta = markdownToDelta(markdown);
        QVERIFY(delta);
        COMPARE_TEXT(delta->toJson(), json);
    }

    void hostileMarkdownKeepsNothingUnsafe_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        // The address in angle brackets is its own visible text, so "javascript:alert(1)" rightly
        // stays as plain words. That is why the test looks for link attributes and not for
        // forbidden words.
        QTest::newRow("javascript and file links")
            << QStringLiteral("[x](javascript:alert(1)) [y](file:///etc/passwd) <javascript:alert(1)>\n")
            << QStringLiteral("x y javascript:alert(1)\n");
        // The descriptions "a" and "b" go with their images and do not take their place in the
        // text.
        QTest::newRow("file and UNC images")
            << QStringLiteral("![a](file:///C:/evil.png)![b](\\\\server\\share\\evil.png)t\n")
            << QStringLiteral("t\n");
        // The script goes with its content, while the b element loses its handler and keeps its
        // text.
        QTest::newRow("raw html") << QStringLiteral("<script>alert(1)</script>\n\n<img src=x "
                                                    "onerror=alert(1)>ok <b onclick=\"evil()\">b</b>\n")
                                  << QStringLiteral("ok b\n");
        // A quote marker per level makes this the Markdown counterpart of the nested divs, and it
        // must be refused as well.
        QTest::newRow("10,000-deep quotes")
            << QStringLiteral(">").repeated(10000) + QStringLiteral(" x\n") << QString();
        // One letter more than the bound is the smallest size that has to be refused.
        QTest::newRow("a document over the bound")
            << QString(Markdown::kMaxMarkdownBytes + 1, QLatin1Char('a')) << QString();
    }
    void hostileMarkdownKeepsNothingUnsafe() {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        const qint64 cpuStart = TestSupport::threadCpuMs();
        const std::optional<Delta> delta = markdownToDelta(markdown);
        const qint64 work = TestSupport::threadCpuMs() - cpuStart;
        QVERIFY2(work < kConversionRunawayMs, qPrintable(QStringLiteral("%1 ms of work").arg(work)));
        // An empty expected text again means refusal; markdownToDelta is called without an error
        // text here, so the missing Delta is all there is to check.
        if (text.isEmpty()) {
            QVERIFY(!delta);
            return;
        }
        QVERIFY(delta);
        QCOMPARE(delta->plainText(), text);
        // The quotes make this match the attribute name in the JSON and not the word in a text.
        QVERIFY(!delta->toJson().contains(QStringLiteral("\"link\"")));
        QVERIFY(!delta->toJson().contains(QStringLiteral("image")));
    }
};

TOLVANE_TEST_MAIN(HtmlToDeltaTest)
#include "tst_html_to_delta.moc"
