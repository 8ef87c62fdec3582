/*
 * Keeps test assets in a temporary directory, and after each write clears the caches of its own
 * loader and the installed ones, which would otherwise keep earlier content.
 */
#include "support/temp_assets.h"

#include "core/providers/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempAssets::TempAssets()
    : _loader(_dir.path()) {
}

void TempAssets::installIn(Registry& registry) {
    auto* loader = new AssetLoader(_dir.path());
    _installed << loader;
    registry.override(assetLoaderProvider, loader);
}

void TempAssets::write(const QString& relative, const QByteArray& content) {
    const QString path = QDir(_dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    _loader.clearCache();
    // A loader deleted since it was installed reads as null here and is skipped.
    for (const QPointer<AssetLoader>& installed : std::as_const(_installed)) {
        if (installed)
            installed->clearCache();
    }
}
