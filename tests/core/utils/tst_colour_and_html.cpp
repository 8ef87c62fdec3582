/*
 * Exercises the helpers that read, write and contrast colours, and the one that turns HTML into
 * plain text. QtTest calls the private slots: one ending in _data fills a table, then the slot of
 * the same name runs once per row and fetches the columns by name, so names and types must match
 * on both sides. Three slots share their name with the global function they test and call it with
 * a leading ::, because the plain name would find the slot itself.
 */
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
        // Neither soft ink is enough here: on #777777, #212121 reaches about 3.6:1 and #EEEEEE
        // about 3.9:1. The invalid QColor() names no expected ink, so this row checks the ratio
        // alone.
        QTest::newRow("mid grey") << QColor(0x77, 0x77, 0x77) << white << QColor();
        // With alpha 0 the paper's own white counts for nothing: the ink must suit the dark colour
        // under it. The next row is the mirror case, transparent black over white.
        QTest::newRow("see-through over dark") << QColor(0xFF, 0xFF, 0xFF, 0) << dark << light;
        QTest::newRow("see-through over white") << QColor(0, 0, 0, 0) << white << soft;
    }
    void textReadsOnEveryPaper() {
        QFETCH(QColor, paper);
        QFETCH(QColor, under);
        QFETCH(QColor, expected);
        const QColor ink = readableTextOn(paper, under);
        // Measured against the paper as laid over what is under it, since a translucent paper's
        // own RGB is not the ground the eye sees.
        QVERIFY(contrastRatio(ink, composited(paper, under)) >= 4.5);
        if (expected.isValid())
            QCOMPARE(ink, expected);
    }

    // The one reading of colour text that every view, the theme, pages and notes share.
    void readHexColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<uint>("argb");
        QTest::newRow("#RRGGBB") << QStringLiteral("#5B4EE8") << true << 0xFF5B4EE8u;
        QTest::newRow("lower, spaced, no hash") << QStringLiteral("  5b4ee8 ") << true << 0xFF5B4EE8u;
        QTest::newRow("#AARRGGBB: alpha first, as stored")
            << QStringLiteral("#805B4EE8") << true << 0x805B4EE8u;
        // Alpha 0 is a successful reading, so failure has to show as an empty optional and not as
        // a transparent colour.
        QTest::newRow("eight digits, no hash") << QStringLiteral("00FFFFFF") << true << 0x00FFFFFFu;
        // Each digit is doubled: a, b, c become AA, BB, CC, with full alpha added.
        QTest::newRow("#RGB short form, as CSS") << QStringLiteral("#abc") << true << 0xFFAABBCCu;
        QTest::newRow("short form needs its hash") << QStringLiteral("abc") << false << 0u;
        QTest::newRow("four digits") << QStringLiteral("#8abc") << false << 0u;
        QTest::newRow("seven digits") << QStringLiteral("#1234567") << false << 0u;
        QTest::newRow("empty") << QString() << false << 0u;
        QTest::newRow("hash alone") << QStringLiteral("#") << false << 0u;
        QTest::newRow("decimal number") << QStringLiteral("12") << false << 0u;
        // Six characters follow the hash, so counting them is not enough: each must be a hex
        // digit. The 0x row is the same trap at eight characters.
        QTest::newRow("sign") << QStringLiteral("#+12345") << false << 0u;
        QTest::newRow("0x prefix") << QStringLiteral("0x5B4EE8") << false << 0u;
        QTest::newRow("not hex") << QStringLiteral("#zzzzzz") << false << 0u;
        QTest::newRow("two hashes") << QStringLiteral("##5B4EE8") << false << 0u;
        QTest::newRow("space inside") << QStringLiteral("#5B4 EE8") << false << 0u;
        // Unicode counts these as digits too, so a general digit test would let them in; only the
        // ASCII ones are colour text.
        QTest::newRow("full-width digits") << QStringLiteral("＃１２３４５６") << false << 0u;
        QTest::newRow("name") << QStringLiteral("white") << false << 0u;
    }

    void readHexColor() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(uint, argb);
        const std::optional<QColor> color = ::readHexColor(text);
        QCOMPARE(color.has_value(), read);
        // Refused rows carry 0u merely to fill the column; there is no colour to compare.
        if (read)
            QCOMPARE(color->rgba(), argb);
    }

    // Stored colour fields: the theme's swatches and the timings' colours.
    void parseHexColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        // What parseHexColor answers when the text holds no usable colour; it returns a plain
        // QColor, so callers get no sign of failure.
        const uint blue = 0xFF2196F3u;
        QTest::newRow("#RRGGBB") << QStringLiteral("#5B4EE8") << 0xFF5B4EE8u;
        QTest::newRow("lower, spaced, no hash") << QStringLiteral("  5b4ee8 ") << 0xFF5B4EE8u;
        QTest::newRow("#AARRGGBB") << QStringLiteral("#805B4EE8") << 0x805B4EE8u;
        // Differs from readHexColor, which takes #abc as a colour.
        QTest::newRow("short form is no stored colour") << QStringLiteral("#abc") << blue;
        QTest::newRow("short form, no hash") << QStringLiteral("abc") << blue;
        QTest::newRow("empty") << QString() << blue;
        // Signed decimals are read as the same 32 bits unsigned: -1 is 0xFFFFFFFF, and -14575885 +
        // 4294967296 = 4280391411, which is 0xFF2196F3.
        QTest::newRow("-1: all 32 bits set") << QStringLiteral("-1") << 0xFFFFFFFFu;
        QTest::newRow("negative ARGB number") << QStringLiteral("-14575885") << 0xFF2196F3u;
        QTest::newRow("unsigned ARGB number") << QStringLiteral("4283215696") << 0xFF4CAF50u;
        // As ARGB, 12 is 0x0000000C: its alpha is 0, so the fallback is used instead. Zero falls
        // back likewise.
        QTest::newRow("12 would draw nothing") << QStringLiteral("12") << blue;
        QTest::newRow("#12") << QStringLiteral("#12") << blue;
        QTest::newRow("zero") << QStringLiteral("0") << blue;
        // 2^32, one more than an unsigned 32-bit number holds. The next row is one less than the
        // signed minimum, so neither end may wrap round.
        QTest::newRow("beyond 32 bits") << QStringLiteral("4294967296") << blue;
        QTest::newRow("below 32 bits") << QStringLiteral("-2147483649") << blue;
        QTest::newRow("sign alone") << QStringLiteral("-") << blue;
        QTest::newRow("sign inside") << QStringLiteral("1-1") << blue;
        QTest::newRow("not a number") << QStringLiteral("white") << blue;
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
        // Half of 255 is 127.5, which must round up to 128 (80 in hex) and not be cut to 7f.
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
        // Tags have to go before entities are decoded, or the <> decoded here could be taken for
        // one.
        QTest::newRow("all entities")
            << QStringLiteral("x&nbsp;&lt;&gt;&quot;&#39;") << QStringLiteral("x <>\"'");
        QTest::newRow("tags with attributes")
            << QStringLiteral("<a href=\"x\">link</a><br/>end") << QStringLiteral("linkend");
        // Trimming has to follow decoding, because the outer spaces are still entities before it.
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
