#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// Reads the files shipped under <application folder>/assets/, with an in-memory cache. Tests
// point the root at the source tree's assets.
class AssetLoader {
public:
    static AssetLoader& instance();

    void setRoot(const QString& root);
    QString root() const;

    // Absolute path of an asset, e.g. path("config/palettes.json").
    QString path(const QString& relative) const;
    // Contents of an asset; an empty array (and ok = false) when it cannot be read.
    QByteArray load(const QString& relative, bool* ok = nullptr);
    void clearCache();

private:
    AssetLoader();

    mutable QMutex m_mutex;
    QString m_root;
    QHash<QString, QByteArray> m_cache;
};
