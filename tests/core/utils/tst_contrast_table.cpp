#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "support/test_main.h"

namespace {
QList<ThemePalette> shippedPalettes() {
    bool read = false;
    const QByteArray json = AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS))
                                .load(QStringLiteral("config/palettes.json"), &read);
    if (!read)
        return {};
    return parsePaletteFile(json).value_or(QList<ThemePalette>{});
}

// The ratio of a colour (translucent ones as laid over the ground) against an opaque ground.
double ratioOn(const QColor& text, const QColor& ground) {
    return contrastRatio(blendColors(text, ground, text.alphaF()), ground);
}

struct Pair {
    const char* text;
    const char* ground;
    double least;
};

// What the views write on what: body text on the page, panels and surfaces (4.5:1), muted text
// and links on the page and the main surface (muted text is used for large hints and icons, 3:1).
const Pair kPairs[] = {
    {"color-text-primary", "color-primary-700", 4.5},
    {"color-text-primary", "color-primary-600", 4.5},
    {"color-text-primary", "color-surface", 4.5},
    {"color-text-primary", "color-surface-elevated", 4.5},
    {"color-text-primary", "color-primary-500", 4.5},
    {"color-text-secondary", "color-primary-700", 4.5},
    {"color-text-secondary", "color-surface", 4.5},
    {"color-text-secondary", "color-primary-600", 4.5},
    {"color-text-muted", "color-primary-700", 3.0},
    {"color-text-muted", "color-surface", 3.0},
    {"color-text-muted", "color-surface-elevated", 3.0},
    {"color-link", "color-primary-700", 4.5},
    {"color-link", "color-surface", 4.5},
    {"color-error", "color-primary-700", 4.5},
    {"color-error", "color-surface", 4.5},
};

// A custom theme made with "Dark theme" ticked from colours picked for a light page.
PaletteColors darkCustomTheme() {
    PaletteColors c;
    c.insert(QStringLiteral("color-primary-700"), QColor(0x12, 0x0A, 0x2A));
    c.insert(QStringLiteral("color-primary-600"), QColor(0x1E, 0x14, 0x40));
    c.insert(QStringLiteral("color-primary-500"), QColor(0x2C, 0x20, 0x5A));
    c.insert(QStringLiteral("color-surface"), QColor(0x1A, 0x10, 0x36));
    c.insert(QStringLiteral("color-text-primary"), QColor(0x4A, 0x4A, 0x4A));
    QColor secondary(0x4A, 0x4A, 0x4A);
    secondary.setAlphaF(0.72f);
    c.insert(QStringLiteral("color-text-secondary"), secondary);
    QColor muted(0x4A, 0x4A, 0x4A);
    muted.setAlphaF(0.45f);
    c.insert(QStringLiteral("color-text-muted"), muted);
    return c;
}
} // namespace

class ContrastTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedPalettesReadEverywhere_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ground");
        QTest::addColumn<double>("least");
        const QList<ThemePalette> palettes = shippedPalettes();
        QCOMPARE(palettes.size(), 8);
        for (const ThemePalette& palette : palettes) {
            for (const Pair& pair : kPairs) {
                QTest::addRow("%s: %s on %s", qPrintable(palette.id), pair.text, pair.ground)
                    << palette.id << QString::fromLatin1(pair.text) << QString::fromLatin1(pair.ground)
                    << pair.least;
            }
        }
    }
    void shippedPalettesReadEverywhere() {
        QFETCH(QString, palette);
        QFETCH(QString, text);
        QFETCH(QString, ground);
        QFETCH(double, least);
        const ThemePalette p = themePaletteFor(shippedPalettes(), palette);
        const std::optional<QColor> fg = p.colors.value(text);
        const std::optional<QColor> bg = p.colors.value(ground);
        QVERIFY2(fg && bg, "the palette lacks a token the views draw with");
        const double ratio = ratioOn(*fg, *bg);
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // The toolkit palette made from each palette: text, hints (placeholders) and disabled-free
    // body text on the page and on input fields.
    void toolkitPaletteReads_data() {
        QTest::addColumn<QString>("palette");
        for (const ThemePalette& palette : shippedPalettes())
            QTest::newRow(qPrintable(palette.id)) << palette.id;
    }
    void toolkitPaletteReads() {
        QFETCH(QString, palette);
        const ThemeData theme = ThemeData::fromColors(themePaletteFor(shippedPalettes(), palette).colors);
        const QPalette& p = theme.palette;
        QVERIFY(ratioOn(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 4.5);
        QVERIFY(ratioOn(p.color(QPalette::Text), p.color(QPalette::Base)) >= 4.5);
        QVERIFY(ratioOn(p.color(QPalette::ButtonText), p.color(QPalette::Button)) >= 4.5);
        const double hint = ratioOn(p.color(QPalette::PlaceholderText), p.color(QPalette::Window));
        QVERIFY2(hint >= 4.5, qPrintable(QString::number(hint)));
        QVERIFY(ratioOn(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)) >= 4.5);
    }

    // A dark custom theme whose text was picked for a light page gets readable text, and a
    // theme that reads already is left exactly as it was.
    void darkCustomThemeDerivesReadableText() {
        const PaletteColors derived = withReadableText(darkCustomTheme());
        const QStringList grounds = {QStringLiteral("color-primary-700"), QStringLiteral("color-primary-600"),
                                     QStringLiteral("color-surface")};
        for (const QString& ground : grounds) {
            const QColor bg = *derived.value(ground);
            QVERIFY(ratioOn(*derived.value(QStringLiteral("color-text-primary")), bg) >= 4.5);
            QVERIFY(ratioOn(*derived.value(QStringLiteral("color-text-secondary")), bg) >= 4.5);
            QVERIFY(ratioOn(*derived.value(QStringLiteral("color-text-muted")), bg) >= 3.0);
            // Derived text stands clear of its grounds, as the shipped palettes' does, so that the
            // softer forms views make of it (dates, captions at 0.62) read as body text too, also
            // on a panel tinted a little from the ground.
            const QColor soft = withOpacity(*derived.value(QStringLiteral("color-text-primary")), 0.62);
            QVERIFY(ratioOn(soft, bg) >= 4.5);
            QVERIFY(ratioOn(soft, blendColors(QColor(Qt::white), bg, 0.08)) >= 4.5);
        }
        // Lighter than its page, as a dark theme's text must be.
        QVERIFY(relativeLuminance(*derived.value(QStringLiteral("color-text-primary"))) >
                relativeLuminance(*derived.value(QStringLiteral("color-primary-700"))));
        for (const ThemePalette& palette : shippedPalettes())
            QCOMPARE(withReadableText(palette.colors), palette.colors);
    }

    // The palette list applies it to custom themes.
    void customThemesInThePaletteListRead() {
        const AssetLoader shipped(QStringLiteral(TOLVANE_SOURCE_ASSETS));
        AllPalettesNotifier palettes(shipped);
        CustomPaletteSource source{QStringLiteral("t1"), QStringLiteral("Night"), {}};
        for (const auto& [token, colour] : darkCustomTheme())
            source.colors.append({token, colour.alpha() == 255 ? colour.name()
                                                               : QStringLiteral("rgba(%1, %2, %3, %4)")
                                                                     .arg(colour.red())
                                                                     .arg(colour.green())
                                                                     .arg(colour.blue())
                                                                     .arg(colour.alphaF())});
        palettes.setCustomThemes({source});
        QTRY_VERIFY(palettes.hasValue());
        const ThemePalette custom = themePaletteFor(palettes.palettes(), QStringLiteral("custom_t1"));
        QCOMPARE(custom.name, QStringLiteral("Night"));
        QVERIFY(ratioOn(*custom.colors.value(QStringLiteral("color-text-primary")),
                        *custom.colors.value(QStringLiteral("color-primary-700"))) >= 4.5);
        // The editor's one text colour gives the softer ones too, readable on the theme's page.
        palettes.setCustomThemes({{QStringLiteral("t2"),
                                   QStringLiteral("Plain"),
                                   {{QStringLiteral("color-primary-700"), QStringLiteral("#7286d3")},
                                    {QStringLiteral("color-text-primary"), QStringLiteral("#4a4a4a")}}}});
        QTRY_COMPARE(palettes.palettes().constLast().id, QStringLiteral("custom_t2"));
        const PaletteColors plain = palettes.palettes().constLast().colors;
        const QColor page = *plain.value(QStringLiteral("color-primary-700"));
        QVERIFY(ratioOn(*plain.value(QStringLiteral("color-text-secondary")), page) >= 4.5);
        QVERIFY(ratioOn(*plain.value(QStringLiteral("color-text-muted")), page) >= 3.0);
    }

    // Text on a tinted card: white or black by the tint, always at least 4.5:1, over every hue
    // and lightness (the importance badges, light card tints and dark ones alike).
    void textOnTintsAlwaysReads() {
        for (int hue = 0; hue < 360; hue += 15) {
            for (int lightness = 0; lightness <= 255; lightness += 15) {
                const QColor tint = QColor::fromHsl(hue, 200, lightness);
                const double ratio = contrastRatio(textOnTint(tint), tint);
                QVERIFY2(ratio >= 4.5, qPrintable(tint.name() + QStringLiteral(" %1").arg(ratio)));
            }
        }
        QCOMPARE(textOnTint(QColor(0xC4, 0xB7, 0xFF)), QColor(Qt::black));
        QCOMPARE(textOnTint(QColor(0x17, 0x3E, 0x52)), QColor(Qt::white));
    }

    void readableOnMovesOnlyAsFarAsNeeded_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<double>("least");
        QTest::addColumn<bool>("unchanged");
        // The cases seen: white on a light summary card, red "Discard" and green "Import Data" on
        // a dark dialog, the palette's text already fine.
        QTest::newRow("white on light tint")
            << QColor(0xC4, 0xB7, 0xFF) << QColor(0xF0, 0xF0, 0xF0) << 4.5 << false;
        QTest::newRow("red on dark dialog")
            << QColor(0x17, 0x3E, 0x52) << QColor(0xD3, 0x2F, 0x2F) << 4.5 << false;
        QTest::newRow("green on dark dialog")
            << QColor(0x17, 0x3E, 0x52) << QColor(0x2E, 0x7D, 0x32) << 4.5 << false;
        QTest::newRow("dark text on light page")
            << QColor(0xE9, 0xEE, 0xFB) << QColor(0x0E, 0x18, 0x36) << 4.5 << true;
        QTest::newRow("icon at 3:1") << QColor(0x12, 0x0A, 0x2A) << QColor(0x4A, 0x4A, 0x4A) << 3.0 << false;
    }
    void readableOnMovesOnlyAsFarAsNeeded() {
        QFETCH(QColor, ground);
        QFETCH(QColor, preferred);
        QFETCH(double, least);
        QFETCH(bool, unchanged);
        const QColor shown = readableOn(ground, preferred, least);
        QVERIFY(ratioOn(shown, ground) >= least);
        QCOMPARE(shown == preferred, unchanged);
        // Not further than needed: a little less of the step would no longer read.
        if (!unchanged)
            QVERIFY(ratioOn(shown, ground) < least + 0.2);
    }

    // A chosen mark's lines over a half-strength fill of their own colour: the fill is moved
    // towards the ground only as far as the lines need to read on it.
    void marksReadOnTheirOwnFill_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("colour");
        // A green tick on a light card and on a dark one, a violet place on a dark bar and on a
        // light one.
        QTest::newRow("green on light card") << QColor(0x8E, 0xA7, 0xE9) << QColor(0x15, 0x80, 0x3D);
        QTest::newRow("green on dark card") << QColor(0x1E, 0x14, 0x40) << QColor(0x4C, 0xAF, 0x50);
        QTest::newRow("violet on dark bar") << QColor(0x12, 0x0A, 0x2A) << QColor(0x7C, 0x6C, 0xF0);
        QTest::newRow("violet on light bar") << QColor(0xDC, 0xE5, 0xFA) << QColor(0x5B, 0x4E, 0xE8);
    }
    void marksReadOnTheirOwnFill() {
        QFETCH(QColor, ground);
        QFETCH(QColor, colour);
        // The lines as they are drawn: readable on the ground.
        const QColor line = readableOn(ground, colour, 3.0);
        // Of their own colour, the lines could not read on the fill.
        QVERIFY(contrastRatio(line, blendColors(line, ground, 0.5)) < 3.0);
        const QColor fill = fillUnderLines(ground, line, line, 0.5);
        const QColor laid = blendColors(fill, ground, 0.5);
        QVERIFY2(contrastRatio(line, laid) >= 3.0, qPrintable(fill.name()));
        // Not further than needed: a little less of the step would no longer read.
        QVERIFY2(contrastRatio(line, laid) < 3.2, qPrintable(fill.name()));
    }

    // A mark on several grounds (a field resting and focused, a card and its hover) reads on each,
    // and keeps its colour where it already does.
    void readableOnEveryGround_data() {
        QTest::addColumn<QList<QColor>>("grounds");
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<double>("least");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("hint in a light field and on its page")
            << QList<QColor>{QColor(0xE8, 0xEE, 0xFC), QColor(0xC4, 0xD2, 0xF5)}
            << withOpacity(QColor(0x0E, 0x18, 0x36), 0.6) << smallTextRatio << false;
        QTest::newRow("text on a dark card and its hover")
            << QList<QColor>{QColor(0x1C, 0x0C, 0x5B), QColor(0x2A, 0x1A, 0x6E)} << QColor(0xF0, 0xF0, 0xF0)
            << 4.5 << true;
        QTest::newRow("red on a button's faces")
            << QList<QColor>{QColor(0x3D, 0x2C, 0x8D), QColor(0x5A, 0x4A, 0xA0), QColor(0x30, 0x22, 0x70)}
            << QColor(0xD3, 0x2F, 0x2F) << 4.5 << false;
    }
    void readableOnEveryGround() {
        QFETCH(QList<QColor>, grounds);
        QFETCH(QColor, preferred);
        QFETCH(double, least);
        QFETCH(bool, unchanged);
        const QColor ink = readableOn(grounds, preferred, least);
        for (const QColor& ground : grounds)
            QVERIFY2(ratioOn(ink, ground) >= least,
                     qPrintable(ink.name() + QLatin1Char(' ') + ground.name()));
        QCOMPARE(ink == preferred, unchanged);
    }

    // An emoji keeps its own colours: where half of its body does not stand 3:1 from the ground,
    // the ground under it moves, towards black or white, only as far as that takes.
    void picturesGetAGroundTheyReadOn_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<bool>("moves");
        // A yellow padlock with a dark shackle (most of it yellow), on a light bar and a dark one.
        QTest::newRow("yellow on a light bar") << QColor(0xE8, 0xEE, 0xFC) << true;
        QTest::newRow("yellow on a dark bar") << QColor(0x1C, 0x0C, 0x5B) << false;
        QTest::newRow("yellow on a mid bar") << QColor(0x8E, 0xA7, 0xE9) << true;
    }
    void picturesGetAGroundTheyReadOn() {
        QFETCH(QColor, ground);
        QFETCH(bool, moves);
        QImage padlock(20, 20, QImage::Format_ARGB32);
        padlock.fill(Qt::transparent);
        for (int y = 8; y < 20; ++y) {
            for (int x = 2; x < 18; ++x)
                padlock.setPixelColor(x, y, QColor(0xFF, 0xCA, 0x28));
        }
        for (int y = 0; y < 8; ++y) {
            padlock.setPixelColor(5, y, QColor(0x42, 0x42, 0x42));
            padlock.setPixelColor(14, y, QColor(0x42, 0x42, 0x42));
        }
        // Half-covered edge pixels are not body.
        for (int x = 2; x < 18; ++x)
            padlock.setPixelColor(x, 19, QColor(0xFF, 0xCA, 0x28, 90));
        const QColor plate = groundUnderPicture(padlock, ground);
        QVERIFY2(pictureContrast(padlock, plate) >= 3.0, qPrintable(plate.name()));
        QCOMPARE(plate != ground, moves);
        // Not further than needed: just past the ratio.
        if (moves)
            QVERIFY2(pictureContrast(padlock, plate) < 3.3, qPrintable(plate.name()));
        QCOMPARE(pictureContrast(QImage(), ground), 0.0);
    }

    void dialogStyleSheetsKeepTheirRulesWithReadableColours() {
        const QColor dialog(0x17, 0x3E, 0x52);
        const QString sheet =
            readableStyleSheet(QStringLiteral("color: #D32F2F; font-weight: 600;"), {dialog});
        QVERIFY(sheet.endsWith(QStringLiteral("; font-weight: 600;")));
        const QColor red(sheet.section(QLatin1Char(' '), 1, 1).chopped(1));
        QVERIFY(red.isValid());
        QVERIFY(contrastRatio(red, dialog) >= 4.5);
        // A background colour is not text and stays as it is.
        QCOMPARE(readableStyleSheet(QStringLiteral("background-color: #D32F2F;"), {dialog}),
                 QStringLiteral("background-color: #D32F2F;"));
    }
};

TOLVANE_TEST_MAIN(ContrastTableTest)
#include "tst_contrast_table.moc"
