#pragma once

#include "core/managers/secret_protector.h"

// A protector for tests: real AES-256-GCM with a key held in memory, or unavailable on demand
// (as when no Secret Service is running). Counts its calls.
class FakeSecretProtector final : public SecretProtector {
public:
    FakeSecretProtector();

    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray protectedBytes) override;
    QCoro::Task<bool> hasKey() override;

    void setAvailable(bool available) { _available = available; }
    // Every call waits this long first, as a real keyring does.
    void setDelayMs(int ms) { _delayMs = ms; }
    // A new key: what was protected before can no longer be recovered.
    void rotateKey();
    int protectCalls() const { return _protectCalls; }

private:
    QByteArray _key;
    bool _available = true;
    int _protectCalls = 0;
    int _delayMs = 0;
};
