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

// Asks the system to read the beginning of the store's file into its cache, at once and in the
// background. A start reads the file's header, its schema and the small tables, which lie near
// the beginning, a page at a time; when the file is not in the cache, each of those pages is a
// wait for the disk. Nothing happens when the file is missing or already cached.
void readStoreBeginningAhead(const QString& path);
