/*
 * Checks the rules that drive the navigation shell: which entry a location selects, when the
 * bottom bar shows, the avatar letter, and the colours of workspaces and of the selected icon. The
 * location rules take plain strings and are called without a router or widgets. The rail test
 * passes navIndex's result into railButtonActive, so a change to the index can show up in both
 * tests. The contrast test reads the palette file from the source assets and follows its colours
 * through shellColors and selectedIconColor.
 */
#include "core/providers/theme_provider.h"
#include "core/router/navigation_rules.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "support/test_main.h"

using namespace NavigationRules;
Q_DECLARE_METATYPE(NavigationRules::RailButton)

class NavigationRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void navigationIndex_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("settings") << QStringLiteral("/settings") << 0;
        QTest::newRow("settings child") << QStringLiteral("/settings/devices") << 0;
        QTest::newRow("analytics") << QStringLiteral("/analytics") << 1;
        QTest::newRow("analytics with query") << QStringLiteral("/analytics?range=7") << 1;
        QTest::newRow("community") << QStringLiteral("/community") << 2;
        QTest::newRow("community child") << QStringLiteral("/community/note/x") << 2;
        QTest::newRow("workspaces") << QStringLiteral("/workspaces") << 3;
        QTest::newRow("workspace chat") << QStringLiteral("/workspace/w1/chat") << 3;
        // Locations with no entry of their own, such as this one and /newsletters, share index 3
        // with the workspaces.
        QTest::newRow("notifications") << QStringLiteral("/notifications") << 3;
        QTest::newRow("newsletters") << QStringLiteral("/newsletters") << 3;
    }

    void navigationIndex() {
        QFETCH(QString, location);
        QFETCH(int, index);
        QCOMPARE(navIndex(location), index);
    }

    void activeRailButton_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QList<bool>>("active"); // workspaces, analytics, community, settings
        QTest::newRow("workspaces") << QStringLiteral("/workspaces")
                                    << QList<bool>{true, false, false, false};
        QTest::newRow("one workspace")
            << QStringLiteral("/workspace/w1/note/add") << QList<bool>{true, false, false, false};
        // The query keeps the Workspaces button dark, while /community?tab=1 below still lights
        // Community: the buttons do not share one matching rule.
        QTest::newRow("workspaces with query")
            << QStringLiteral("/workspaces?x=1") << QList<bool>{false, false, false, false};
        QTest::newRow("analytics") << QStringLiteral("/analytics") << QList<bool>{false, true, false, false};
        QTest::newRow("analytics needs the exact location")
            << QStringLiteral("/analytics?range=7") << QList<bool>{false, false, false, false};
        QTest::newRow("community with query")
            << QStringLiteral("/community?tab=1") << QList<bool>{false, false, true, false};
        QTest::newRow("public note") << QStringLiteral("/community/note/x")
                                     << QList<bool>{false, false, true, false};
        QTest::newRow("settings page")
            << QStringLiteral("/settings/theme") << QList<bool>{false, false, false, true};
        // The index here is 3, the same as for /workspaces, yet no button is active, so
        // railButtonActive has to look at the location as well.
        QTest::newRow("notifications")
            << QStringLiteral("/notifications") << QList<bool>{false, false, false, false};
    }

    void activeRailButton() {
        QFETCH(QString, location);
        QFETCH(QList<bool>, active);
        // The order must follow the active column, because the loop pairs button and expectation
        // by position.
        const QList<RailButton> buttons{RailButton::Workspaces, RailButton::Analytics, RailButton::Community,
                                        RailButton::Settings};
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(railButtonActive(buttons.at(i), location, navIndex(location)), active.at(i));
    }

    void bottomNavOnlyOnTopLevelLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("shown");
        QTest::newRow("settings") << QStringLiteral("/settings") << true;
        QTest::newRow("workspaces") << QStringLiteral("/workspaces") << true;
        QTest::newRow("analytics") << QStringLiteral("/analytics") << true;
        QTest::newRow("community") << QStringLiteral("/community") << true;
        QTest::newRow("settings child") << QStringLiteral("/settings/theme") << false;
        QTest::newRow("one workspace") << QStringLiteral("/workspace/w1") << false;
        // The path before the query is a top-level one, but the query alone is enough to hide the
        // bar.
        QTest::newRow("query") << QStringLiteral("/analytics?range=7") << false;
        QTest::newRow("notifications") << QStringLiteral("/notifications") << false;
    }

    void bottomNavOnlyOnTopLevelLocations() {
        QFETCH(QString, location);
        QFETCH(bool, shown);
        QCOMPARE(showsBottomNav(location), shown);
    }

    void avatar_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("name") << std::optional<QString>(QStringLiteral("maria")) << QStringLiteral("M");
        // A missing name and an empty one are different cases: no value gives U, an empty string
        // gives T.
        QTest::newRow("no name") << std::optional<QString>() << QStringLiteral("U");
        QTest::newRow("empty name") << std::optional<QString>(QString()) << QStringLiteral("T");
        QTest::newRow("accented") << std::optional<QString>(QStringLiteral("élise")) << QStringLiteral("É");
        // This letter takes two UTF-16 units, so taking the first QChar alone would give half a
        // character.
        QTest::newRow("outside the basic plane")
            << std::optional<QString>(QStringLiteral("𝒜bc")) << QStringLiteral("𝒜");
    }

    void avatar() {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, letter);
        QCOMPARE(avatarLetter(name), letter);
    }

    void workspaceColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("rgba");
        QTest::newRow("colour") << QStringLiteral("#FF8800") << QRgb(0xFFFF8800);
        QTest::newRow("lower case") << QStringLiteral("#00aa11") << QRgb(0xFF00AA11);
        // 0xFF5B4EE8 is the fallback for text that is not a colour; a name such as blue gets it
        // too rather than being looked up.
        QTest::newRow("empty") << QString() << QRgb(0xFF5B4EE8);
        QTest::newRow("name") << QStringLiteral("blue") << QRgb(0xFF5B4EE8);
        QTest::newRow("short form") << QStringLiteral("#FFF") << QRgb(0xFFFFFFFF);
        QTest::newRow("not hex") << QStringLiteral("#GG0000") << QRgb(0xFF5B4EE8);
        // Six characters follow the mark, as in a valid colour, but a number parser that accepts
        // signs would let the plus through.
        QTest::newRow("sign") << QStringLiteral("#+12345") << QRgb(0xFF5B4EE8);
        QTest::newRow("seven digits") << QStringLiteral("FF8800F") << QRgb(0xFF5B4EE8);
        // The rail reads a workspace's colour as its tile does.
        QTest::newRow("no mark") << QStringLiteral("FF8800") << QRgb(0xFFFF8800);
        // Eight digits read as alpha, red, green, blue: 80 is the alpha, then come 11, 22 and 33.
        QTest::newRow("alpha first") << QStringLiteral("#80112233") << QRgb(0x80112233);
    }

    void workspaceColour() {
        QFETCH(QString, text);
        QFETCH(QRgb, rgba);
        // rgba() keeps the alpha, which rgb() would replace with full opacity and so hide a
        // mistake in the alpha-first row.
        QCOMPARE(workspaceColor(text).rgba(), rgba);
    }

    // The selected bottom-bar icon stays visible on every shipped palette: at least 3:1 against
    // the bar with the selected item's tint.
    void selectedBottomBarIconStandsOut_data() {
        QTest::addColumn<QString>("paletteId");
        // The ids are listed by hand, so a palette added to the file is not covered until its id
        // is added here, and an id missing from the file fails the lookup below.
        for (const char* id :
             {"dovizedi", "golden", "azure", "sunlit", "indigo", "arctic", "ocean", "twilight"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }

    void selectedBottomBarIconStandsOut() {
        QFETCH(QString, paletteId);
        const auto palettes = parsePaletteFile(
            AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS)).load(QStringLiteral("config/palettes.json")));
        QVERIFY(palettes);
        const auto found = std::find_if(palettes->cbegin(), palettes->cend(),
                                        [&](const ThemePalette& p) { return p.id == paletteId; });
        QVERIFY(found != palettes->cend());
        const NavigationRules::ShellColors colors = NavigationRules::shellColors(
            [&](const QString& token) { return found->colors.value(token); }, Qt::gray, Qt::gray);
        const QColor icon = NavigationRules::selectedIconColor(colors.accent, colors.active, colors.text);
        QColor bar = colors.accent;
        // The bar is made opaque because it is the bottom layer: nothing beneath it is part of the
        // calculation.
        bar.setAlpha(255);
        const QColor under = blendColors(colors.active, bar, 0.18);
        // An icon that is partly transparent is first blended onto the tinted bar, since the
        // contrast depends on the colour that is seen, not on the stored one.
        QVERIFY2(contrastRatio(blendColors(icon, under, icon.alphaF()), under) >= 3.0,
                 qPrintable(icon.name()));
    }

    // By the usual luminance formula the first pair stands at about 9.6:1 on the bare bar and is
    // kept; the second stands at about 1.6:1, below 3:1, so the text colour is returned.
    void selectedIconKeepsAReadableActiveColour() {
        // A light accent on a dark bar is kept as it is.
        QCOMPARE(NavigationRules::selectedIconColor(QColor(0x202020), QColor(0xF0C040), Qt::white),
                 QColor(0xF0C040));
        // Too close to the bar: the text colour takes its place.
        QCOMPARE(NavigationRules::selectedIconColor(QColor(0x1C0C5B), QColor(0x3D2C8D), QColor(0xF0F0F0)),
                 QColor(0xF0F0F0));
    }
};

TOLVANE_TEST_MAIN(NavigationRulesTest)
#include "tst_navigation_rules.moc"
