#include "support/temp_assets.h"

#include "core/utils/asset_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempAssets::TempAssets()
    : m_oldRoot(AssetLoader::instance().root()) {
    AssetLoader::instance().setRoot(m_dir.path());
}

TempAssets::~TempAssets() {
    AssetLoader::instance().setRoot(m_oldRoot);
}

void TempAssets::write(const QString& relative, const QByteArray& content) {
    const QString path = QDir(m_dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    AssetLoader::instance().clearCache();
}
