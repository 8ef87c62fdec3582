#include "core/sync/answer_file.h"

#include "core/managers/api_manager.h"
#include "core/utils/disk_full.h"
#include "core/utils/json_stream.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
const QString kPrefix = QStringLiteral("pull-");
const QString kAnswerSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".lock");

QString randomStem() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString stem = kPrefix;
    for (int i = 0; i < 6; ++i)
        stem += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))]);
    return stem;
}

// Only a lock whose process has ended is taken over, however old the lock of a running one.
std::unique_ptr<QLockFile> lockFor(const QDir& folder, const QString& stem) {
    auto lock = std::make_unique<QLockFile>(folder.filePath(stem + kLockSuffix));
    lock->setStaleLockTime(0);
    return lock;
}

int duplicate(int handle) {
#ifdef Q_OS_WIN
    return _dup(handle);
#else
    return ::dup(handle);
#endif
}

void closeHandle(int handle) {
#ifdef Q_OS_WIN
    _close(handle);
#else
    ::close(handle);
#endif
}
} // namespace

AnswerFile::AnswerFile(const QString& path, std::unique_ptr<QLockFile> lock)
    : _file(path)
    , _lock(std::move(lock)) {
}

std::unique_ptr<AnswerFile> AnswerFile::create(const QString& folder) {
    const QDir dir(folder);
    // A name no other answer has, locked before its file exists: a cleaner that finds the file
    // finds its lock held.
    for (int attempt = 0;; ++attempt) {
        const QString stem = randomStem();
        std::unique_ptr<QLockFile> lock = lockFor(dir, stem);
        if (!lock->tryLock(0)) {
            if (lock->error() == QLockFile::LockFailedError && attempt < 100)
                continue;
            // No lock can be written (a full disk, a folder that is not writable): the answer file
            // meets the same fault below, and tells it by its cause.
            lock.reset();
        }
        std::unique_ptr<AnswerFile> answer(
            new AnswerFile(dir.filePath(stem + kAnswerSuffix), std::move(lock)));
        if (answer->_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            answer->_made = true;
            return answer;
        }
        if (answer->_file.exists() && attempt < 100)
            continue;
        throw ApiAnswerNotKept(answer->_file.errorString(), DiskFull::refused(answer->_file));
    }
}

AnswerFile::~AnswerFile() {
    _file.close();
    // A file of that name that this object did not make is another's.
    if (_made)
        _file.remove();
    // The lock goes last, so that the file is never found without it.
    _lock.reset();
}

AnswerFile::Reading::~Reading() {
    closeHandle(_handle);
}

bool AnswerFile::Reading::open(QFile& file) const {
    return file.open(_handle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && file.seek(0);
}

std::shared_ptr<const AnswerFile::Reading> AnswerFile::reading() const {
    const int handle = _file.isOpen() ? duplicate(_file.handle()) : -1;
    if (handle < 0)
        throw JsonStream::ReadError(
            QStringLiteral("The pull answer could not be read back: no handle on its file"));
    return std::make_shared<const Reading>(handle);
}

void AnswerFile::clearLeftovers(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    static const QRegularExpression name(QStringLiteral("^(pull-[A-Za-z0-9]{6})\\.(json|lock)$"));
    QSet<QString> stems;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (const QRegularExpressionMatch m = name.match(entry); m.hasMatch())
            stems.insert(m.captured(1));
    }
    for (const QString& stem : std::as_const(stems)) {
        std::unique_ptr<QLockFile> lock = lockFor(dir, stem);
        // Held by a living process (this one included), or not to be had: left alone.
        if (!lock->tryLock(0))
            continue;
        const QString answer = dir.filePath(stem + kAnswerSuffix);
        if (QFile::exists(answer) && !QFile::remove(answer))
            qWarning("Could not remove the answer file %s left by an earlier run",
                     qPrintable(stem + kAnswerSuffix));
    }
}
