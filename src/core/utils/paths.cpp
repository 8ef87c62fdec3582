/*
 * Finds the user's documents folder, creating it if needed.
 */
#include "core/utils/paths.h"

#include <QDir>
#include <QStandardPaths>

QString Paths::documents() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a platform answer, a folder under the home directory serves.
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral("Documents"));
    QDir().mkpath(dir);
    return dir;
}
