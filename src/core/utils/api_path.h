#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Refused by the path builder: a segment that is empty, "." or "..".
class InvalidPathSegment : public std::invalid_argument {
public:
    explicit InvalidPathSegment(const QString& what)
        : std::invalid_argument(what.toStdString()) {}
};

// Builds a request path relative to the server's base URL from fixed parts written in code and
// values that came from data (ids, tokens). Every data value becomes exactly one percent-encoded
// path segment, so an id can never add segments, climb out of its place or bring a query along.
//
//     ApiPath("sync/delete").segment(model).segment(serverId).toString()  // "sync/delete/Note/s7/"
class ApiPath {
public:
    // The fixed start, written in code ("sync/delete"); slashes at either end are ignored.
    explicit ApiPath(const QString& fixed = QString());

    // Throws InvalidPathSegment for an empty value, "." and "..".
    ApiPath& segment(const QString& value);
    // With the closing "/" the server's routes expect (default), or without.
    QString toString(bool trailingSlash = true) const;

    // One value as a percent-encoded segment (letters, digits, "-", "_", ".", "~" unchanged).
    static QString encodeSegment(const QString& value);

private:
    QStringList _parts;
};
