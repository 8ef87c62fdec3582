#include "core/persistence/preferences.h"

#include "core/utils/paths.h"
#include "core/utils/whole_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace {
// A choice is written through to the disk, which takes from a millisecond to hundreds of them
// when the disk is busy: on a thread of its own, never the caller's (the UI thread, whose window
// would stand still meanwhile). One thread, so the writes of a file land in the order asked.
QThreadPool& writerThread() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// What was asked to be written and is not yet on the disk, by file: a load reads it from here.
struct PendingWrites {
    QMutex mutex;
    QHash<QString, QByteArray> contents;
};

PendingWrites& pendingWrites() {
    static PendingWrites pending;
    return pending;
}

// On the writer thread.
WholeFile::Result writeChoice(const QString& path, const QByteArray& content) {
    // Written as a whole or not at all, so neither a crash nor a full disk leaves a broken choice.
    const WholeFile::Result result = WholeFile::write(path, content);
    PendingWrites& writes = pendingWrites();
    const QMutexLocker lock(&writes.mutex);
    // A later choice still on its way stays the one a load reads.
    if (writes.contents.value(path) == content)
        writes.contents.remove(path);
    return result;
}
} // namespace

QString Preferences::folder() {
    return QDir(Paths::documents()).filePath(QStringLiteral(".tolvane"));
}

QCoro::Task<QString> Preferences::_getFile(QString key) {
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        co_return QString();
    co_return QDir(dir).filePath(key);
}

void Preferences::waitForWrites() {
    writerThread().waitForDone();
}

QCoro::Task<std::optional<QString>> Preferences::load(QString key) {
    const QString path = co_await _getFile(key);
    if (path.isEmpty())
        co_return std::nullopt;
    std::optional<QByteArray> pending;
    {
        PendingWrites& writes = pendingWrites();
        const QMutexLocker lock(&writes.mutex);
        if (const auto it = writes.contents.constFind(path); it != writes.contents.cend())
            pending = *it;
    }
    QFile file(path);
    if (!pending && (!file.exists() || !file.open(QIODevice::ReadOnly)))
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(pending ? *pending : file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("value"));
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<WholeFile::Result> Preferences::save(QString key, QString value) {
    const QString path = co_await _getFile(key);
    if (path.isEmpty()) {
        qWarning("Preferences: no folder for \"%s\"; the choice was not saved", qUtf8Printable(key));
        co_return WholeFile::Result{false, QStringLiteral("The folder %1 cannot be made").arg(folder()),
                                    false};
    }
    const QByteArray content =
        QJsonDocument(QJsonObject{{QStringLiteral("value"), value}}).toJson(QJsonDocument::Compact);
    {
        PendingWrites& writes = pendingWrites();
        const QMutexLocker lock(&writes.mutex);
        writes.contents.insert(path, content);
    }
    const QFuture<WholeFile::Result> writing = QtConcurrent::run(&writerThread(), writeChoice, path, content);
    const WholeFile::Result written = co_await writing;
    if (!written)
        qWarning("Preferences: \"%s\" was not saved: %s", qUtf8Printable(key), qUtf8Printable(written.error));
    co_return written;
}
