/*
 * Answers each request with an empty optional without suspending, so the returned task is already
 * finished and the caller goes on as after a cancel.
 */
#include "core/platform/file_dialogs.h"

QCoro::Task<std::optional<QString>> NoFileDialogs::openFile(QString title, QStringList extensions) {
    Q_UNUSED(title)
    Q_UNUSED(extensions)
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NoFileDialogs::saveFile(QString title, QString directory,
                                                            QString proposedName, QStringList extensions) {
    Q_UNUSED(title)
    Q_UNUSED(directory)
    Q_UNUSED(proposedName)
    Q_UNUSED(extensions)
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NoFileDialogs::chooseDirectory(QString title, QString directory) {
    Q_UNUSED(title)
    Q_UNUSED(directory)
    co_return std::nullopt;
}

// The explicit return type gives the provider the interface, so its readers don't depend on which
// implementation is made.
const Provider<FileDialogs> fileDialogsProvider(QStringLiteral("fileDialogsProvider"),
                                                [](Registry&) -> FileDialogs* { return new NoFileDialogs; });
