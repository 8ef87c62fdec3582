#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// Reads the files shipped with the application, with an in-memory cache: <program folder>/assets/
// in a build, <prefix>/share/tolvane/ once installed. Tests point the root at the source tree's
// assets.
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

    // Where the assets of a program in `programDir` are: its assets/ folder when there is one,
    // else the installed folder relative to it, else (neither exists) the assets/ folder.
    static QString rootBeside(const QString& programDir);

private:
    AssetLoader();

    mutable QMutex m_mutex;
    QString m_root;
    QHash<QString, QByteArray> m_cache;
};
