#include "core/providers/registry.h"
#include "core/utils/asset_loader.h"
#include "support/temp_assets.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>

// Where the program finds its assets: beside itself in a build, under the install prefix once
// installed, wherever that tree has been put.
class AssetLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rootBesideTheProgram_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("root");
        QTest::newRow("build") << QStringList{"build/bin/assets"} << "build/bin"
                               << "build/bin/assets";
        QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/tolvane"} << "usr/bin"
                                   << "usr/share/tolvane";
        QTest::newRow("a build folder wins over an installed tree")
            << QStringList{"p/bin/assets", "p/share/tolvane"} << "p/bin"
            << "p/bin/assets";
        QTest::newRow("neither: beside the program") << QStringList{"opt/bin"} << "opt/bin"
                                                     << "opt/bin/assets";
    }

    void rootBesideTheProgram() {
        QFETCH(QStringList, folders);
        QFETCH(QString, program);
        QFETCH(QString, root);
        QTemporaryDir top;
        for (const QString& folder : folders)
            QVERIFY(QDir(top.path()).mkpath(folder));
        QCOMPARE(AssetLoader::rootBeside(QDir(top.path()).filePath(program)),
                 QDir(top.path()).filePath(root));
    }

    // A registry given a test's files reads them, a change included; one given none reads the
    // shipped files, and the drawing helpers' loader is not touched by either.
    void aRegistryReadsTheLoaderItWasGiven() {
        const AssetLoader* drawing = &AssetLoader::forDrawing();
        const QString website = QStringLiteral("config/website.json");
        TempAssets assets;
        assets.write(website, QByteArrayLiteral("{\"x\": 1}"));
        Registry given;
        assets.installIn(given);
        QCOMPARE(given.read(assetLoaderProvider)->load(website), QByteArrayLiteral("{\"x\": 1}"));
        assets.write(website, QByteArrayLiteral("{\"x\": 2}"));
        QCOMPARE(given.read(assetLoaderProvider)->load(website), QByteArrayLiteral("{\"x\": 2}"));
        QCOMPARE(assets.loader().load(website), QByteArrayLiteral("{\"x\": 2}"));

        Registry own;
        bool ok = false;
        QVERIFY(own.read(assetLoaderProvider)->load(website, &ok) != QByteArrayLiteral("{\"x\": 2}"));
        QVERIFY(ok);
        QCOMPARE(&AssetLoader::forDrawing(), drawing);
    }

    // The drawing helpers read the installed loader until the one before it comes back.
    void theDrawingLoaderIsReadUntilItGoes() {
        const AssetLoader* before = &AssetLoader::forDrawing();
        TempAssets assets;
        assets.write(QStringLiteral("icons/x.svg"), QByteArrayLiteral("<svg/>"));
        QCOMPARE(AssetLoader::installForDrawing(&assets.loader()), before);
        QCOMPARE(AssetLoader::forDrawing().load(QStringLiteral("icons/x.svg")), QByteArrayLiteral("<svg/>"));
        QCOMPARE(AssetLoader::installForDrawing(before), &assets.loader());
        QCOMPARE(&AssetLoader::forDrawing(), before);
    }
};

TOLVANE_TEST_MAIN(AssetLoaderTest)
#include "tst_asset_loader.moc"
