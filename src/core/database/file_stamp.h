#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What a path points at right now. Two stamps name the same file when device and inode match;
// size and modification time tell whether it changed.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    // Nothing when no file is there.
    static std::optional<FileStamp> of(const QString& path);

    bool sameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileStamp&) const = default;
};
