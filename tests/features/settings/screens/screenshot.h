#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves a grab of a view when TOLVANE_SCREENSHOTS names a folder, so the screens can be looked
// at after a run under a real display.
inline void saveScreenshot(QWidget* view, const QString& name) {
    const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    view->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
