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

    void setAvailable(bool available) { m_available = available; }
    // Every call waits this long first, as a real keyring does.
    void setDelayMs(int ms) { m_delayMs = ms; }
    // A new key: what was protected before can no longer be recovered.
    void rotateKey();
    int protectCalls() const { return m_protectCalls; }

private:
    QByteArray m_key;
    bool m_available = true;
    int m_protectCalls = 0;
    int m_delayMs = 0;
};
