/*
 * Keeps a one-line text beside the database with the file's device, inode, size and modification
 * time as of its last close. markOpen deletes that text, markClosed writes it anew, and
 * closedCleanlyAndUnchanged compares it with a fresh stamp, so the check has to come before
 * markOpen.
 */
#include "core/database/store_session_record.h"

#include "core/database/file_stamp.h"
#include "core/utils/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace StoreSessionRecord {

namespace {
constexpr qint64 kMaxRecordBytes = 256;

QString stampText(const FileStamp& stamp) {
    return QStringLiteral("closed %1 %2 %3 %4\n")
        .arg(stamp.device)
        .arg(stamp.inode)
        .arg(stamp.size)
        .arg(stamp.modifiedNs);
}
} // namespace

// Only the last suffix is replaced: "a.b.db" gives "a.b.state" in the same folder.
QString pathFor(const QString& databasePath) {
    const QFileInfo file(databasePath);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".state"));
}

bool closedCleanlyAndUnchanged(const QString& databasePath) {
    QFile record(pathFor(databasePath));
    if (!record.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = record.read(kMaxRecordBytes);
    const std::optional<FileStamp> now = FileStamp::of(databasePath);
    // A log beside the file may hold commits the main file lacks, so a matching stamp alone is not
    // enough.
    if (!now || FileStamp::of(databasePath + QStringLiteral("-wal")))
        return false;
    return QString::fromLatin1(text) == stampText(*now);
}

void markOpen(const QString& databasePath) {
    const QString path = pathFor(databasePath);
    if (QFile::exists(path) && !QFile::remove(path))
        qWarning("The store's session record %s could not be removed", qPrintable(path));
}

void markClosed(const QString& databasePath) {
    const std::optional<FileStamp> now = FileStamp::of(databasePath);
    // Without a stamp nothing is written, and a missing record makes the next check answer false.
    if (!now)
        return;
    const WholeFile::Result written = WholeFile::write(pathFor(databasePath), stampText(*now).toLatin1());
    if (!written)
        qWarning("The store's session record could not be written: %s", qPrintable(written.error));
}

} // namespace StoreSessionRecord
