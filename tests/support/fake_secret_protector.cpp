#include "support/fake_secret_protector.h"

#include "core/managers/aes_gcm.h"

#include <qcorotimer.h>

FakeSecretProtector::FakeSecretProtector()
    : m_key(AesGcm::randomKey()) {
}

QCoro::Task<std::optional<QByteArray>> FakeSecretProtector::protect(QByteArray plain) {
    ++m_protectCalls;
    if (m_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
    if (!m_available)
        co_return std::nullopt;
    co_return AesGcm::seal(m_key, plain);
}

QCoro::Task<std::optional<QByteArray>> FakeSecretProtector::unprotect(QByteArray protectedBytes) {
    if (m_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_delayMs));
    if (!m_available)
        co_return std::nullopt;
    co_return AesGcm::open(m_key, protectedBytes);
}

QCoro::Task<bool> FakeSecretProtector::hasKey() {
    co_return m_available;
}

void FakeSecretProtector::rotateKey() {
    m_key = AesGcm::randomKey();
}
