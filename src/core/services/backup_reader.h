#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QIODevice;

// Reads a backup file into its object a record at a time: each record is parsed on its own and
// the bytes before it are dropped, so reading never holds the whole file and its parsed form at
// once (a file near the size cap would take three times its size). The file is read by the one
// rule of every JSON this application reads a piece at a time (JsonStream): what the
// whole-document parse (QJsonDocument) takes, as it reads it, where it is JSON as RFC 8259 writes
// it. Anything else refuses the file, naming the byte where it was met; a device that cannot be
// read throws JsonStream::ReadError.
namespace BackupReader {

struct Result {
    QJsonObject data;
    QString error; // empty on success: why the bytes are no JSON object
};

// `progress` is told how many of `size` bytes have been read, now and then.
Result read(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress = {});

} // namespace BackupReader
