/*
 * Seals and opens bytes with a random in-memory key, after an optional delay. Both operations give
 * nothing while the protector is unavailable.
 */
#include "support/fake_secret_protector.h"

#include "core/managers/aes_gcm.h"

#include <qcorotimer.h>

FakeSecretProtector::FakeSecretProtector()
    : _key(AesGcm::randomKey()) {
}

QCoro::Task<std::optional<QByteArray>> FakeSecretProtector::protect(QByteArray plain) {
    // Counted before the delay and the availability check, so refused calls count too.
    ++_protectCalls;
    if (_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(_delayMs));
    // Checked after the wait: a change made meanwhile decides this call.
    if (!_available)
        co_return std::nullopt;
    co_return AesGcm::seal(_key, plain);
}

QCoro::Task<std::optional<QByteArray>> FakeSecretProtector::unprotect(QByteArray protectedBytes) {
    if (_delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(_delayMs));
    if (!_available)
        co_return std::nullopt;
    co_return AesGcm::open(_key, protectedBytes);
}

QCoro::Task<bool> FakeSecretProtector::hasKey() {
    co_return _available;
}

void FakeSecretProtector::rotateKey() {
    _key = AesGcm::randomKey();
}
