/*
 * Checks that HTML is rebuilt from what is allowed and that its size, depth and pictures stay
 * within limits. The sanitizer returns the new HTML together with two maps: decoded pictures and,
 * when asked for, web addresses, both keyed by the internal names that the HTML uses in place of
 * the sources. Helpers at the top make real image bytes, data: addresses and deeply repeated
 * markup to feed it. Limits are passed per call, so the tests lower one to reach it with short
 * input.
 */
#include "core/utils/html_sanitizer.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {
// Makes a plain blue picture in memory and returns it in the given file format. The default of 4
// by 4 pixels is also the size the picture test expects back.
QByteArray encoded(const char* format, QSize size = QSize(4, 4)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The type is only a claim put in front of the bytes; the tests pair it with bytes of another kind
// on purpose.
QString dataUrl(const QString& type, const QByteArray& bytes) {
    return QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(bytes.toBase64()));
}

QString repeat(const QString& text, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}
} // namespace

class HtmlSanitizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rebuildsFromTheAllowList_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain markup kept")
            << QStringLiteral("<h2>New</h2><p>A <b>bold</b> <i>move</i></p><ul><li>one</li></ul>")
            << QStringLiteral("<h2>New</h2><p>A <b>bold</b> <i>move</i></p><ul><li>one</li></ul>");
        // The entities must come back as entities: text that was decoded and written out bare
        // could turn into markup.
        QTest::newRow("text escaped") << QStringLiteral("<p>1 &lt; 2 &amp; &quot;x&quot;</p>")
                                      << QStringLiteral("<p>1 &lt; 2 &amp; &quot;x&quot;</p>");
        // Here the content goes with the element, unlike the unknown elements of the next row,
        // which lose their tags and keep their text.
        QTest::newRow("scripts and styles dropped with content")
            << QStringLiteral("<p>a<script>alert(1)</script><style>p{}</style>b</p>")
            << QStringLiteral("<p>ab</p>");
        QTest::newRow("unknown elements keep their text")
            << QStringLiteral("<article><p>x</p><marquee>y</marquee></article>")
            << QStringLiteral("<p>x</p>y");
        QTest::newRow("event handlers dropped")
            << QStringLiteral("<p onclick=\"x()\" onmouseover=\"y()\">t</p>") << QStringLiteral("<p>t</p>");
        QTest::newRow("web link kept") << QStringLiteral("<a href=\"https://example.org/a?b=1\">l</a>")
                                       << QStringLiteral("<a href=\"https://example.org/a?b=1\">l</a>");
        QTest::newRow("anchor link kept")
            << QStringLiteral("<a href=\"#notes\">l</a>") << QStringLiteral("<a href=\"#notes\">l</a>");
        // Only the address goes: the element and its text stay, so the reader still sees the
        // words.
        QTest::newRow("script link loses its address")
            << QStringLiteral("<a href=\"javascript:alert(1)\">l</a>") << QStringLiteral("<a>l</a>");
        QTest::newRow("file link loses its address")
            << QStringLiteral("<a href=\"file:///etc/passwd\">l</a>") << QStringLiteral("<a>l</a>");
        // Declarations are judged one by one: the colour and the weight survive and are joined
        // again with "; ", while the picture, the position and the huge font size go.
        QTest::newRow("style keeps only looks")
            << QStringLiteral(
                   "<span style=\"color: #ff0000; background-image: url(x.png); font-weight: bold; "
                   "position: fixed; font-size: 9000px\">t</span>")
            << QStringLiteral("<span style=\"color: #ff0000; font-weight: bold\">t</span>");
        // Numbers out of range are moved to the nearest limit, not dropped: 99 becomes 8, 99999
        // becomes 2048, 100000 becomes 64 and -4 becomes 1.
        QTest::newRow("spans and widths capped")
            << QStringLiteral("<table border=\"99\" width=\"99999\"><tr><td colspan=\"100000\" "
                              "rowspan=\"-4\">x</td></tr></table>")
            << QStringLiteral("<table border=\"8\" width=\"2048\"><tr><td colspan=\"64\" "
                              "rowspan=\"1\">x</td></tr></table>");
        QTest::newRow("remote image becomes its alt text")
            << QStringLiteral("<p><img src=\"https://example.org/a.png\" alt=\"logo\"></p>")
            << QStringLiteral("<p>logo</p>");
        // Neither picture has an alt text, so nothing takes its place and the paragraph is left
        // empty.
        QTest::newRow("local image dropped")
            << QStringLiteral("<p><img src=\"/etc/x.png\"><img src=\"\\\\\\\\host\\\\s\\\\x.png\"></p>")
            << QStringLiteral("<p></p>");
        QTest::newRow("own asset keeps an internal name")
            << QStringLiteral("<img src=\"asset:icons/ui/icon-zap.svg\">")
            << QStringLiteral("<img src=\"qrc:/tolvane-html-asset/icons/ui/icon-zap.svg\">");
    }

    void rebuildsFromTheAllowList() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(HtmlSanitizer::sanitize(input).html, expected);
    }

    void rasterDataImagesGetInternalNames_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("kept");
        QTest::newRow("png") << dataUrl(QStringLiteral("image/png"), encoded("PNG")) << true;
        QTest::newRow("jpeg") << dataUrl(QStringLiteral("image/jpeg"), encoded("JPEG")) << true;
        // Qt can read GIF but has no writer for it, so the bytes are given ready made, and the
        // expected verdict follows whether the running Qt has a reader.
        QTest::newRow("gif") << dataUrl(QStringLiteral("image/gif"),
                                        QByteArray::fromBase64(
                                            "R0lGODlhBAAEAIAAAAAA/////ywAAAAABAAEAAACBISPCQUAOw=="))
                             << QImageReader::supportedImageFormats().contains("gif");
        const QByteArray svg = QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
                                                 "height=\"4\"><rect width=\"4\" height=\"4\"/></svg>");
        QTest::newRow("svg refused") << dataUrl(QStringLiteral("image/svg+xml"), svg) << false;
        // Together with the next row this shows that the claimed type and the bytes themselves
        // must both be acceptable; one of them alone is not enough.
        QTest::newRow("svg claiming to be png") << dataUrl(QStringLiteral("image/png"), svg) << false;
        QTest::newRow("png claiming to be svg")
            << dataUrl(QStringLiteral("image/svg+xml"), encoded("PNG")) << false;
        QTest::newRow("not an image") << dataUrl(QStringLiteral("image/png"), QByteArray("hello")) << false;
        // One flat colour packs into few bytes, yet 5000 by 5000 is 25 million pixels, about 100
        // MB at four bytes each, so the limit has to look at the dimensions and not at the length.
        QTest::newRow("too many pixels")
            << dataUrl(QStringLiteral("image/png"), encoded("PNG", QSize(5000, 5000))) << false;
    }

    void rasterDataImagesGetInternalNames() {
        QFETCH(QString, src);
        QFETCH(bool, kept);
        const SafeHtml safe =
            HtmlSanitizer::sanitize(QStringLiteral("<p><img src=\"%1\" width=\"90000\"></p>").arg(src));
        // Holds for kept and refused pictures alike: the source never reaches the output.
        QVERIFY(!safe.html.contains(QLatin1String("data:")));
        QCOMPARE(safe.images.size(), kept ? 1 : 0);
        if (kept) {
            // Reached only when the map holds exactly one entry, as the size check above leaves
            // the slot otherwise.
            const QUrl name = safe.images.constBegin().key();
            QCOMPARE(name.scheme(), QStringLiteral("qrc"));
            // The HTML and the map must agree on the name, since it is the only link from the
            // element to its picture. The width of 90000 is cut to 2048 on the way.
            QCOMPARE(safe.html,
                     QStringLiteral("<p><img src=\"%1\" width=\"2048\"></p>").arg(name.toString()));
            QCOMPARE(safe.images.constBegin().value().size(), QSize(4, 4));
        }
    }

    // Asked for, pictures at web addresses stay as empty places with their address beside the
    // HTML, never in it; every other address is left out as before.
    void webPicturesAreKeptOnlyWhenAskedFor_data() {
        // An empty address means that the source must be refused even when web pictures are asked
        // for.
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << "https://cdn.example.org/a.png?x=1"
                               << "https://cdn.example.org/a.png?x=1";
        // Kept just like https: at this stage the address is only listed, not fetched.
        QTest::newRow("http, for the loader to refuse") << "http://cdn.example.org/a.png"
                                                        << "http://cdn.example.org/a.png";
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("UNC") << "\\\\host\\share\\a.png" << QString();
        QTest::newRow("no scheme") << "//host/a.png" << QString();
        QTest::newRow("relative") << "a.png" << QString();
        QTest::newRow("ftp") << "ftp://host/a.png" << QString();
        // The scheme alone would pass; the login part is what rules this address out.
        QTest::newRow("credentials") << "https://user:pw@host/a.png" << QString();
        QTest::newRow("svg data") << "data:image/svg+xml;base64,PHN2Zy8+" << QString();
    }

    void webPicturesAreKeptOnlyWhenAskedFor() {
        QFETCH(QString, src);
        QFETCH(QString, address);
        const QString html = QStringLiteral("<p><img src=\"%1\" alt=\"pic\" width=\"40\"></p>").arg(src);
        // With the default limits every row ends the same way, web addresses included: nothing is
        // listed and the alt text stands in for the picture.
        const SafeHtml plain = HtmlSanitizer::sanitize(html);
        QVERIFY(plain.remoteImages.isEmpty());
        QCOMPARE(plain.html, QStringLiteral("<p>pic</p>"));
        HtmlSanitizer::Limits limits;
        limits.keepRemoteImages = true;
        const SafeHtml safe = HtmlSanitizer::sanitize(html, limits);
        QVERIFY(safe.images.isEmpty());
        if (address.isEmpty()) {
            QVERIFY(safe.remoteImages.isEmpty());
            QCOMPARE(safe.html, QStringLiteral("<p>pic</p>"));
            return;
        }
        QCOMPARE(safe.remoteImages.size(), 1);
        const QUrl name = safe.remoteImages.constBegin().key();
        // The name is made from a number, 1 for the only picture here, so nothing of the web
        // address shows in it.
        QCOMPARE(name.toString(), QStringLiteral("qrc:/tolvane-html-remote/1"));
        QCOMPARE(safe.remoteImages.constBegin().value(), QUrl(address));
        QCOMPARE(safe.html,
                 QStringLiteral("<p><img src=\"qrc:/tolvane-html-remote/1\" alt=\"pic\" width=\"40\"></p>"));
    }

    // Depth is what makes Qt's layout explode (and its parser recurse): deep structures keep
    // their text but not their nesting.
    void nestingIsCapped() {
        const SafeHtml tables =
            HtmlSanitizer::sanitize(repeat(QStringLiteral("<table><tr><td>c"), 3000) + QStringLiteral("end") +
                                    repeat(QStringLiteral("</td></tr></table>"), 3000));
        QCOMPARE(tables.html.count(QLatin1String("<table")), 3);
        // The parser itself stops descending at its own limit; what lies above it is all kept.
        QVERIFY(tables.html.count(QLatin1Char('c')) >= 50);
        // The input is about 102000 characters, 34 for each of the 3000 levels, so staying under
        // 60000 shows that dropped levels do not leave their tags behind.
        QVERIFY(tables.html.size() < 3000 * 20);

        // Below the parser's limit, the text keeps its place and only the nesting goes.
        const SafeHtml divs =
            HtmlSanitizer::sanitize(repeat(QStringLiteral("<div>"), 200) + QStringLiteral("deep") +
                                    repeat(QStringLiteral("</div>"), 200));
        QCOMPARE(divs.html.count(QLatin1String("<div>")), 24);
        QVERIFY2(divs.html.contains(QLatin1String("deep")), qPrintable(divs.html.right(300)));

        // The lists are never closed, so the cap has to work on open elements without waiting for
        // end tags.
        const SafeHtml lists = HtmlSanitizer::sanitize(repeat(QStringLiteral("<ul><li>i"), 20000));
        QVERIFY(lists.html.count(QLatin1String("<ul>")) <= 12);
    }

    void longTextIsCappedAndBreakable() {
        HtmlSanitizer::Limits limits;
        limits.maxTextChars = 1000;
        const SafeHtml safe = HtmlSanitizer::sanitize(
            QStringLiteral("<p>") + QString(5000, QLatin1Char('w')) + QStringLiteral("</p><p>after</p>"),
            limits);
        // The limit counts the text of the whole document: the first paragraph uses up all 1000
        // characters, which is why nothing of the second one may appear.
        QCOMPARE(safe.html.count(QLatin1Char('w')), 1000);
        QVERIFY(!safe.html.contains(QLatin1String("after")));
        // A place to break at least every 64 letters.
        QVERIFY(safe.html.count(QChar(0x200B)) >= 1000 / 64);
    }

    void inputSizeIsCapped() {
        HtmlSanitizer::Limits limits;
        limits.maxInputBytes = 1000;
        const SafeHtml safe =
            HtmlSanitizer::sanitize(QStringLiteral("<p>") + QString(5000, QChar(0x00E9)), limits);
        // The limit is in bytes, and this letter takes two in UTF-8, so fewer than 500 of them
        // fit. Counting characters instead would let nearly 1000 through and break the bound of
        // 600.
        QVERIFY2(safe.html.size() < 600, qPrintable(safe.html));
        QVERIFY2(safe.html.startsWith(QStringLiteral("<p>") + QChar(0x00E9)), qPrintable(safe.html.left(20)));
    }
};

TOLVANE_TEST_MAIN(HtmlSanitizerTest)
#include "tst_html_sanitizer.moc"
