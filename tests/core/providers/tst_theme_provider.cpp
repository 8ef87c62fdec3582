/*
 * Checks how theme colours are read, chosen and handed to the toolkit. Colour text and palette
 * JSON go through the parsers and palette lists through the id lookup; the result ends up as a hex
 * map, a token map and a ThemeData whose QPalette colours the windows. The provider tests each
 * build their own Registry, change the current id or the custom themes through one holder and
 * watch the others follow. Tests that use both a TestHome and a Registry declare the home first,
 * so it outlives the registry.
 */
#include "core/persistence/preferences.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "core/utils/palette_helper.h"
#include "support/temp_assets.h"
#include "support/test_home.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// The id doubles as the name and there is a single token, so palettes with equal ids differ only
// in this one colour, which is how a test tells which of them was picked.
ThemePalette palette(const QString& id, QRgb primary) {
    return {id, id, {{QStringLiteral("color-primary-500"), QColor::fromRgba(primary)}}, false};
}

} // namespace

// Qt Test runs each private slot as a test and feeds a slot from the one with the same name plus
// _data, so the two names must change together.
class ThemeProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The readable column is the parser's ok flag, not a sign that the text was understood:
    // several rows expect ok together with plain opaque black.
    void parseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        QTest::addColumn<bool>("readable");
        QTest::newRow("hex") << QStringLiteral("#0F082D") << 0xFF0F082Du << true;
        QTest::newRow("hex lower") << QStringLiteral("#c4b7ff") << 0xFFC4B7FFu << true;
        QTest::newRow("rgba opaque") << QStringLiteral("rgba(61, 44, 141, 1)") << 0xFF3D2C8Du << true;
        // Alpha is scaled to 0..255 and rounded: 0.5 * 255 = 127.5 becomes 128, which is 0x80.
        QTest::newRow("rgba half") << QStringLiteral("rgba(255, 0, 0, 0.5)") << 0x80FF0000u << true;
        // Only the four-part rgba form is taken apart. Three parts, rgb(), a missing bracket and
        // colour names all yield 0xFF000000 and still count as readable.
        QTest::newRow("rgba three parts") << QStringLiteral("rgba(61, 44, 141)") << 0xFF000000u << true;
        QTest::newRow("rgb") << QStringLiteral("rgb(61, 44, 141)") << 0xFF000000u << true;
        // Channels are cut to their low byte, not clamped: 300 is 0x12C, so red becomes 0x2C
        // rather than 0xFF.
        QTest::newRow("low 8 bits") << QStringLiteral("rgba(300, 0, 0, 1)") << 0xFF2C0000u << true;
        QTest::newRow("no closing") << QStringLiteral("rgba(1, 2, 3, 1") << 0xFF000000u << true;
        QTest::newRow("name") << QStringLiteral("red") << 0xFF000000u << true;
        // Here the form is recognised but a digit or number in it is not, which is what clears the
        // flag. The argb given for these rows is never compared.
        QTest::newRow("bad hex") << QStringLiteral("#12zz45") << 0xFF000000u << false;
        QTest::newRow("bad number") << QStringLiteral("rgba(a, 0, 0, 1)") << 0xFF000000u << false;
        QTest::newRow("bad alpha") << QStringLiteral("rgba(1, 0, 0, x)") << 0xFF000000u << false;
    }

    void parseColor() {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        QFETCH(bool, readable);
        bool ok = false;
        const QColor c = _parseColor(text, &ok);
        QCOMPARE(ok, readable);
        if (readable)
            QCOMPARE(colorToArgb(c), argb);
    }

    void safeGetPaletteChoices() {
        // Two palettes share the id b, so the lookups below also pin down that the first match
        // wins.
        const QList<ThemePalette> list{palette(QStringLiteral("a"), 0xFF000001),
                                       palette(QStringLiteral("b"), 0xFF000002),
                                       palette(QStringLiteral("b"), 0xFF000003)};
        // A view: empty list -> built-in short form; unknown id -> first palette.
        const ThemePalette none = safeGetPalette({}, QStringLiteral("b"));
        // With no palettes at all the requested id plays no part: asking for b still gives the
        // built-in indigo.
        QCOMPARE(none.id, QStringLiteral("indigo"));
        QCOMPARE(none.colors.size(), 16);
        QVERIFY(!none.colors.contains(QStringLiteral("color-text-secondary")));
        QCOMPARE(safeGetPalette(list, QStringLiteral("b")).colors, list.at(1).colors); // first of equal ids
        QCOMPARE(safeGetPalette(list, QStringLiteral("zz")).id, QStringLiteral("a"));
        // The third argument replaces the built-in palette used for an empty list, here one with
        // just three tokens.
        QCOMPARE(safeGetPalette({}, QStringLiteral("b"), BuiltInPalettes::dovizedi()).colors.size(), 3);

        // The token map: empty list -> built-in full form; unknown id -> the same first palette
        // the views take, so no screen mixes two palettes.
        QCOMPARE(themePaletteFor({}, QStringLiteral("a")).colors.size(), 18);
        QCOMPARE(themePaletteFor(list, QStringLiteral("zz")).id, QStringLiteral("a"));
        // Comparing the colours as well as the id shows that the whole first palette is returned,
        // not its id paired with built-in colours.
        QCOMPARE(themePaletteFor(list, QStringLiteral("zz")).colors, list.at(0).colors);
        QCOMPARE(themePaletteFor(list, QStringLiteral("b")).colors, list.at(1).colors);
    }

    void hexMapDropsAlpha() {
        const PaletteHex hex = paletteHex(BuiltInPalettes::indigoFull().colors);
        // A lookup in the hex map gives an optional; value_or turns a missing token into an empty
        // string, so the comparison fails with a readable message.
        QCOMPARE(hex.value(QStringLiteral("color-text-muted")).value_or(QString()),
                 QStringLiteral("#f0f0f0"));
        QCOMPARE(hex.value(QStringLiteral("color-primary-600")).value_or(QString()),
                 QStringLiteral("#1c0c5b"));
        // keys() must match in order as well as in content, so the conversion may neither drop nor
        // reorder tokens.
        QCOMPARE(hex.keys(), BuiltInPalettes::indigoFull().colors.keys());
    }

    void holdersFollowTheCurrentId() {
        TestHome home;
        Registry registry;
        auto* all = registry.read(allPalettesProvider);
        // The shipped palettes are there as soon as the provider is read; nothing here waits for
        // the event loop.
        QVERIFY(all->hasValue());
        QVERIFY(all->palettes().size() >= 8);
        // The holders are read once and kept. The checks after id->set() go through these same
        // pointers, which proves that the holders update themselves instead of being right only
        // when freshly read.
        auto* id = registry.read(currentPaletteIdProvider);
        auto* hex = registry.read(currentPaletteHexProvider);
        auto* theme = registry.read(themeDataProvider);
        QCOMPARE(id->state(), QStringLiteral("indigo"));
        // This has to be a copy: a reference could follow the holder to the new state and make the
        // later comparison meaningless.
        const ThemeData before = theme->state();
        id->set(QStringLiteral("golden"));
        QCOMPARE(hex->state().value(QStringLiteral("color-primary-700")).value_or(QString()),
                 QStringLiteral("#fff8e7"));
        QVERIFY(!(theme->state() == before));
        // The window background is color-primary-700, the same #fff8e7 that the hex map just gave
        // for golden.
        QCOMPARE(theme->state().palette.color(QPalette::Window), QColor(0xFF, 0xF8, 0xE7));
        // An id no palette has (a deleted custom theme, an unknown saved id): icons, the toolkit
        // theme and the views all fall back to one and the same palette.
        id->set(QStringLiteral("custom_gone"));
        // The fallback palette is taken from the view side, and the hex map, toolkit theme and
        // token map are then each compared with it.
        const ThemePalette shown = currentViewPalette(registry);
        QCOMPARE(shown.id, all->palettes().first().id);
        QCOMPARE(hex->state(), paletteHex(shown.colors));
        QCOMPARE(theme->state().palette.color(QPalette::Window),
                 shown.color(QStringLiteral("color-primary-700"), Qt::red));
        QCOMPARE(registry.read(currentPaletteTokensProvider)->state(), shown.colors);
    }

    void customThemesJoinTheList() {
        Registry registry;
        auto* all = registry.read(allPalettesProvider);
        // Counted before the custom themes are added, so the test does not depend on how many
        // palettes ship.
        const qsizetype shipped = all->palettes().size();
        all->setCustomThemes({{QStringLiteral("7"),
                               QStringLiteral("Mine"),
                               {{QStringLiteral("color-primary-700"), QStringLiteral("#102030")}}}});
        // The list may change only after the event loop has run, so this polls instead of
        // comparing once.
        QTRY_COMPARE(all->palettes().size(), shipped + 1);
        // The stored id 7 appears as custom_7; with the prefix, a user's theme cannot take the id
        // of a shipped palette such as indigo.
        QCOMPARE(all->palettes().last().id, QStringLiteral("custom_7"));
        QVERIFY(all->palettes().last().isCustom);
        // A custom theme with an unreadable colour is skipped and logged; the shipped palettes
        // and the other themes stay selectable.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skipped the custom theme 8")));
        // Must be registered before the themes are set. It also works as a check, since Qt Test
        // fails the slot if the announced warning never comes.
        all->setCustomThemes({{QStringLiteral("8"),
                               QStringLiteral("Broken"),
                               {{QStringLiteral("color-primary-700"), QStringLiteral("#xyz")}}},
                              {QStringLiteral("9"),
                               QStringLiteral("Fine"),
                               {{QStringLiteral("color-primary-700"), QStringLiteral("#405060")}}}});
        // Waits on the id, because the size is shipped + 1 both before and after this change and
        // would match the old list at once.
        QTRY_COMPARE(all->palettes().last().id, QStringLiteral("custom_9"));
        // The new set replaces the previous one: custom_7 is gone, 8 was skipped and 9 was added,
        // which leaves one custom theme.
        QCOMPARE(all->palettes().size(), shipped + 1);
        QVERIFY(all->error().isEmpty());
    }

    // Unlike a bad custom theme, a single unreadable colour in the palette file rejects the whole
    // file: the provider has an error and no value.
    void brokenPaletteFileLeavesTheBuiltInPalette() {
        TempAssets assets;
        assets.write(
            QStringLiteral("config/palettes.json"),
            "{\"palettes\":[{\"id\":\"x\",\"name\":\"X\",\"colors\":{\"color-primary-700\":\"#zz\"}}]}");
        Registry registry;
        // The written file has to be in place before allPalettesProvider is first read from this
        // registry.
        assets.installIn(registry);
        auto* all = registry.read(allPalettesProvider);
        QVERIFY(!all->hasValue());
        QVERIFY(!all->error().isEmpty());
        // The two fallbacks differ in size: views get the short built-in form with 16 tokens, the
        // token map the full one with 18.
        QCOMPARE(currentViewPalette(registry).colors.size(), 16);
        QCOMPARE(registry.read(currentPaletteTokensProvider)->state().size(), 18);
    }

    void paletteFileKeepsTokenOrder() {
        // The token z stands before a, so a map that sorts its keys would fail the order check.
        // The unknown member extra must be ignored, not refused.
        const auto parsed = parsePaletteFile("{\"palettes\":[{\"id\":\"p\",\"name\":\"P\",\"colors\":{\"z\":"
                                             "\"#000001\",\"a\":\"#000002\"},\"extra\":1}]}");
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->first().colors.keys(), (QStringList{QStringLiteral("z"), QStringLiteral("a")}));
        // Wrong JSON types refuse the file instead of being converted: an object for the list, a
        // number for an id, a number for a colour.
        QVERIFY(!parsePaletteFile("{\"palettes\":{}}").has_value());
        QVERIFY(!parsePaletteFile("{\"palettes\":[{\"id\":1,\"name\":\"P\",\"colors\":{}}]}").has_value());
        QVERIFY(!parsePaletteFile("{\"palettes\":[{\"id\":\"p\",\"name\":\"P\",\"colors\":{\"a\":1}}]}")
                     .has_value());
    }

    void savesOnlyOnChange() {
        TestHome home;
        Registry registry;
        auto* id = registry.read(currentPaletteIdProvider);
        // The returned holder is not needed; reading the provider is what starts saving the id, so
        // it must come before the first set().
        registry.read(paletteIdPersistenceProvider);
        const QString file = QDir(home.documents()).filePath(QStringLiteral(".tolvane/palette_id"));
        id->set(QStringLiteral("indigo")); // its present value: nothing written
        QVERIFY(!QFile::exists(file));
        id->set(QStringLiteral("ocean"));
        // The write finishes some time after set(), and the macro evaluates its expression anew on
        // each try, so the saved id is loaded again until it matches.
        QTRY_COMPARE(TestSupport::run(loadSavedPaletteId()), QStringLiteral("ocean"));
        // A write still under way could bring the file back after the removal below and look like
        // a needless save.
        Preferences::waitForWrites();
        QFile::remove(file);
        // With the file removed, setting the same id again would show up as a new file.
        id->set(QStringLiteral("ocean"));
        QVERIFY(!QFile::exists(file));
        // A real change after the ignored one must still be saved, so skipping an equal id does
        // not stop later saves.
        id->set(QStringLiteral("arctic"));
        QTRY_COMPARE(TestSupport::run(loadSavedPaletteId()), QStringLiteral("arctic"));
    }

    void savedIdDefaultsToIndigo() {
        TestHome home;
        QCOMPARE(TestSupport::run(loadSavedPaletteId()), QStringLiteral("indigo"));
        // Loading hands back the stored id without asking whether such a palette exists; the
        // fallback for unknown ids belongs to the lookup.
        TestSupport::run(Preferences::save(QStringLiteral("palette_id"), QStringLiteral("custom_5")));
        QCOMPARE(TestSupport::run(loadSavedPaletteId()), QStringLiteral("custom_5"));
    }

    // Every shipped palette carries the whole vocabulary, and its text reads on its pages,
    // panels and dialogs.
    void shippedPalettesAreCompleteAndReadable() {
        Registry registry;
        const QList<ThemePalette> palettes = registry.read(allPalettesProvider)->palettes();
        QStringList ids;
        for (const ThemePalette& p : palettes)
            ids << p.id;
        for (const char* expected :
             {"dovizedi", "golden", "azure", "sunlit", "indigo", "arctic", "ocean", "twilight"})
            QVERIFY2(ids.contains(QLatin1String(expected)), expected);
        // The full built-in palette lacks color-primary-400, so it is added by hand to get the
        // list expected of shipped palettes.
        const QStringList vocabulary = BuiltInPalettes::indigoFull().colors.keys()
                                       << QStringLiteral("color-primary-400");
        for (const ThemePalette& p : palettes) {
            // The size catches a token too many, while the loop below names a missing one along
            // with its palette.
            QCOMPARE(p.colors.size(), 19);
            for (const QString& token : vocabulary)
                QVERIFY2(p.colors.contains(token), qPrintable(p.id + QLatin1Char(' ') + token));
            const QColor text = p.colors.value(QStringLiteral("color-text-primary")).value();
            for (const char* background : {"color-primary-700", "color-primary-600", "color-surface",
                                           "color-surface-elevated", "color-primary-500"}) {
                const QColor bg = p.colors.value(QLatin1String(background)).value();
                // 4.5 is the WCAG contrast minimum for normal-size text, and the text colour has
                // to reach it on each of the five backgrounds.
                const double ratio = contrastRatio(text, bg);
                QVERIFY2(
                    ratio >= 4.5,
                    qPrintable(
                        QStringLiteral("%1 text on %2: %3").arg(p.id, QLatin1String(background)).arg(ratio)));
            }
        }
    }

    void schemeGrowsFromTheSeed() {
        const QColor seed = QColor::fromRgba(0xFF3D2C8D);
        const ColorScheme scheme = ColorScheme::lightFromSeed(seed);
        // Tones are lightness: tone 40 sits well below tone 90, and white on tone 40 reads.
        QVERIFY(contrastRatio(scheme.primary, scheme.onPrimary) >= 4.5);
        QVERIFY(contrastRatio(scheme.onSurface, scheme.surface) >= 7.0);
        // Compares luminance rather than exact colours, so only the order of the tones is fixed:
        // the container is lighter than the primary.
        QVERIFY(relativeLuminance(scheme.primaryContainer) > relativeLuminance(scheme.primary));
        // The primary keeps the seed's hue (a violet: blue dominates red dominates green).
        QVERIFY(scheme.primary.blue() > scheme.primary.red() &&
                scheme.primary.red() > scheme.primary.green());
        const TonalPalette tones = TonalPalette::fromColor(seed);
        // From the L* formula: ((50 + 16) / 116)^3 = 0.569^3, about 0.184. The tolerance leaves
        // room for rounding to 8-bit channels.
        QVERIFY(qAbs(relativeLuminance(tones.tone(50)) - 0.184) < 0.01); // L* 50 is 18.4 % luminance

        // fromColors takes its colours from the palette's tokens, so exact values can be expected
        // here, unlike in the scheme grown from a seed.
        const ThemeData theme = ThemeData::fromColors(BuiltInPalettes::indigoFull().colors);
        QCOMPARE(theme.colorScheme.primary, QColor::fromRgba(0xFF0F082D));
        QCOMPARE(theme.colorScheme.surface, QColor::fromRgba(0xFFC4B7FF));
        QCOMPARE(theme.colorScheme.onSurface, QColor::fromRgba(0xFFF0F0F0));
        QCOMPARE(theme.bottomNavUnselected, QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(theme.palette.color(QPalette::Window), QColor::fromRgba(0xFF0F082D));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its .moc has to be included after it;
// without that the meta-object that lists the slots is missing.
TOLVANE_TEST_MAIN(ThemeProviderTest)
#include "tst_theme_provider.moc"
