#pragma once

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

// Saves a grab of a view when TOLVANE_SCREENSHOTS names a folder, so the screens can be looked
// at after a run under a real display. Only then does it wait: the fades and slides run on Qt's
// own animation timers, and the picture should show where they end.
inline void saveScreenshot(QWidget* view, const QString& name) {
    const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(400);
    QDir().mkpath(folder);
    view->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
