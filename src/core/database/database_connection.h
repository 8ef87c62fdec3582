#pragma once

#include <QString>

// Where the store's file lives. Resolving it is left to the worker's opening, so building a
// connection touches nothing.
class DatabaseConnection {
public:
    // The application's file: "tolvane_db.db" in the user's documents folder.
    static DatabaseConnection inDocuments();
    // Any other file (tests, benchmarks).
    static DatabaseConnection atPath(const QString& path);

    // Asks the platform for the documents folder when the file is the application's.
    QString resolvePath() const;

private:
    QString _path;
};

// A connection that opens itself when the store first uses it.
DatabaseConnection openConnection();
