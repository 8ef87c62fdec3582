#pragma once

#include "core/providers/registry.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcorotask.h>

// The system's file dialogs. Each returns the chosen absolute path, or nothing when the user
// cancels.
class FileDialogs : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens one existing file whose extension is one of `extensions` (without dots, e.g. "json").
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) = 0;
    // Chooses where to save, starting at `directory` with `proposedName`.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString directory,
                                                         QString proposedName, QStringList extensions) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseDirectory(QString title, QString directory) = 0;
};

// Answers every dialog with "cancelled": what the logic has when no window set up real dialogs
// (the application puts its Qt dialogs in place of this at start-up).
class NoFileDialogs final : public FileDialogs {
    Q_OBJECT

public:
    using FileDialogs::FileDialogs;

    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString directory, QString proposedName,
                                                 QStringList extensions) override;
    QCoro::Task<std::optional<QString>> chooseDirectory(QString title, QString directory) override;
};

extern const Provider<FileDialogs> fileDialogsProvider;
