#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the asset loader at a temporary folder for its lifetime, so a test can ship its own
// configuration files and icons; the source tree's assets come back afterwards.
class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes (or replaces) one asset, e.g. write("config/fonts.json", ...). Clears the loader's cache.
    void write(const QString& relative, const QByteArray& content);

private:
    QTemporaryDir m_dir;
    QString m_oldRoot;
};
