#pragma once

#include "core/platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

// Non-blocking Qt file dialogs, awaited through their finished signal.
class QtFileDialogs final : public FileDialogs {
    Q_OBJECT

public:
    explicit QtFileDialogs(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    void setParentWindow(QWidget* window) { m_window = window; }

    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString directory, QString proposedName,
                                                 QStringList extensions) override;
    QCoro::Task<std::optional<QString>> chooseDirectory(QString title, QString directory) override;

private:
    QPointer<QWidget> m_window;
};
