#pragma once

#include "core/managers/secret_protector.h"

#include <QObject>
#include <QString>

// Protection through a random AES-256-GCM key kept in the Secret Service (through QtKeychain).
// The key is made on first use and cached for the process. Without a reachable Secret Service
// nothing is protected: the caller keeps its secrets for the session only.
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

private:
    // The key, made and stored when the Secret Service has none; empty when unavailable.
    QCoro::Task<QByteArray> key(bool createWhenMissing);

    QString _service;
    QString _keyName;
    QByteArray _key;
    bool _lookupRunning = false;
};
