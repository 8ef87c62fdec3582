#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <qcorotask.h>

// Protects small secrets (the saved tokens) with what the operating system offers for the current
// user. An implementation that cannot protect answers nothing; callers then keep the secret in
// memory only and never fall back to writing it in the clear.
class SecretProtector {
public:
    virtual ~SecretProtector() = default;

    // The protected form of the bytes, or nothing when protection is not available right now.
    virtual QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) = 0;
    // The original bytes, or nothing when they cannot be recovered (wrong key, tampered data,
    // protection not available).
    virtual QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray protectedBytes) = 0;
    // Whether a key to recover protected bytes is at hand right now: false when the protection
    // service cannot be reached (a locked keyring, no session bus) or holds no key.
    virtual QCoro::Task<bool> hasKey();

    // The protector of this platform: DPAPI on Windows, a Secret Service key with AES-256-GCM
    // elsewhere. Shared by every ApiManager of the process.
    static std::shared_ptr<SecretProtector> platformDefault();
};
