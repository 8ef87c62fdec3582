#pragma once

#include "core/platform/file_dialogs.h"
#include "core/platform/ui/name_only_file_icon_provider.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

// Non-blocking Qt file dialogs, awaited through their finished signal. Always Qt's own dialog,
// never the platform's: only Qt's lets the application decide how listed files are typed (by
// name, see NameOnlyFileIconProvider), and the store's files sit in the documents folder that
// these dialogs open on.
class QtFileDialogs final : public FileDialogs {
    Q_OBJECT

public:
    explicit QtFileDialogs(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    void setParentWindow(QWidget* window) { _window = window; }

    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString directory, QString proposedName,
                                                 QStringList extensions) override;
    QCoro::Task<std::optional<QString>> chooseDirectory(QString title, QString directory) override;

private:
    QFileDialog* makeDialog(const QString& title, const QString& directory);

    QPointer<QWidget> _window;
    NameOnlyFileIconProvider _icons;
};
