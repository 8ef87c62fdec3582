#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Faults of the disk that tests can cause without special devices. Both act on the calling
// process (or thread) for their lifetime and restore what was there before.

// Makes every write past `bytes` fail, as a full disk does: the kernel refuses to let any file
// grow beyond the limit (the signal it would send is ignored meanwhile). A buffered writer sees
// the failure only when it flushes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    quint64 _oldSoft = 0;
    void (*_oldHandler)(int) = nullptr;
};

// A folder whose files cannot be created, renamed or removed. Tests run as root in CI, and root
// ignores permission bits, so the calling thread also gives up its power to override them
// while the object lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString _path;
    bool _droppedOverride = false;
};

// A folder that cannot take a new file's content while the object lives: as on a full disk
// (`full`: the file-size limit at a few bytes, for the whole process) or as a read-only folder.
class UnwritableFolder {
public:
    UnwritableFolder(const QString& path, bool full);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::unique_ptr<FileSizeLimit> _full;
    std::unique_ptr<ReadOnlyFolder> _readOnly;
};
