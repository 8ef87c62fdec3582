#include "core/utils/disk_full.h"

#include <QFileDevice>
#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
#ifdef EDQUOT
constexpr std::array kNoRoomErrors{ENOSPC, EFBIG, EDQUOT};
#else
constexpr std::array kNoRoomErrors{ENOSPC, EFBIG};
#endif
} // namespace

namespace DiskFull {

bool isNoRoom(int code) {
    return std::find(kNoRoomErrors.begin(), kNoRoomErrors.end(), code) != kNoRoomErrors.end();
}

bool refused(const QFileDevice& file) {
    if (file.error() == QFileDevice::ResourceError)
        return true;
    // Qt keeps no error number: its text is the system's own for the error met (strerror).
    const QString why = file.errorString();
    for (const int code : kNoRoomErrors) {
        if (why == QString::fromLocal8Bit(std::strerror(code)).trimmed())
            return true;
    }
    return false;
}

bool writeAll(QIODevice& device, const char* data, qint64 size) {
    qint64 written = 0;
    bool retried = false;
    while (written < size) {
        const qint64 step = device.write(data + written, size - written);
        if (step > 0) {
            written += step;
            continue;
        }
        // A buffered file fails this write when the flush of what it held before was short; the
        // next one meets the cause.
        if (std::exchange(retried, true))
            return false;
    }
    return true;
}

bool flush(QFileDevice& file) {
    return file.flush() || file.flush();
}

} // namespace DiskFull
