#include "support/temp_assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempAssets::TempAssets()
    : _loader(_dir.path())
    , _before(AssetLoader::current()) {
    AssetLoader::setCurrent(&_loader);
}

TempAssets::~TempAssets() {
    AssetLoader::setCurrent(&_before);
}

void TempAssets::write(const QString& relative, const QByteArray& content) {
    const QString path = QDir(_dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    _loader.clearCache();
}
