/*
 * Encrypts and decrypts byte arrays with the Windows data-protection calls. Both coroutines go
 * through run(), which does its work on the calling thread without suspending and gives nullopt
 * when Windows refuses.
 */
#include "core/managers/dpapi_secret_protector.h"

#ifdef Q_OS_WIN
#include <dpapi.h>
#include <windows.h>

namespace {
std::optional<QByteArray> run(const QByteArray& in, bool protect) {
    DATA_BLOB input{DWORD(in.size()), reinterpret_cast<BYTE*>(const_cast<char*>(in.constData()))};
    DATA_BLOB output{0, nullptr};
    // UI_FORBIDDEN makes a call that would need a prompt fail instead of blocking on a dialog.
    const BOOL ok = protect ? CryptProtectData(&input, L"Tolvane", nullptr, nullptr, nullptr,
                                               CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok)
        return std::nullopt;
    QByteArray result(reinterpret_cast<const char*>(output.pbData), int(output.cbData));
    // The buffer holds the plain secret after an unprotect, so it is wiped once copied and before
    // it is freed.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}
} // namespace

QCoro::Task<std::optional<QByteArray>> DpapiSecretProtector::protect(QByteArray plain) {
    co_return run(plain, true);
}

QCoro::Task<std::optional<QByteArray>> DpapiSecretProtector::unprotect(QByteArray protectedBytes) {
    co_return run(protectedBytes, false);
}
#endif
