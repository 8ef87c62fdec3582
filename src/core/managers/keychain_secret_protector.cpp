#include "core/managers/keychain_secret_protector.h"

#include "core/managers/aes_gcm.h"

#include <qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <utility>

KeychainSecretProtector::KeychainSecretProtector(QString service, QString keyName, QObject* parent)
    : QObject(parent)
    , _service(std::move(service))
    , _keyName(std::move(keyName)) {
}

QCoro::Task<QByteArray> KeychainSecretProtector::key(bool createWhenMissing) {
    // One lookup at a time, so that two first saves cannot make two different keys.
    while (_lookupRunning)
        co_await qCoro(this, &KeychainSecretProtector::keyLookupFinished);
    if (!_key.isEmpty())
        co_return _key;
    _lookupRunning = true;
    QByteArray found;

    auto* read = new QKeychain::ReadPasswordJob(_service, this);
    read->setAutoDelete(true);
    read->setInsecureFallback(false);
    read->setKey(_keyName);
    read->start();
    co_await qCoro(read, &QKeychain::Job::finished);
    const QKeychain::Error readError = read->error();
    if (readError == QKeychain::NoError && read->binaryData().size() == AesGcm::kKeySize) {
        found = read->binaryData();
    } else if (readError == QKeychain::EntryNotFound && createWhenMissing) {
        const QByteArray fresh = AesGcm::randomKey();
        if (!fresh.isEmpty()) {
            auto* write = new QKeychain::WritePasswordJob(_service, this);
            write->setAutoDelete(true);
            write->setInsecureFallback(false);
            write->setKey(_keyName);
            write->setBinaryData(fresh);
            write->start();
            co_await qCoro(write, &QKeychain::Job::finished);
            if (write->error() == QKeychain::NoError)
                found = fresh;
        }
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
