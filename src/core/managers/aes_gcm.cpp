/*
 * Seals and opens byte arrays with AES-256-GCM, calling libcrypto through function pointers looked
 * up at run time. A sealed value is the nonce, the ciphertext and the tag in one array, which is
 * the layout open takes apart again. The public functions first ask cipherLibrary for the
 * pointers; without them randomKey returns an empty array and seal and open return nullopt.
 * Calling prepare beforehand is optional and only moves the cost of the first use.
 */
#include "core/managers/aes_gcm.h"

#include <dlfcn.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

namespace {
// Together these add 28 bytes, so 100 bytes of plain text seal to 128. Changing either size makes
// values sealed earlier unreadable.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// The cipher library is loaded at its first use, not with the program: it is a large library
// that only a saved or new sign-in needs, and loading it costs every start a few milliseconds.
// It is found by the system's library search, as a linked library is, under the name of the
// version the program was built against.
constexpr char kLibraryName[] = "libcrypto.so.3";
static_assert(OPENSSL_SHLIB_VERSION == 3, "the cipher library's name names another version");

// decltype takes each signature from the OpenSSL headers without referring to the symbol, so the
// program needs no link to the library.
struct CipherLibrary {
    decltype(&EVP_CIPHER_CTX_new) newCtx = nullptr;
    decltype(&EVP_CIPHER_CTX_free) freeCtx = nullptr;
    decltype(&EVP_CIPHER_CTX_ctrl) ctrl = nullptr;
    decltype(&EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&EVP_DecryptFinal_ex) decryptFinal = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
    bool loaded = false;
};

template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing: nothing is then sealed or opened.
const CipherLibrary* cipherLibrary() {
    // Initialized once, on the first call, and a failure is remembered too: a missing library is
    // not looked for again until the program restarts. The handle is not closed, because the
    // pointers are used until exit.
    static const CipherLibrary library = [] {
        CipherLibrary c;
        void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return c;
        // The chain stops at the first missing function, so loaded is true only when every pointer
        // is set.
        c.loaded =
            find(handle, "EVP_CIPHER_CTX_new", c.newCtx) && find(handle, "EVP_CIPHER_CTX_free", c.freeCtx) &&
            find(handle, "EVP_CIPHER_CTX_ctrl", c.ctrl) && find(handle, "EVP_aes_256_gcm", c.aes256Gcm) &&
            find(handle, "EVP_EncryptInit_ex", c.encryptInit) &&
            find(handle, "EVP_EncryptUpdate", c.encryptUpdate) &&
            find(handle, "EVP_EncryptFinal_ex", c.encryptFinal) &&
            find(handle, "EVP_DecryptInit_ex", c.decryptInit) &&
            find(handle, "EVP_DecryptUpdate", c.decryptUpdate) &&
            find(handle, "EVP_DecryptFinal_ex", c.decryptFinal) && find(handle, "RAND_bytes", c.randomBytes);
        return c;
    }();
    return library.loaded ? &library : nullptr;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The context may be null when allocation fails, so callers test it before use. It is freed by the
// library's own function.
CipherCtx newCtx(const CipherLibrary& c) {
    return CipherCtx(c.newCtx(), c.freeCtx);
}

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}

// data() detaches a shared array first, so writes through this pointer do not reach other copies.
unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}
} // namespace

void AesGcm::prepare() {
    // The first use of a cipher reads the library's configuration and finds the cipher's
    // implementation; later uses find both ready.
    const CipherLibrary* c = cipherLibrary();
    if (!c)
        return;
    // Setting the cipher without a key or nonce is enough to make the library find its
    // implementation. The result is ignored, since a real failure shows again in seal or open.
    CipherCtx ctx = newCtx(*c);
    if (ctx)
        c->decryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr);
}

QByteArray AesGcm::randomKey() {
    const CipherLibrary* c = cipherLibrary();
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (!c || c->randomBytes(bytes(key), kKeySize) != 1)
        return QByteArray();
    return key;
}

std::optional<QByteArray> AesGcm::seal(const QByteArray& key, const QByteArray& plain) {
    const CipherLibrary* c = cipherLibrary();
    if (!c || key.size() != kKeySize)
        return std::nullopt;
    // One buffer holds all three parts. For 100 bytes of plain text the nonce takes bytes 0 to 11,
    // the ciphertext 12 to 111 and the tag 112 to 127.
    QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    unsigned char* nonce = bytes(out);
    // Every call draws a new nonce, because GCM loses its protection when one is reused under the
    // same key.
    if (c->randomBytes(nonce, kNonceSize) != 1)
        return std::nullopt;
    CipherCtx ctx = newCtx(*c);
    int len = 0;
    // The cipher is set first, then the nonce length, and only then the key and nonce, since the
    // length has to be known before the nonce is read.
    if (!ctx || c->encryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
        c->ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        c->encryptInit(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        c->encryptUpdate(ctx.get(), nonce + kNonceSize, &len, bytes(plain), int(plain.size())) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    // GCM adds no padding, so the ciphertext is as long as the plain text. The tag can be read
    // only after the final call.
    if (c->encryptFinal(ctx.get(), nonce + kNonceSize + len, &tail) != 1 ||
        c->ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, nonce + kNonceSize + plain.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> AesGcm::open(const QByteArray& key, const QByteArray& sealed) {
    const CipherLibrary* c = cipherLibrary();
    // 28 bytes is the shortest valid input: it is a sealed empty array and opens to an empty
    // array, not to nullopt.
    if (!c || key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes(sealed);
    // A copy, because the control call takes a non-const pointer.
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);
    CipherCtx ctx = newCtx(*c);
    int len = 0;
    if (!ctx || c->decryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
        c->ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        c->decryptInit(ctx.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        c->decryptUpdate(ctx.get(), bytes(plain), &len, nonce + kNonceSize, cipherSize) != 1 ||
        c->ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    // The final call compares the tag. Until it succeeds the decrypted bytes are unverified, so a
    // wrong key or a changed byte yields nullopt and none of them.
    if (c->decryptFinal(ctx.get(), bytes(plain) + len, &tail) != 1)
        return std::nullopt;
    return plain;
}
