/*
 * Checks the managers that turn JSON style files into font, spacing and icon values, and the
 * recolouring of SVG icons from a palette. Most tests write small files into a temporary asset
 * folder, build a manager on its loader and compare what it answers; the last two use the
 * application's own providers instead. Font and spacing files are read when load() is run, while
 * the icon manager starts reading by itself once built, so its sizes are waited for. Bad input is
 * expected to lead to defaults or an empty result, not to an exception.
 */
#include "core/managers/font_manager.h"
#include "core/managers/icon_style_manager.h"
#include "core/managers/space_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "support/temp_assets.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>

namespace {
const PaletteHex kPalette{{QStringLiteral("color-text-primary"), QStringLiteral("#f0f0f0")},
                          {QStringLiteral("color-primary-500"), QStringLiteral("#3d2c8d")}};
// Lacks color-text-primary, the token currentColor is taken from, to reach the fallback colour.
const PaletteHex kPaletteWithoutText{{QStringLiteral("color-primary-500"), QStringLiteral("#3d2c8d")}};
} // namespace

// There is no shared set-up: each test builds its own assets and managers, so no loaded style or
// cached icon carries over to the next.
class StyleManagersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontRoles_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("weight");
        // A size may be a number or a numeric text. A missing or unreadable size becomes 14, and a
        // missing or unknown weight name becomes 400, without the entry being refused.
        QTest::newRow("text size, bold")
            << QByteArray("{\"size\":\"18\",\"weight\":\"Bold\"}") << 18.0 << 700;
        QTest::newRow("number, no weight") << QByteArray("{\"size\":16}") << 16.0 << 400;
        QTest::newRow("unknown weight, no size") << QByteArray("{\"weight\":\"Semibold\"}") << 14.0 << 400;
        QTest::newRow("light") << QByteArray("{\"size\":12.5,\"weight\":\"Light\"}") << 12.5 << 300;
        QTest::newRow("medium, unreadable size")
            << QByteArray("{\"size\":\"big\",\"weight\":\"Medium\"}") << 14.0 << 500;
    }

    void fontRoles() {
        QFETCH(QByteArray, entry);
        QFETCH(qreal, size);
        QFETCH(int, weight);
        TempAssets assets;
        assets.write(QStringLiteral("config/fonts.json"), "{\"Body\":" + entry + "}");
        FontManager fonts(assets.loader());
        // Before the load even a role that is in the file has no style.
        QVERIFY(!fonts.styleFor(QStringLiteral("Body")));
        TestSupport::run(fonts.load());
        QVERIFY(fonts.loaded());
        QCOMPARE(fonts.styleFor(QStringLiteral("Body")), std::optional<TextStyle>(TextStyle{size, weight}));
        QVERIFY(!fonts.styleFor(QStringLiteral("Unknown")));
    }

    void fontFileFailuresKeepDefaults() {
        TempAssets assets;
        FontManager fonts(assets.loader());
        TestSupport::run(fonts.load()); // missing file
        QVERIFY(!fonts.loaded());
        // A weight that is not a text at all fails the load, unlike an unknown weight name, which
        // falls back to 400.
        assets.write(QStringLiteral("config/fonts.json"),
                     "{\"Body\":{\"size\":15},\"Label\":{\"weight\":5}}");
        TestSupport::run(fonts.load()); // stops at the bad weight
        QVERIFY(!fonts.loaded());
        // A failed load leaves loaded() false, so the next call tries the file again; only a
        // successful one ends the reading.
        assets.write(QStringLiteral("config/fonts.json"), "{\"Body\":{\"size\":15}}");
        TestSupport::run(fonts.load());
        QVERIFY(fonts.loaded());
        // Read once: a changed file is not read again.
        assets.write(QStringLiteral("config/fonts.json"), "{\"Body\":{\"size\":30}}");
        TestSupport::run(fonts.load());
        QCOMPARE(fonts.styleFor(QStringLiteral("Body"))->size, 15.0);
    }

    void spacingRoles() {
        TempAssets assets;
        assets.write(QStringLiteral("config/spacing.json"),
                     "{\"panel\":{\"margin\":\"16\",\"spacing\":12},\"section\":{\"spacing\":\"x\"}}");
        SpaceManager space(assets.loader());
        QCOMPARE(space.margin(QStringLiteral("panel")), QMarginsF());
        TestSupport::run(space.load());
        // A single margin value applies to all four sides, and the text "16" counts as the number
        // 16. An unreadable spacing or an unknown role gives 0.
        QCOMPARE(space.margin(QStringLiteral("panel")), QMarginsF(16, 16, 16, 16));
        QCOMPARE(space.spacing(QStringLiteral("panel")), 12.0);
        QCOMPARE(space.spacing(QStringLiteral("section")), 0.0);
        QCOMPARE(space.margin(QStringLiteral("nope")), QMarginsF());
        QCOMPARE(space.spacing(QStringLiteral("nope")), 0.0);
        // Every load reads the file again.
        assets.write(QStringLiteral("config/spacing.json"), "{\"panel\":{\"margin\":4}}");
        TestSupport::run(space.load());
        QCOMPARE(space.margin(QStringLiteral("panel")), QMarginsF(4, 4, 4, 4));
    }

    void iconSizes() {
        TempAssets assets;
        // The order of the entries matters: big and plain stand before the bad entry, after behind
        // it. Sorted by name, after and bad would come first and big would never be reached, so
        // the entries have to be taken in the order written.
        assets.write(QStringLiteral("config/icon_styles.json"),
                     "{\"big\":{\"size\":48},\"plain\":{\"normal_map\":{}},\"bad\":{\"size\":\"x\"},"
                     "\"after\":{\"size\":30}}");
        IconStyleManager icons(assets.loader());
        QTRY_COMPARE(icons.sizeFor(QStringLiteral("big")), 48.0);
        QCOMPARE(icons.sizeFor(std::nullopt), 24.0);
        QCOMPARE(icons.sizeFor(QStringLiteral("unknown")), 24.0);
        QCOMPARE(icons.sizeFor(QStringLiteral("plain")), 24.0);
        // The load stops at the entry of the wrong shape.
        QCOMPARE(icons.sizeFor(QStringLiteral("after")), 24.0);
    }

    void recolouring_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<bool>("withTextToken");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("overrideName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("currentColor")
            << "<path fill=\"currentColor\" stroke=\"currentColor\"/>" << true << QString() << QString()
            << "<path fill=\"#f0f0f0\" stroke=\"#f0f0f0\"/>";
        // Without the text token currentColor becomes black instead of staying in the icon.
        QTest::newRow("currentColor without token") << "<path fill=\"currentColor\"/>" << false << QString()
                                                    << QString() << "<path fill=\"#000000\"/>";
        // The style's map leads from accent to color-primary-500, and the palette from there to
        // #3d2c8d.
        QTest::newRow("alias from style") << "<path stroke=\"var(--accent)\"/>" << true << "accented"
                                          << QString() << "<path stroke=\"#3d2c8d\"/>";
        // The alias ghost leads to color-missing, which the palette does not have, so the variable
        // stays as written.
        QTest::newRow("alias to a missing token") << "<path stroke=\"var(--ghost)\"/>" << true << "accented"
                                                  << QString() << "<path stroke=\"var(--ghost)\"/>";
        QTest::newRow("token named directly") << "<g fill=\"var(--color-primary-500)\"/>" << true << QString()
                                              << QString() << "<g fill=\"#3d2c8d\"/>";
        QTest::newRow("style attribute")
            << "<g style=\"fill:var(--color-primary-500);opacity:.5\"/>" << true << QString() << QString()
            << "<g style=\"fill:#3d2c8d;opacity:.5\"/>";
        QTest::newRow("other attributes and css untouched")
            << "<style>.a{fill:var(--color-primary-500)}</style><g data-x=\"var(--color-primary-500)\"/>"
            << true << QString() << QString()
            << "<style>.a{fill:var(--color-primary-500)}</style><g data-x=\"var(--color-primary-500)\"/>";
        // A letter before the name makes it another attribute, so xfill is left alone; a hyphen
        // does not, so data-fill is recoloured.
        QTest::newRow("whole attribute names only")
            << "<g xfill=\"var(--color-primary-500)\" data-fill=\"var(--color-primary-500)\"/>" << true
            << QString() << QString() << "<g xfill=\"var(--color-primary-500)\" data-fill=\"#3d2c8d\"/>";
        QTest::newRow("each attribute of the icon")
            << "<g fill=\"var(--color-primary-500)\"><path d=\"M0 0\" stroke=\"var(--color-primary-500)\" "
               "style=\"stroke:var(--color-primary-500)\"/></g>"
            << true << QString() << QString()
            << "<g fill=\"#3d2c8d\"><path d=\"M0 0\" stroke=\"#3d2c8d\" style=\"stroke:#3d2c8d\"/></g>";
        // One variable is replaced in each attribute, and it is the last one: the first of the two
        // stays as written.
        QTest::newRow("last occurrence per attribute")
            << "<g fill=\"var(--color-primary-500) var(--color-primary-500)\"/>" << true << QString()
            << QString() << "<g fill=\"var(--color-primary-500) #3d2c8d\"/>";
        // The override gives #ff0000 to the variable of that name, while currentColor still takes
        // #f0f0f0 from the palette itself.
        QTest::newRow("override changes the variable, not currentColor")
            << "<g stroke=\"var(--color-text-primary)\" fill=\"currentColor\"/>" << true << QString()
            << "color-text-primary"
            << "<g stroke=\"#ff0000\" fill=\"#f0f0f0\"/>";
        // An override needs no palette token or alias behind it: ring is in neither and still gets
        // its colour.
        QTest::newRow("override of an unknown name")
            << "<g stroke=\"var(--ring)\"/>" << true << QString() << "ring"
            << "<g stroke=\"#ff0000\"/>";
    }

    void recolouring() {
        QFETCH(QString, svg);
        QFETCH(bool, withTextToken);
        QFETCH(QString, style);
        QFETCH(QString, overrideName);
        QFETCH(QString, expected);
        TempAssets assets;
        // One alias leads to a palette token and the other to none; rows with an empty style do
        // not use this map.
        assets.write(
            QStringLiteral("config/icon_styles.json"),
            "{\"accented\":{\"normal_map\":{\"accent\":\"color-primary-500\",\"ghost\":\"color-missing\"}}}");
        assets.write(QStringLiteral("icons/test.svg"), svg.toUtf8());
        IconStyleManager icons(assets.loader());
        QTRY_VERIFY(icons.sizeFor(QStringLiteral("accented")) == 24.0);
        std::optional<ColorOverrides> overrides;
        // An empty name stands for no overrides at all, not for an override with an empty key.
        if (!overrideName.isEmpty())
            overrides = ColorOverrides{{overrideName, QStringLiteral("#ff0000")}};
        const auto result = TestSupport::run(icons.getColoredSvg(
            QStringLiteral("assets/icons/test.svg"), withTextToken ? kPalette : kPaletteWithoutText,
            overrides, style.isEmpty() ? std::nullopt : std::optional<QString>(style)));
        // A failed load shows up in the comparison as <failed>, which no row expects.
        QCOMPARE(result.value_or(QStringLiteral("<failed>")), expected);
    }

    void cacheLastsUntilThePaletteChanges() {
        TempAssets assets;
        assets.write(QStringLiteral("icons/a.svg"), "<g fill=\"var(--color-primary-500)\"/>");
        IconStyleManager icons(assets.loader());
        // Builds its overrides anew on each call, so a cache hit has to come from equal contents,
        // not from the same object.
        const auto load = [&icons] {
            return TestSupport::run(
                       icons.getColoredSvg(QStringLiteral("assets/icons/a.svg"), kPalette,
                                           ColorOverrides{{QStringLiteral("x"), QStringLiteral("#010203")}},
                                           std::nullopt))
                .value_or(QString());
        };
        QCOMPARE(load(), QStringLiteral("<g fill=\"#3d2c8d\"/>"));
        // The new file uses stroke instead of fill, so the result tells whether it came from the
        // cache or from the disk.
        assets.write(QStringLiteral("icons/a.svg"), "<g stroke=\"var(--color-primary-500)\"/>");
        QCOMPARE(load(), QStringLiteral("<g fill=\"#3d2c8d\"/>")); // equal colour maps: cached
        icons.onPaletteChanged();
        QCOMPARE(icons.version(), 1);
        QCOMPARE(icons.cacheSize(), 0);
        QCOMPARE(load(), QStringLiteral("<g stroke=\"#3d2c8d\"/>"));
        // An asset that cannot be read fails without a text.
        QVERIFY(!TestSupport::run(icons.getColoredSvg(QStringLiteral("assets/icons/none.svg"), kPalette,
                                                      std::nullopt, std::nullopt)));
    }

    void providerFollowsThePalette() {
        Registry registry;
        // The manager is read before the palette changes, so that it is there to count the change.
        auto* icons = registry.read(iconStyleManagerProvider);
        registry.read(currentPaletteIdProvider)->set(QStringLiteral("golden"));
        QCOMPARE(icons->version(), 1);
        // Setting the id it already has is no change: the version stays at 1 and cached icons are
        // not thrown away for nothing.
        registry.read(currentPaletteIdProvider)->set(QStringLiteral("golden"));
        QCOMPARE(icons->version(), 1);
    }

    // Every icon the views name exists and is recoloured completely under a palette that has
    // every token: no variable is left for the renderer to guess.
    void shippedIconsRecolourCompletely() {
        Registry registry;
        auto* icons = registry.read(iconStyleManagerProvider);
        const PaletteHex hex = registry.read(currentPaletteHexProvider)->state();
        QDir dir(registry.read(assetLoaderProvider)->path(QStringLiteral("icons")));
        QDirIterator it(dir.path(), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (it.hasNext()) {
            // The loader's folder is replaced by the assets/icons/ prefix getColoredSvg expects;
            // subfolders stay in the path.
            const QString rel = QStringLiteral("assets/icons/") + dir.relativeFilePath(it.next());
            const auto svg = TestSupport::run(
                icons->getColoredSvg(rel, hex, std::nullopt, QStringLiteral("settings_theme")));
            QVERIFY2(svg && !svg->contains(QLatin1String("var(--")) &&
                         !svg->contains(QLatin1String("currentColor")),
                     qPrintable(rel));
            ++count;
        }
        // Guards the loop: with a wrong or empty folder it would check nothing and still pass.
        QVERIFY(count >= 50);
    }
};

// The test class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after
// it, or its meta-object code would be missing at link time.
TOLVANE_TEST_MAIN(StyleManagersTest)
#include "tst_style_managers.moc"
