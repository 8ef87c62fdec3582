#include "core/managers/keychain_secret_protector.h"

#include "core/managers/aes_gcm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <utility>

namespace {
// The one thread that runs every keychain job of the process: QtKeychain queues its jobs in an
// object of the thread that started the first one, so they all start on this thread. It ends
// with the application object.
QThread* keychainThread() {
    static QPointer<QThread> thread;
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        thread->start();
        qAddPostRoutine([] {
            if (!thread)
                return;
            thread->quit();
            thread->wait();
            delete thread;
        });
    }
    return thread;
}
} // namespace

KeychainSecretProtector::KeychainSecretProtector(QString service, QString keyName, QObject* parent)
    : QObject(parent)
    , _service(std::move(service))
    , _keyName(std::move(keyName)) {
}

QCoro::Task<QByteArray> KeychainSecretProtector::key(bool createWhenMissing) {
    // One lookup at a time, so that two first saves cannot make two different keys.
    while (_lookupRunning)
        co_await qCoro(this, &KeychainSecretProtector::keyLookupFinished);
    // A copy: QCoro's task moves from an lvalue it is given, which would empty the cache.
    if (!_key.isEmpty())
        co_return QByteArray(_key);
    _lookupRunning = true;
    QByteArray found;

    QByteArray read;
    const bool readOk = co_await runJob(JobKind::Read, read);
    if (readOk && read.size() == AesGcm::kKeySize) {
        found = read;
    } else if (!readOk && _jobError == int(QKeychain::EntryNotFound) && createWhenMissing) {
        QByteArray fresh = AesGcm::randomKey();
        if (!fresh.isEmpty() && co_await runJob(JobKind::Write, fresh))
            found = fresh;
    }
    _key = found;
    _lookupRunning = false;
    Q_EMIT keyLookupFinished();
    co_return found;
}

QCoro::Task<std::optional<QByteArray>> KeychainSecretProtector::protect(QByteArray plain) {
    const QByteArray k = co_await key(true);
    if (k.isEmpty())
        co_return std::nullopt;
    co_return AesGcm::seal(k, plain);
}

QCoro::Task<std::optional<QByteArray>> KeychainSecretProtector::unprotect(QByteArray protectedBytes) {
    const QByteArray k = co_await key(false);
    if (k.isEmpty())
        co_return std::nullopt;
    co_return AesGcm::open(k, protectedBytes);
}

QCoro::Task<bool> KeychainSecretProtector::hasKey() {
    const QByteArray k = co_await key(false);
    co_return !k.isEmpty();
}

QCoro::Task<bool> KeychainSecretProtector::runJob(JobKind kind, QByteArray& data) {
    // The job is made, run and freed on the keychain thread; its answer is posted back to the
    // application's thread. A protector gone before the answer comes takes no answer.
    QPointer<KeychainSecretProtector> self(this);
    QObject* context = new QObject;
    context->moveToThread(keychainThread());
    QMetaObject::invokeMethod(context, [self, context, kind, service = _service, key = _keyName, data] {
        QKeychain::Job* job = nullptr;
        if (kind == JobKind::Read) {
            job = new QKeychain::ReadPasswordJob(service, context);
        } else {
            auto* write = new QKeychain::WritePasswordJob(service, context);
            write->setBinaryData(data);
            job = write;
        }
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        job->setKey(key);
        QObject::connect(
            job, &QKeychain::Job::finished, context, [self, context, kind](QKeychain::Job* done) {
                const QKeychain::Error error = done->error();
                const QByteArray read = kind == JobKind::Read
                                            ? static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData()
                                            : QByteArray();
                context->deleteLater();
                // To the application's thread, where the protector lives (or has gone).
                QMetaObject::invokeMethod(qApp, [self, error, read] {
                    if (!self)
                        return;
                    self->_jobError = int(error);
                    self->_jobData = read;
                    Q_EMIT self->jobFinished();
                });
            });
        job->start();
    });
    co_await qCoro(this, &KeychainSecretProtector::jobFinished);
    if (kind == JobKind::Read)
        data = _jobData;
    _jobData.clear();
    co_return _jobError == int(QKeychain::NoError);
}
