#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

class QIODevice;

// Reads a backup file into its object a record at a time: each record is parsed on its own and
// the bytes before it are dropped, so reading never holds the whole file and its parsed form at
// once (a file near the size cap would take three times its size). The file is checked as
// strictly as a whole-document parse: any syntax error refuses it, naming the byte where it was
// met.
namespace BackupReader {

struct Result {
    QJsonObject data;
    QString error; // empty on success: why the bytes are no JSON object
};

// `progress` is told how many of `size` bytes have been read, now and then.
Result read(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress = {});

} // namespace BackupReader
