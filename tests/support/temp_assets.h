#pragma once

#include "core/utils/asset_loader.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

class Registry;

// A folder of shipped files for one test, so it can ship its own configuration files and icons.
// What the test builds itself takes loader(); a registry is given a loader over the folder with
// installIn(). Declared before what reads it, it outlives them.
class TempAssets {
public:
    TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    AssetLoader& loader() { return _loader; }
    // Puts a loader over the folder in the registry's place for the asset loader (before anything
    // there reads it). The registry owns it.
    void installIn(Registry& registry);

    // Writes (or replaces) one asset, e.g. write("config/fonts.json", ...). Clears the caches of
    // the loaders over the folder.
    void write(const QString& relative, const QByteArray& content);

private:
    QTemporaryDir _dir;
    AssetLoader _loader;
    QList<QPointer<AssetLoader>> _installed;
};
