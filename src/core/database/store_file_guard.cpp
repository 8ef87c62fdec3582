#include "core/database/store_file_guard.h"

#include "core/database/sql_value.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <sqlite3.h>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
namespace {
// SQLite's pending byte: every client takes it (shared) to start reading and (exclusive) to
// write, check point or delete the log. Holding it exclusively keeps them all out.
constexpr off_t kPendingByte = 0x40000000;
constexpr int kRetryPauseMs = 10;

struct Held {
    int fd = -1;
    int users = 0;
};

QMutex& heldMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QPair<quint64, quint64>, Held>& heldLocks() {
    static QHash<QPair<quint64, quint64>, Held> locks;
    return locks;
}

bool lockPendingByte(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}
} // namespace
#endif

StoreFileGuard::StoreFileGuard(const QString& path, int waitMs) {
#ifdef Q_OS_LINUX
    const QByteArray native = QFile::encodeName(path);
    // A file that may only be read gets a shared lock: others may read it too, but none can
    // write, check point or delete its log.
    short type = F_WRLCK;
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        type = F_RDLCK;
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0)
        throw DatabaseError(QStringLiteral("Cannot lock the database file %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                            SQLITE_CANTOPEN);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        throw DatabaseError(QStringLiteral("Cannot lock the database file %1").arg(path), SQLITE_CANTOPEN);
    }
    _device = quint64(st.st_dev);
    _inode = quint64(st.st_ino);
    // Held while waiting too: a second store of this process on the same file waits for the
    // first one's lock and then shares it.
    QMutexLocker lock(&heldMutex());
    const QPair<quint64, quint64> key{_device, _inode};
    if (auto it = heldLocks().find(key); it != heldLocks().end()) {
        ::close(fd);
        ++it->users;
        _held = true;
        return;
    }
    const QDeadlineTimer deadline(waitMs);
    while (!lockPendingByte(fd, type)) {
        const int error = errno;
        if (error != EAGAIN && error != EACCES) {
            // A system without descriptor locks: the store still works with SQLite's own locks.
            ::close(fd);
            qWarning("The database file %s cannot be guarded: %s", native.constData(), std::strerror(error));
            return;
        }
        if (deadline.hasExpired()) {
            ::close(fd);
            throw DatabaseError(QStringLiteral("database is locked by another program: ") + path,
                                SQLITE_BUSY);
        }
        // Another client passes the byte on its way to a lock; it is free again in moments.
        QThread::msleep(kRetryPauseMs);
    }
    heldLocks().insert(key, Held{fd, 1});
    _held = true;
#else
    Q_UNUSED(path)
    Q_UNUSED(waitMs)
#endif
}

StoreFileGuard::~StoreFileGuard() {
#ifdef Q_OS_LINUX
    if (!_held)
        return;
    QMutexLocker lock(&heldMutex());
    auto it = heldLocks().find({_device, _inode});
    if (it == heldLocks().end() || --it->users > 0)
        return;
    ::close(it->fd);
    heldLocks().erase(it);
#endif
}
