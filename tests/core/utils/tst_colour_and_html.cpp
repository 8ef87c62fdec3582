#include "core/utils/color_utils.h"
#include "core/utils/html_text.h"
#include "core/utils/material_scheme.h"
#include "support/test_main.h"

class ColourAndHtmlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever paper a note comes with, its text reads on it (4.5:1), in the soft pair where that
    // is enough.
    void textReadsOnEveryPaper_data() {
        QTest::addColumn<QColor>("paper");
        QTest::addColumn<QColor>("under");
        QTest::addColumn<QColor>("expected");
        const QColor soft(0x21, 0x21, 0x21), light(0xEE, 0xEE, 0xEE), white(Qt::white),
            dark(0x0F, 0x11, 0x17);
        QTest::newRow("white") << white << white << soft;
        QTest::newRow("cream") << QColor(0xFF, 0xF9, 0xE6) << white << soft;
        QTest::newRow("black") << QColor(Qt::black) << white << light;
        QTest::newRow("navy") << QColor(0x1A, 0x23, 0x7E) << white << light;
        QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77) << white << QColor();
        QTest::newRow("see-through over dark") << QColor(0xFF, 0xFF, 0xFF, 0) << dark << light;
        QTest::newRow("see-through over white") << QColor(0, 0, 0, 0) << white << soft;
    }
    void textReadsOnEveryPaper() {
        QFETCH(QColor, paper);
        QFETCH(QColor, under);
        QFETCH(QColor, expected);
        const QColor ink = readableTextOn(paper, under);
        QVERIFY(contrastRatio(ink, composited(paper, under)) >= 4.5);
        if (expected.isValid())
            QCOMPARE(ink, expected);
    }

    void parseHexColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        QTest::newRow("hash six") << QStringLiteral("#5B4EE8") << 0xFF5B4EE8u;
        QTest::newRow("lower, spaced, no hash") << QStringLiteral("  5b4ee8 ") << 0xFF5B4EE8u;
        QTest::newRow("alpha first") << QStringLiteral("#805B4EE8") << 0x805B4EE8u;
        QTest::newRow("three digits") << QStringLiteral("#abc") << 0xFF2196F3u;
        QTest::newRow("empty") << QString() << 0xFF2196F3u;
        QTest::newRow("decimal") << QStringLiteral("12") << 0x0000000Cu;
        QTest::newRow("minus one") << QStringLiteral("-1") << 0xFFFFFFFFu;
        QTest::newRow("not hex") << QStringLiteral("#zzzzzz") << 0xFF2196F3u;
        QTest::newRow("two hashes") << QStringLiteral("##5B4EE8") << 0xFF2196F3u;
    }

    void parseHexColor() {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        QCOMPARE(::parseHexColor(text).rgba(), argb);
    }

    void hexTextDropsAlpha() {
        const QColor c = QColor::fromRgba(0x805B4EE8);
        QCOMPARE(colorToHex(c), QStringLiteral("5B4EE8"));
        QCOMPARE(ColorToHex::toHex(c), QStringLiteral("#5b4ee8"));
        QCOMPARE(ColorToHex::toHex(QColor::fromRgbF(0.0f, 0.5f, 1.0f)), QStringLiteral("#0080ff"));
    }

    void stripHtml_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraph") << QStringLiteral("<p>Tom &amp; Jerry</p> ")
                                   << QStringLiteral("Tom & Jerry");
        // Decoded once: an escaped entity stays an entity and never turns into a tag.
        QTest::newRow("escaped entity") << QStringLiteral("&amp;lt;b&amp;gt;") << QStringLiteral("&lt;b&gt;");
        QTest::newRow("lone less-than") << QStringLiteral("a < b") << QStringLiteral("a < b");
        QTest::newRow("unknown entity") << QStringLiteral("&copy;") << QStringLiteral("&copy;");
        QTest::newRow("all entities")
            << QStringLiteral("x&nbsp;&lt;&gt;&quot;&#39;") << QStringLiteral("x <>\"'");
        QTest::newRow("tags with attributes")
            << QStringLiteral("<a href=\"x\">link</a><br/>end") << QStringLiteral("linkend");
        QTest::newRow("nbsp trimmed") << QStringLiteral("&nbsp;hi&nbsp;") << QStringLiteral("hi");
    }

    void stripHtml() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(::stripHtml(html), text);
    }
};

TOLVANE_TEST_MAIN(ColourAndHtmlTest)
#include "tst_colour_and_html.moc"
