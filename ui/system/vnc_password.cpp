#include "ui/system/vnc_password.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <mutex>

#include "platform/registry/registry.h"

namespace {

// The VNC scheme's key, each byte's bits mirrored for a standard DES.
const uint8_t kVncKey[8] = {23, 82, 107, 6, 35, 78, 88, 7};

uint8_t Mirrored(uint8_t b) {
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i)) out |= static_cast<uint8_t>(0x80u >> i);
    return out;
}

// Single DES lives in OpenSSL 3's legacy provider: loaded into a library
// context of its own, so that the rest of the program keeps the defaults.
struct DesContext {
    OSSL_LIB_CTX* library = nullptr;
    EVP_CIPHER* cipher = nullptr;
};
DesContext& Des() {
    static DesContext context;
    static std::once_flag once;
    std::call_once(once, [] {
        context.library = OSSL_LIB_CTX_new();
        if (!context.library) return;
        OSSL_PROVIDER_load(context.library, "legacy");
        OSSL_PROVIDER_load(context.library, "default");
        context.cipher = EVP_CIPHER_fetch(context.library, "DES-ECB", nullptr);
    });
    return context;
}

bool RunDes(const uint8_t in[8], uint8_t out[8], bool encrypt) {
    EVP_CIPHER* cipher = Des().cipher;
    if (!cipher) return false;
    uint8_t key[8];
    for (int i = 0; i < 8; ++i) key[i] = Mirrored(kVncKey[i]);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    int done = 0, last = 0;
    const bool ok = EVP_CipherInit_ex2(context, cipher, key, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 && EVP_CipherUpdate(context, out, &done, in, 8) == 1 &&
                    EVP_CipherFinal_ex(context, out + done, &last) == 1 && done + last == 8;
    EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

}  // namespace

bool EncryptVncPassword(const std::string& password, uint8_t block[8]) {
    uint8_t plain[8] = {};
    std::memcpy(plain, password.data(), std::min(password.size(), kVncPasswordLength));
    const bool ok = RunDes(plain, block, true);
    OPENSSL_cleanse(plain, sizeof plain);
    return ok;
}

bool DecryptVncPassword(const uint8_t block[8], std::string* password) {
    uint8_t plain[8] = {};
    if (!RunDes(block, plain, false)) return false;
    size_t length = 0;
    while (length < kVncPasswordLength && plain[length] != 0) ++length;
    password->assign(reinterpret_cast<const char*>(plain), length);
    OPENSSL_cleanse(plain, sizeof plain);
    return true;
}

std::string ReadVncPassword() {
    RegKey* key = nullptr;
    if (RegOpenKey(kRegCurrentUser, kVncPasswordKeyPath, &key) != kRegOk) return {};
    std::string bytes;
    const RegError read = RegGetBinary(key, kVncPasswordValue, &bytes);
    RegCloseKey(key);
    std::string password;
    if (read != kRegOk || bytes.size() != 8) return {};
    if (!DecryptVncPassword(reinterpret_cast<const uint8_t*>(bytes.data()), &password)) return {};
    return password;
}

bool WriteVncPassword(const std::string& password) {
    uint8_t block[8];
    if (!EncryptVncPassword(password, block)) return false;
    RegKey* key = nullptr;
    if (RegCreateKey(kRegCurrentUser, kVncPasswordKeyPath, &key) != kRegOk) return false;
    const bool ok = RegSetBinary(key, kVncPasswordValue, block, sizeof block) == kRegOk && RegFlushKey(key) == kRegOk;
    RegCloseKey(key);
    return ok;
}
