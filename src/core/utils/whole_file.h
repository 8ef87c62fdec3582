#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes a whole file so that it ends up either with the new content or unchanged. QSaveFile
// alone is not enough: its writes are buffered, and a failure that only shows when the buffer
// is flushed (a full disk, a file-size limit) is not seen by commit(), which would then rename
// a short temporary file over the good one. Here every write is flushed and checked first.
namespace WholeFile {

struct Result {
    bool ok = false;
    // Why the write failed, for logs and messages; empty on success.
    QString error;
    // It failed for want of room (DiskFull): "The disk is full." to the user.
    bool diskFull = false;
    explicit operator bool() const { return ok; }
};

// Replaces the file's content. `permissions` (when not empty) is applied to the new file before
// it takes the old one's place, so a file that holds secrets is never readable by others.
Result write(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions = {});

} // namespace WholeFile
