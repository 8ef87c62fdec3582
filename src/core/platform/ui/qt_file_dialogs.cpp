/*
 * Each public call builds a dialog with makeDialog, sets its modes and filter, and hands it to
 * run, which opens it and suspends until it finishes. run owns the dialog from there on and turns
 * its result into a path or nullopt. Between makeDialog and run nothing may return early, or the
 * dialog would linger until its parent goes.
 */
#include "core/platform/ui/qt_file_dialogs.h"

#include <QFileDialog>
#include <memory>
#include <qcorosignal.h>

namespace {
// Extensions come without a dot: "mp3" and "wav" give "(*.mp3 *.wav)", one filter matching either.
// An empty list gives an empty string.
QString nameFilter(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return patterns.isEmpty() ? QString() : QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> run(QFileDialog* raw) {
    // deleteLater instead of delete, because the coroutine resumes from the dialog's own finished
    // signal and the dialog may still be running code when the pointer lets go.
    std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> dialog(raw,
                                                                [](QFileDialog* d) { d->deleteLater(); });
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    // A cancelled dialog and an empty selection look the same to the caller.
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}
} // namespace

QtFileDialogs::QtFileDialogs(QWidget* parentWindow, QObject* parent)
    : FileDialogs(parent)
    , _window(parentWindow) {
}

QFileDialog* QtFileDialogs::makeDialog(const QString& title, const QString& directory) {
    auto* dialog = new QFileDialog(_window, title, directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    // Set before the dialog lists anything; it outlives every dialog it serves.
    dialog->setIconProvider(&_icons);
    return dialog;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::openFile(QString title, QStringList extensions) {
    auto* dialog = makeDialog(title, QString());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!extensions.isEmpty())
        dialog->setNameFilter(nameFilter(extensions));
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QString title, QString directory,
                                                            QString proposedName, QStringList extensions) {
    auto* dialog = makeDialog(title, directory);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // The name to save under need not exist yet, which ExistingFile would demand.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(proposedName);
    if (!extensions.isEmpty())
        dialog->setNameFilter(nameFilter(extensions));
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::chooseDirectory(QString title, QString directory) {
    auto* dialog = makeDialog(title, directory);
    dialog->setFileMode(QFileDialog::Directory);
    // Qt honours this option only together with the Directory mode.
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    co_return co_await run(dialog);
}
