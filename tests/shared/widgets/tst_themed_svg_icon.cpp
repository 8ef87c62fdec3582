/*
 * Builds ThemedSvgIcon widgets on a Registry and checks four things about them: the recoloured SVG
 * text, the painted pixels, the load count and the size hint. The text may arrive after the
 * constructor returns, so the tests wait for it before they sample pixels or parse it. Each
 * Registry is declared ahead of the icons that take it, so it outlives them.
 */
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/asset_loader.h"
#include "shared/widgets/themed_svg_icon.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QImage>
#include <QSvgRenderer>

namespace {
const QString kCheck = QStringLiteral("assets/icons/ui-multi/icon-check-circle.svg");

// The colour of the icon's ring, sampled on its left edge.
QColor ringColour(ThemedSvgIcon& icon) {
    const QImage image = icon.grab().toImage();
    const int side = image.width();
    // The point is a fraction of the grabbed width, so it holds at any pixel ratio: a 48-pixel
    // image is read at (6, 24), a 96-pixel one at (12, 48). The icon has to be square, as the
    // height is never asked for.
    return image.pixelColor(qRound(side * 3.0 / 24.0), side / 2);
}

// A loose match, since edge pixels blend with their surroundings: each channel may be off by 39,
// and 40 fails.
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}
} // namespace

class ThemedSvgIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recoloursWhenThePaletteChanges() {
        Registry registry;
        ThemedSvgIcon icon(registry, kCheck, 48.0);
        icon.resize(48, 48);
        QTRY_VERIFY(!icon.svgText().isEmpty());
        const QColor indigoText = QColor::fromRgba(0xFFF0F0F0);
        QVERIFY2(near(ringColour(icon), indigoText), qPrintable(ringColour(icon).name()));
        // The palette is changed through the provider and the icon is not told, so it has to
        // notice by itself.
        registry.read(currentPaletteIdProvider)->set(QStringLiteral("golden"));
        // The old text is already there, so waiting for non-empty text would pass at once; the new
        // palette's colour shows that the reload is done.
        QTRY_VERIFY(icon.svgText().contains(QLatin1String("#2b1d05")));
        QVERIFY2(near(ringColour(icon), QColor(0x2B, 0x1D, 0x05)), qPrintable(ringColour(icon).name()));
    }

    void overridesWinAndEqualOverridesDoNotReload() {
        Registry registry;
        // Three tokens get the same green, so the check does not hang on which of them colours the
        // ring.
        const ColorOverrides green{{QStringLiteral("color-primary-700"), QStringLiteral("#00ff00")},
                                   {QStringLiteral("color-primary-600"), QStringLiteral("#00ff00")},
                                   {QStringLiteral("color-text-primary"), QStringLiteral("#00ff00")}};
        ThemedSvgIcon icon(registry, kCheck, 48.0, green);
        icon.resize(48, 48);
        QTRY_VERIFY(!icon.svgText().isEmpty());
        QVERIFY(near(ringColour(icon), Qt::green));
        const int loads = icon.loadCount();
        icon.setColorOverrides(ColorOverrides(green)); // equal, newly built
        QCOMPARE(icon.loadCount(), loads);
        icon.setColorOverrides(std::nullopt);
        // Compared without waiting, so a load must be counted before setColorOverrides returns.
        QCOMPARE(icon.loadCount(), loads + 1);
    }

    void sizeAndAsset() {
        Registry registry;
        // With no size and an unknown style name, the hint is expected to be 24 by 24.
        ThemedSvgIcon plain(registry, QStringLiteral("assets/icons/ui-multi/icon-eye-close.svg"),
                            std::nullopt, std::nullopt, QStringLiteral("no_such_style"));
        QTRY_VERIFY(!plain.svgText().isEmpty());
        QCOMPARE(plain.sizeHint(), QSize(24, 24));
        plain.setSize(30.0);
        QCOMPARE(plain.sizeHint(), QSize(30, 30));
        plain.setAssetPath(QStringLiteral("assets/icons/ui-multi/icon-eye-open.svg"));
        // Text from the first asset is already present, so the wait is for one of its path strings
        // to go.
        QTRY_VERIFY(!plain.svgText().contains(QLatin1String("M4 4l16 16")));

        ThemedSvgIcon styled(registry, kCheck, std::nullopt, std::nullopt, QStringLiteral("auth_lock"));
        QTRY_VERIFY(!styled.svgText().isEmpty());
        QCOMPARE(styled.sizeHint(), QSize(64, 64));

        // A missing asset takes no space.
        ThemedSvgIcon missing(registry, QStringLiteral("assets/icons/none.svg"));
        // Read straight after construction, so the zero size must hold before any load could
        // finish.
        QCOMPARE(missing.sizeHint(), QSize(0, 0));
    }

    // Every shipped icon is a drawing the renderer accepts once recoloured; the sheets of all
    // icons in a dark and a light palette are saved for a look by eye when asked for.
    void everyIconRenders() {
        const QString root = AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS)).path(QStringLiteral("icons"));
        QStringList assets;
        QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            assets << QStringLiteral("assets/icons/") + QDir(root).relativeFilePath(it.next());
        // Directory iteration has no fixed order; sorting keeps each icon in the same cell from
        // run to run.
        assets.sort();
        for (const QString& id : {QStringLiteral("indigo"), QStringLiteral("dovizedi")}) {
            Registry registry;
            // Set before any icon exists, so the first load already uses this palette.
            registry.read(currentPaletteIdProvider)->set(id);
            const QColor page = registry.read(currentPaletteTokensProvider)
                                    ->state()
                                    .value(QStringLiteral("color-primary-700"))
                                    .value();
            QWidget sheet;
            sheet.setAutoFillBackground(true);
            QPalette p = sheet.palette();
            p.setColor(QPalette::Window, page);
            sheet.setPalette(p);
            auto* grid = new QGridLayout(&sheet);
            int i = 0;
            for (const QString& asset : std::as_const(assets)) {
                auto* icon =
                    new ThemedSvgIcon(registry, asset, 40.0, std::nullopt, QStringLiteral("settings_theme"));
                QTRY_VERIFY2(!icon->svgText().isEmpty(), qPrintable(asset));
                QVERIFY2(QSvgRenderer(icon->svgText().toUtf8()).isValid(), qPrintable(asset));
                // Ten icons to a row: number 23 lands in row 2, column 3. Adding it also makes the
                // sheet its parent, which then deletes it.
                grid->addWidget(icon, i / 10, i % 10);
                ++i;
            }
            const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
            if (!dir.isEmpty()) {
                // The sheet is never shown, so it must be given its layout's size before it is
                // grabbed.
                sheet.adjustSize();
                sheet.grab().save(QDir(dir).filePath(QStringLiteral("icons-%1.png").arg(id)));
            }
        }
    }
};

TOLVANE_TEST_MAIN(ThemedSvgIconTest)
#include "tst_themed_svg_icon.moc"
