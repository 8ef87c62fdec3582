/*
 * Gives the base class a default key answer and picks, at compile time, the protector that the
 * whole process shares.
 */
#include "core/managers/secret_protector.h"

QCoro::Task<bool> SecretProtector::hasKey() {
    co_return true;
}

#ifdef Q_OS_WIN
#include "core/managers/dpapi_secret_protector.h"
#else
#include "core/managers/keychain_secret_protector.h"
#endif

std::shared_ptr<SecretProtector> SecretProtector::platformDefault() {
#ifdef Q_OS_WIN
    // Made on the first call; later calls return the same object.
    static std::shared_ptr<SecretProtector> instance = std::make_shared<DpapiSecretProtector>();
#else
    static std::shared_ptr<SecretProtector> instance = std::make_shared<KeychainSecretProtector>();
#endif
    return instance;
}
