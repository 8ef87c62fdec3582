#include "core/utils/asset_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

AssetLoader& AssetLoader::instance() {
    static AssetLoader loader;
    return loader;
}

AssetLoader::AssetLoader() {
    const QString env = qEnvironmentVariable("TOLVANE_ASSETS");
    if (!env.isEmpty())
        m_root = env;
    else if (QCoreApplication::instance())
        m_root = rootBeside(QCoreApplication::applicationDirPath());
    else
        m_root = QStringLiteral("assets");
}

QString AssetLoader::rootBeside(const QString& programDir) {
    const QDir dir(programDir);
    const QString built = dir.filePath(QStringLiteral("assets"));
    if (QFileInfo(built).isDir())
        return built;
    // Installed, the program sits in <prefix>/bin and its assets in <prefix>/share/tolvane. The
    // path is taken from the program's own place, so a moved or unpacked tree works as well.
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral(TOLVANE_INSTALLED_ASSETS)));
    if (QFileInfo(installed).isDir())
        return installed;
    return built;
}

void AssetLoader::setRoot(const QString& root) {
    QMutexLocker lock(&m_mutex);
    m_root = root;
    m_cache.clear();
}

QString AssetLoader::root() const {
    QMutexLocker lock(&m_mutex);
    return m_root;
}

QString AssetLoader::path(const QString& relative) const {
    QMutexLocker lock(&m_mutex);
    return QDir(m_root).filePath(relative);
}

QByteArray AssetLoader::load(const QString& relative, bool* ok) {
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_cache.constFind(relative);
        if (it != m_cache.constEnd()) {
            if (ok)
                *ok = true;
            return it.value();
        }
    }
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray data = file.readAll();
    QMutexLocker lock(&m_mutex);
    m_cache.insert(relative, data);
    if (ok)
        *ok = true;
    return data;
}

void AssetLoader::clearCache() {
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}
