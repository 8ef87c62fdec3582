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

    // A test's own files stand in for the shipped ones while it runs, and only then.
    void anInstalledLoaderIsReadUntilItGoes() {
        AssetLoader& before = AssetLoader::current();
        {
            TempAssets assets;
            assets.write(QStringLiteral("config/website.json"), QByteArrayLiteral("{\"x\": 1}"));
            QCOMPARE(AssetLoader::current().load(QStringLiteral("config/website.json")),
                     QByteArrayLiteral("{\"x\": 1}"));
            QVERIFY(&AssetLoader::current() != &before);
        }
        QCOMPARE(&AssetLoader::current(), &before);
        bool ok = false;
        QVERIFY(AssetLoader::current().load(QStringLiteral("config/website.json"), &ok) !=
                QByteArrayLiteral("{\"x\": 1}"));
        QVERIFY(ok);
    }
};

TOLVANE_TEST_MAIN(AssetLoaderTest)
#include "tst_asset_loader.moc"
