#pragma once

#include <QtGlobal>

class QFileDevice;
class QIODevice;

// A write refused for want of room, however it shows, so that every place that writes tells it
// alike ("The disk is full."): the disk or the user's share of it is full, or the file may grow
// no larger (the limit of the process or of the file system). The store tells it by SQLite's own
// code (DatabaseError::diskFull).
namespace DiskFull {

// Whether a system error number (errno) means no room.
bool isNoRoom(int code);
// After a failed write or flush of `file`: whether it was refused for want of room. Qt names a
// full disk by ResourceError; the other causes only by the system's text for them.
bool refused(const QFileDevice& file);
// Writes all of `size` bytes. A disk that fills part-way first takes a short write without any
// error; only writing the rest meets the error that names the cause (refused() reads it). False
// when not all went.
bool writeAll(QIODevice& device, const char* data, qint64 size);
// Flushes a buffered file, trying once more after a short write so that the cause shows.
bool flush(QFileDevice& file);

} // namespace DiskFull
