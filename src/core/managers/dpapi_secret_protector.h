#pragma once

#include "core/managers/secret_protector.h"

#ifdef Q_OS_WIN
// Protection with the current user's Windows data-protection service (DPAPI).
class DpapiSecretProtector final : public SecretProtector {
public:
    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override;
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray protectedBytes) override;
};
#endif
