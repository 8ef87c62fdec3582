#pragma once

#include "core/providers/registry.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

// Reads the files shipped with the application, with an in-memory cache: <program folder>/assets/
// in a build, <prefix>/share/tolvane/ once installed.
//
// The application makes one loader at start-up and hands it to the registry (assetLoaderProvider)
// and to whatever it builds before the registry exists; holders and services receive it there or
// through their constructors, so a test gives them a loader over a folder of its own. One loader
// is shared by all of them: its cache means a file is read from disk once.
class AssetLoader final : public QObject {
    Q_OBJECT

public:
    explicit AssetLoader(QString root, QObject* parent = nullptr);

    QString root() const;

    // Absolute path of an asset, e.g. path("config/palettes.json").
    QString path(const QString& relative) const;
    // Contents of an asset; an empty array (and ok = false) when it cannot be read. Safe from
    // any thread.
    QByteArray load(const QString& relative, bool* ok = nullptr) const;
    void clearCache();

    // The folder named by TOLVANE_ASSETS, else rootBeside() the running program.
    static QString defaultRoot();
    // Where the assets of a program in `programDir` are: its assets/ folder when there is one,
    // else the installed folder relative to it, else (neither exists) the assets/ folder.
    static QString rootBeside(const QString& programDir);

    // For the low-level drawing helpers only (tinted icons, glyphs, the images of rich text): they
    // are used across the whole interface, often far from anything that knows the registry, much
    // like Qt's own resource system. The application installs its loader here for as long as its
    // views live; before that (command-line answers, benchmarks) a loader over defaultRoot()
    // answers. Configuration and anything a holder or service reads never comes through here.
    static const AssetLoader& forDrawing();
    // Installs `loader` for the drawing helpers (not owned; nullptr goes back to the default) and
    // returns the one installed before.
    static const AssetLoader* installForDrawing(const AssetLoader* loader);

private:
    const QString _root;
    mutable QMutex _mutex;
    mutable QHash<QString, QByteArray> _cache;
};

// The application's loader. A registry the application did not give one (tests, benchmarks)
// builds its own over defaultRoot() on first read.
extern const Provider<AssetLoader> assetLoaderProvider;
