#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// Reads the files shipped with the application, with an in-memory cache: <program folder>/assets/
// in a build, <prefix>/share/tolvane/ once installed. The application object makes the one the
// process reads through and installs it (setCurrent); a test installs its own over the source
// tree's assets or a temporary folder, the way a FakeClock takes the clock's place.
class AssetLoader {
public:
    explicit AssetLoader(QString root);
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    // The installed loader; before one is installed (command-line answers, benchmarks), one over
    // defaultRoot().
    static AssetLoader& current();
    // Installs `loader` for the process; nullptr goes back to the default. Not owned.
    static void setCurrent(AssetLoader* loader);

    QString root() const;

    // Absolute path of an asset, e.g. path("config/palettes.json").
    QString path(const QString& relative) const;
    // Contents of an asset; an empty array (and ok = false) when it cannot be read.
    QByteArray load(const QString& relative, bool* ok = nullptr);
    void clearCache();

    // The folder named by TOLVANE_ASSETS, else rootBeside() the running program.
    static QString defaultRoot();
    // Where the assets of a program in `programDir` are: its assets/ folder when there is one,
    // else the installed folder relative to it, else (neither exists) the assets/ folder.
    static QString rootBeside(const QString& programDir);

private:
    const QString _root;
    mutable QMutex _mutex;
    QHash<QString, QByteArray> _cache;
};
