#include "core/utils/asset_loader.h"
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
};

TOLVANE_TEST_MAIN(AssetLoaderTest)
#include "tst_asset_loader.moc"
