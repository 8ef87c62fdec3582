#include "core/utils/whole_file.h"

#include <QSaveFile>

namespace WholeFile {

Result write(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result{false, file.errorString()};
    if (permissions && !file.setPermissions(permissions)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Result{false, error};
    }
    // flush() is where a buffered write meets the disk; its failure must stop the commit. A
    // disk that fills part-way first takes a short write without any error; only writing the
    // rest meets the error that names the cause.
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 step = file.write(content.constData() + written, content.size() - written);
        if (step <= 0)
            break;
        written += step;
    }
    if (written != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Result{false, error};
    }
    if (!file.commit())
        return Result{false, file.errorString()};
    return Result{true, QString()};
}

} // namespace WholeFile
