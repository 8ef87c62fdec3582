/*
 * Puts a thin SQLite VFS in front of the platform's own and refuses writes once a byte budget is
 * spent. SQLite opens a file through layerOpen, which opens the platform's file in the same block
 * of memory; later calls on that file go through the methods table, and fileWrite first asks the
 * active object's allowWrite. The callbacks get no pointer to the FillingDisk, so they find it and
 * the platform's VFS through the statics below, which have room for one living object at a time.
 */
#include "support/filling_disk.h"

#include <cstring>
#include <sqlite3.h>

namespace {
FillingDisk* active = nullptr;
sqlite3_vfs* platform = nullptr;
sqlite3_vfs* previousDefault = nullptr;
sqlite3_vfs layer;

// The layer's file: its own methods, followed in memory by the platform's file.
struct LayerFile {
    // Has to stay the first member: SQLite knows only the sqlite3_file at the start of the block,
    // and realOf casts that address back to a LayerFile.
    sqlite3_file base;
    // Points just past this struct into the same block, which SQLite allocates, so there is
    // nothing to free for it.
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<LayerFile*>(f)->real;
}

int fileClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Bytes that overwrite old content count as well, since the offset plays no part. Asking
    // before the platform writes means that a refused write leaves the file untouched, not half
    // written.
    if (active && !active->allowWrite(amount))
        return SQLITE_FULL;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileCheckLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Filled by position, so the order has to be that of sqlite3_io_methods. The 3 is the version of
// the table: it tells SQLite that the shared-memory functions (from version 2) and the fetch pair
// (from version 3) are there to call.
const sqlite3_io_methods methods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* own = reinterpret_cast<LayerFile*>(file);
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    // Clears pMethods before the platform's open runs, so that the test below reads null, not
    // leftover memory, when the open fails before setting it.
    std::memset(own->real, 0, size_t(platform->szOsFile));
    const int rc = platform->xOpen(platform, name, own->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set: a failed open leaves it unset.
    own->base.pMethods = own->real->pMethods ? &methods : nullptr;
    return rc;
}
// Like the other layer functions, it hands over platform in place of the VFS it was called with:
// the platform's functions may read private data from their own object, and layer carries none.
int layerDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return platform->xDelete(platform, name, syncDir);
}
int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return platform->xAccess(platform, name, flags, out);
}
int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return platform->xFullPathname(platform, name, size, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) {
    return platform->xDlOpen(platform, name);
}
void layerDlError(sqlite3_vfs*, int size, char* out) {
    platform->xDlError(platform, size, out);
}
// The declaration reads from the inside out: a function of three parameters that returns a pointer
// to a void(void) function, as xDlSym demands.
void (*layerDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return platform->xDlSym(platform, handle, symbol);
}
void layerDlClose(sqlite3_vfs*, void* handle) {
    platform->xDlClose(platform, handle);
}
int layerRandomness(sqlite3_vfs*, int size, char* out) {
    return platform->xRandomness(platform, size, out);
}
int layerSleep(sqlite3_vfs*, int micros) {
    return platform->xSleep(platform, micros);
}
int layerCurrentTime(sqlite3_vfs*, double* out) {
    return platform->xCurrentTime(platform, out);
}
int layerGetLastError(sqlite3_vfs*, int size, char* out) {
    return platform->xGetLastError ? platform->xGetLastError(platform, size, out) : 0;
}
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return platform->xCurrentTimeInt64(platform, out);
}
} // namespace

FillingDisk::FillingDisk() {
    // The store opens its file through "unix-excl" by name where there is one: the layer takes
    // that name, ahead of the platform's layer of the same name.
    if (!platform)
        platform = sqlite3_vfs_find("unix-excl");
    // Where no VFS is called "unix-excl", the layer wraps the default one and takes its name
    // instead.
    if (!platform)
        platform = sqlite3_vfs_find(nullptr);
    // Has to be read before the layer is registered, or it would be the layer itself. It can
    // differ from platform, which is looked up by name.
    previousDefault = sqlite3_vfs_find(nullptr);
    std::memset(&layer, 0, sizeof layer);
    layer.iVersion = 2;
    // SQLite allocates this many bytes per file, so it must cover both parts: with a 16-byte
    // LayerFile and a platform file of 120 bytes, 136. With less, layerOpen would write past the
    // block.
    layer.szOsFile = int(sizeof(LayerFile)) + platform->szOsFile;
    layer.mxPathname = platform->mxPathname;
    layer.zName = platform->zName;
    layer.xOpen = layerOpen;
    layer.xDelete = layerDelete;
    layer.xAccess = layerAccess;
    layer.xFullPathname = layerFullPathname;
    layer.xDlOpen = layerDlOpen;
    layer.xDlError = layerDlError;
    layer.xDlSym = layerDlSym;
    layer.xDlClose = layerDlClose;
    layer.xRandomness = layerRandomness;
    layer.xSleep = layerSleep;
    layer.xCurrentTime = layerCurrentTime;
    layer.xGetLastError = layerGetLastError;
    layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    active = this;
    // The 1 makes the layer the default and puts it at the head of SQLite's list, so a search by
    // the shared name meets it before the platform's VFS.
    sqlite3_vfs_register(&layer, 1);
}

FillingDisk::~FillingDisk() {
    sqlite3_vfs_unregister(&layer);
    // Once the default is unregistered, SQLite picks some other VFS; registering the earlier one
    // again settles which. A VFS already in the list is moved, not added twice.
    sqlite3_vfs_register(previousDefault, 1);
    active = nullptr;
}

void FillingDisk::fillAfter(qint64 bytes, int refusals) {
    _left = bytes;
    _refusalsLeft = refusals;
    // Set last, so that a write on another thread that sees the limit also sees the new budget.
    // The count of refused writes is not reset and runs on over several calls.
    _limited = true;
}

void FillingDisk::free() {
    _limited = false;
}

bool FillingDisk::allowWrite(qint64 bytes) {
    if (!_limited.load())
        return true;
    // fetch_sub gives the value before the subtraction, so a write passes only if all of it fits.
    // After fillAfter(10000, 2), writes of 4096 find 10000 and 5904 and pass; the third finds 1808
    // and is refused, and so is the fourth; the fifth lifts the limit.
    if (_left.fetch_sub(bytes) >= bytes)
        return true;
    // Undoes the overdraft, and gives up what was left: after a refusal, even a small write that
    // would have fitted is refused.
    _left = 0;
    if (_refusalsLeft.load() == 0) {
        _limited = false;
        return true;
    }
    // A negative count is neither zero nor lowered, so refusals go on until free() is called.
    if (_refusalsLeft.load() > 0)
        --_refusalsLeft;
    ++_refused;
    return false;
}
