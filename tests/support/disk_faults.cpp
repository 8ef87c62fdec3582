/*
 * Makes writes fail by lowering the process's file-size limit or by taking write permission from a
 * folder, and undoes this on destruction. UnwritableFolder picks one of the two; the Linux branch
 * also handles root.
 */
#include "support/disk_faults.h"

#include <QFile>
#include <csignal>

UnwritableFolder::UnwritableFolder(const QString& path, bool full) {
    // The size limit covers the whole process, so the path plays no part here.
    if (full)
        _full = std::make_unique<FileSizeLimit>(8);
    else
        _readOnly = std::make_unique<ReadOnlyFolder>(path);
}

UnwritableFolder::~UnwritableFolder() = default;

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The capabilities that let root write where permission bits say no.
constexpr quint32 kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Switches the override capabilities of the calling thread. The result is true only if the change
// worked and at least one was in effect before, which tells the caller whether there is something
// to restore.
bool setEffectiveOverrides(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const bool had = (data[0].effective & kOverrides) != 0;
    if (on)
        data[0].effective |= kOverrides & data[0].permitted;
    else
        data[0].effective &= ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0 && had;
}
} // namespace

FileSizeLimit::FileSizeLimit(qint64 bytes) {
    // By default this signal ends the process; ignored, the write fails with an error instead.
    _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    _oldSoft = limit.rlim_cur;
    // Only the soft limit moves: a process without privileges could not raise a lowered hard limit
    // again.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(_oldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Put back after the limit, so no write can meet the low limit with the signal active.
    std::signal(SIGXFSZ, _oldHandler);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : _path(path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                    QFileDevice::ExeUser);
    _droppedOverride = geteuid() == 0 && setEffectiveOverrides(false);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (_droppedOverride)
        setEffectiveOverrides(true);
    QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}
#else
FileSizeLimit::FileSizeLimit(qint64) {
}
FileSizeLimit::~FileSizeLimit() = default;
ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : _path(path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}
ReadOnlyFolder::~ReadOnlyFolder() {
    QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
#endif
