#pragma once

#include <QtGlobal>
#include <atomic>

// A disk that fills up under the store: while an object lives, every SQLite connection opened
// (by default or through "unix-excl", as the store opens its file) goes through a file layer of
// its own, which passes everything on to the platform's until the
// test says the disk is full. From then on every write that would grow a file's content fails as
// a full disk does (SQLITE_FULL), until the test frees space again. Connections opened before the
// object was made are not affected.
class FillingDisk {
public:
    FillingDisk();
    ~FillingDisk();
    FillingDisk(const FillingDisk&) = delete;
    FillingDisk& operator=(const FillingDisk&) = delete;

    // Lets `bytes` more bytes be written (in all files), then fails the next `refusals` writes
    // (every further write when negative), as a disk that another program fills and then frees.
    void fillAfter(qint64 bytes, int refusals = -1);
    // The disk has room again.
    void free();
    // Writes refused since the disk filled.
    int refusedWrites() const { return _refused.load(); }

    // Called by the file layer: whether a write of `bytes` may go ahead.
    bool allowWrite(qint64 bytes);

private:
    std::atomic<bool> _limited{false};
    std::atomic<qint64> _left{0};
    std::atomic<int> _refused{0};
    std::atomic<int> _refusalsLeft{-1};
};
