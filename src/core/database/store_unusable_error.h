#pragma once

#include "core/database/sql_value.h"

// The store's file cannot be used as it is, and trying again will not change that: it is not a
// database (or not one of this application), it is damaged, something else stands where it
// should be, or a newer version of the application wrote it. The file is left untouched, so that
// nothing more is lost; the user has to move it away or update the application.
class StoreUnusableError final : public DatabaseError {
public:
    enum class Kind {
        // Not a readable database of this application: not a database at all, a folder in its
        // place, truncated, failing the integrity check, or another program's tables.
        Unreadable,
        // Recorded with a schema version newer than this application knows.
        Newer,
        // Deleted, moved away or replaced by another program while this one was using it.
        Replaced,
    };

    StoreUnusableError(Kind kind, const QString& path, const QString& detail, int code = 0)
        : DatabaseError(QStringLiteral("The local data file %1 cannot be used: %2").arg(path, detail), code)
        , _kind(kind)
        , _path(path) {}

    Kind kind() const { return _kind; }
    QString path() const { return _path; }

private:
    Kind _kind;
    QString _path;
};
