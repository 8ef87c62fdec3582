#pragma once

#include "core/managers/secret_protector.h"

#include <QObject>
#include <QString>

// Protection through a random AES-256-GCM key kept in the Secret Service (through QtKeychain).
// The key is made on first use and cached for the process. Without a reachable Secret Service
// nothing is protected: the caller keeps its secrets for the session only.
//
// The keychain's work (loading its library, the conversation over D-Bus) runs on a thread of
// its own, so a start-up that restores a saved sign-in builds its window meanwhile instead of
// waiting for the secret store first; only the answer comes back to this object's thread.
class KeychainSecretProtector final : public QObject, public SecretProtector {
    Q_OBJECT

public:
    explicit KeychainSecretProtector(QString service = QStringLiteral("Tolvane"),
                                     QString keyName = QStringLiteral("token-protection-key"),
                                     QObject* parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray protectedBytes) override;
    QCoro::Task<bool> hasKey() override;

Q_SIGNALS:
    void keyLookupFinished();
    // A keychain job of this protector has answered (its result is in _jobError, _jobData).
    void jobFinished();

private:
    enum class JobKind { Read, Write };
    // Runs one keychain job on the keychain thread; false when it failed, with `data` the key read.
    QCoro::Task<bool> runJob(JobKind kind, QByteArray& data);

    // The key, made and stored when the Secret Service has none; empty when unavailable.
    QCoro::Task<QByteArray> key(bool createWhenMissing);

    QString _service;
    QString _keyName;
    QByteArray _key;
    bool _lookupRunning = false;
    // The last job's answer: its QKeychain::Error, and the key it read.
    int _jobError = 0;
    QByteArray _jobData;
};
