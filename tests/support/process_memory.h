#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// A process's memory as the system counts it (Linux), for the tests and benches that bound it.
namespace ProcessMemory {

// A value of /proc/PID/status in bytes ("VmRSS:" what is held now, "VmHWM:" the most held
// since the last reset), of this process when `pid` is 0; -1 when it cannot be read.
inline qint64 status(const char* key, qint64 pid = 0) {
    QFile file(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// From now on the peak ("VmHWM:") of this process counts from what it holds now.
inline void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace ProcessMemory
