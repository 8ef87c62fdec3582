#pragma once

#include <QString>
#include <QtGlobal>

// Keeps every other process's SQLite connection off the store's file while it is held: a write
// lock on the byte each SQLite client locks on its way to reading or writing a database. With no
// way in, no other client can find the store's write-ahead log "unused", checkpoint it and delete
// it under the running application, nor write into the file.
//
// The lock belongs to the guard's own open file description, not to the process. SQLite's own
// locks are per process, and POSIX drops all of them the moment any descriptor of the file is
// closed anywhere in the process (a file dialog reading the file's first bytes to name its type
// was enough); this one stays until the guard is released. Connections of one process to one
// file share one lock. Where the system has no such locks the guard holds nothing.
class StoreFileGuard final {
public:
    // Waits up to `waitMs` for another process to let go of the file; throws DatabaseError with
    // SQLite's busy code when it does not.
    StoreFileGuard(const QString& path, int waitMs);
    ~StoreFileGuard();
    StoreFileGuard(const StoreFileGuard&) = delete;
    StoreFileGuard& operator=(const StoreFileGuard&) = delete;

private:
    quint64 _device = 0;
    quint64 _inode = 0;
    bool _held = false;
};
