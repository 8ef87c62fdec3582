#pragma once

#include "core/utils/asset_loader.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Installs an asset loader over a temporary folder for its lifetime, so a test can ship its own
// configuration files and icons; the loader installed before comes back afterwards.
class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes (or replaces) one asset, e.g. write("config/fonts.json", ...). Clears the loader's cache.
    void write(const QString& relative, const QByteArray& content);

private:
    QTemporaryDir _dir;
    AssetLoader _loader;
    AssetLoader& _before;
};
