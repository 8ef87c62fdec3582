#pragma once

#include <QByteArray>
#include <optional>

// AES-256-GCM with a fresh random 96-bit nonce per message. The sealed form is
// nonce (12 bytes) + ciphertext + tag (16 bytes).
namespace AesGcm {
constexpr int kKeySize = 32;

// Loads the cipher library, its configuration and the cipher (a few milliseconds the first
// time): start-up does it on a worker thread so that reading the saved sign-in need not.
void prepare();
// A new random key from the system's secure source.
QByteArray randomKey();
std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain);
// Nothing when the key is wrong or the data was altered.
std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed);
} // namespace AesGcm
