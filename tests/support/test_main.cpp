/*
 * Prepares the process environment ahead of the application object, because the platform plugin is
 * chosen from it when that object is built.
 */
#include "support/test_main.h"

#include "core/utils/asset_loader.h"
#include "core/utils/delay_scale.h"

#include <QDir>
#include <QTemporaryDir>

void TestSupport::prepareProcess() {
    // Static, so the folder lasts until the process exits instead of vanishing when this function
    // returns.
    static QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    // A platform set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DelayScale::setMsPerSecond(1.0);
    // A registry's own asset loader reads the source tree's assets, as do the drawing helpers.
    if (qEnvironmentVariableIsEmpty("TOLVANE_ASSETS"))
        qputenv("TOLVANE_ASSETS", TOLVANE_SOURCE_ASSETS);
    // Static as well, since only its address is handed on.
    static const AssetLoader sourceAssets(QStringLiteral(TOLVANE_SOURCE_ASSETS));
    AssetLoader::installForDrawing(&sourceAssets);
}
