/*
 * Writes to a temporary file through QSaveFile and lets it replace the target only after the
 * permissions, the whole write and the flush have succeeded.
 */
#include "core/utils/whole_file.h"

#include "core/utils/disk_full.h"

#include <QSaveFile>

namespace WholeFile {

namespace {
Result wholeFileFailure(QSaveFile& file) {
    // The error is read before cancelWriting(), so that the result describes the failure that led
    // here.
    Result result{false, file.errorString(), DiskFull::refused(file)};
    // Once cancelled, the temporary file is discarded and the target keeps its old content.
    file.cancelWriting();
    return result;
}
} // namespace

Result write(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result{false, file.errorString(), DiskFull::refused(file)};
    if (permissions && !file.setPermissions(permissions))
        return wholeFileFailure(file);
    // flush() is where a buffered write meets the disk; its failure must stop the commit.
    if (!DiskFull::writeAll(file, content.constData(), content.size()) || !DiskFull::flush(file) ||
        file.error() != QFileDevice::NoError)
        return wholeFileFailure(file);
    if (!file.commit())
        return Result{false, file.errorString(), DiskFull::refused(file)};
    return Result{true, QString(), false};
}

} // namespace WholeFile
