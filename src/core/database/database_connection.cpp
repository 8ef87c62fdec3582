/*
 * Holds just a path, where an empty one means the application's file, so atPath with an empty
 * string resolves the same way as inDocuments.
 */
#include "core/database/database_connection.h"

#include "core/utils/paths.h"

#include <QDir>

DatabaseConnection DatabaseConnection::inDocuments() {
    return DatabaseConnection();
}

DatabaseConnection DatabaseConnection::atPath(const QString& path) {
    DatabaseConnection c;
    c._path = path;
    return c;
}

QString DatabaseConnection::resolvePath() const {
    if (!_path.isEmpty())
        return _path;
    return QDir(Paths::documents()).filePath(QStringLiteral("tolvane_db.db"));
}

DatabaseConnection openConnection() {
    return DatabaseConnection::inDocuments();
}
