#include "support/temp_assets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempAssets::TempAssets()
    : m_loader(m_dir.path())
    , m_before(AssetLoader::current()) {
    AssetLoader::setCurrent(&m_loader);
}

TempAssets::~TempAssets() {
    AssetLoader::setCurrent(&m_before);
}

void TempAssets::write(const QString& relative, const QByteArray& content) {
    const QString path = QDir(m_dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    m_loader.clearCache();
}
