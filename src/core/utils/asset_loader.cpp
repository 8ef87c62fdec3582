/*
 * Reads asset files below a root folder and keeps their bytes in a cache keyed by relative path,
 * with a mutex around each cache access. The root comes from the environment, the program's folder
 * or a relative fallback. Drawing code reaches a loader through one atomic pointer, which
 * installForDrawing() swaps and forDrawing() reads; a default loader answers while it is null.
 */
#include "core/utils/asset_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

namespace {
// Installed before the first frame; read from the threads that draw icons and images as well.
std::atomic<const AssetLoader*> g_drawing = nullptr;
} // namespace

AssetLoader::AssetLoader(QString root, QObject* parent)
    : QObject(parent)
    , _root(std::move(root)) {
}

const AssetLoader& AssetLoader::forDrawing() {
    if (const AssetLoader* loader = g_drawing.load())
        return *loader;
    // Built on the first call that finds no installed loader; its root stays what defaultRoot()
    // gave then.
    static const AssetLoader fallback(defaultRoot());
    return fallback;
}

const AssetLoader* AssetLoader::installForDrawing(const AssetLoader* loader) {
    return g_drawing.exchange(loader);
}

QString AssetLoader::defaultRoot() {
    const QString env = qEnvironmentVariable("TOLVANE_ASSETS");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs an application object; without one the result is relative to the
    // working directory.
    if (QCoreApplication::instance())
        return rootBeside(QCoreApplication::applicationDirPath());
    return QStringLiteral("assets");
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

QString AssetLoader::root() const {
    return _root;
}

QString AssetLoader::path(const QString& relative) const {
    return QDir(_root).filePath(relative);
}

QByteArray AssetLoader::load(const QString& relative, bool* ok) const {
    {
        QMutexLocker lock(&_mutex);
        auto it = _cache.constFind(relative);
        if (it != _cache.constEnd()) {
            if (ok)
                *ok = true;
            return it.value();
        }
    }
    // Read outside the lock, so a slow disk does not hold up other threads. Two of them may read
    // the same file at once; the second insert replaces the first. A file that fails to open is
    // not cached and is tried again next time.
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    const QByteArray data = file.readAll();
    QMutexLocker lock(&_mutex);
    _cache.insert(relative, data);
    if (ok)
        *ok = true;
    return data;
}

void AssetLoader::clearCache() {
    QMutexLocker lock(&_mutex);
    _cache.clear();
}

const Provider<AssetLoader> assetLoaderProvider(QStringLiteral("assetLoaderProvider"), [](Registry&) {
    return new AssetLoader(AssetLoader::defaultRoot());
});
