/*
 * Turns a VNC password into its stored 8-byte block and back, and answers authentication
 * challenges, all through RunDes. Storing and reading use the fixed kVncKey; an answer uses the
 * password itself as the key. The cipher is fetched once, on first use, and shared by every later
 * call. Functions holding a clear password or a key keep it in a stack buffer and overwrite that
 * with OPENSSL_cleanse.
 */
#include "platform/screen/vnc_password_block.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/registry/registry.h"

namespace {

// The VNC scheme's key, each byte's bits mirrored for a standard DES.
const uint8_t kVncKey[8] = {23, 82, 107, 6, 35, 78, 88, 7};

// Bit i moves to bit 7 - i: 23 (0x17, bits 0, 1, 2 and 4) becomes 0xE8.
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
// The fetch is tried once per process: if it fails, cipher stays null and every later RunDes
// returns false.
DesContext& Des() {
    static DesContext context;
    static std::once_flag once;
    std::call_once(once, [] {
        context.library = OSSL_LIB_CTX_new();
        if (!context.library) return;
        OSSL_PROVIDER_load(context.library, "legacy");
        // Loading a provider by name turns off the automatic loading of "default" in that context,
        // so it is named as well.
        OSSL_PROVIDER_load(context.library, "default");
        context.cipher = EVP_CIPHER_fetch(context.library, "DES-ECB", nullptr);
    });
    return context;
}

// `length` bytes, a multiple of 8, each block on its own (ECB).
bool RunDes(const uint8_t rawKey[8], const uint8_t* in, uint8_t* out, int length, bool encrypt) {
    EVP_CIPHER* cipher = Des().cipher;
    if (!cipher) return false;
    uint8_t key[8];
    for (int i = 0; i < 8; ++i) key[i] = Mirrored(rawKey[i]);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) {
        OPENSSL_cleanse(key, sizeof key);
        return false;
    }
    int done = 0, last = 0;
    // Padding must be off: with it, encrypting 8 bytes would write 16 and overrun the caller's
    // block. The last test demands that exactly `length` bytes came out.
    const bool ok = EVP_CipherInit_ex2(context, cipher, key, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                    EVP_CipherUpdate(context, out, &done, in, length) == 1 &&
                    EVP_CipherFinal_ex(context, out + done, &last) == 1 && done + last == length;
    EVP_CIPHER_CTX_free(context);
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

}  // namespace

bool EncryptVncPassword(const std::string& password, uint8_t block[8]) {
    uint8_t plain[8] = {};
    // Shorter passwords keep the zeros of `plain` behind them: "AB" gives 41 42 and six zero
    // bytes.
    std::memcpy(plain, password.data(), std::min(password.size(), kVncPasswordLength));
    const bool ok = RunDes(kVncKey, plain, block, 8, true);
    OPENSSL_cleanse(plain, sizeof plain);
    return ok;
}

bool DecryptVncPassword(const uint8_t block[8], std::string* password) {
    uint8_t plain[8] = {};
    if (!RunDes(kVncKey, block, plain, 8, false)) return false;
    // The bound matters for a full eight-character password, which has no zero byte to stop at.
    size_t length = 0;
    while (length < kVncPasswordLength && plain[length] != 0) ++length;
    password->assign(reinterpret_cast<const char*>(plain), length);
    OPENSSL_cleanse(plain, sizeof plain);
    return true;
}

bool VncChallengeAnswer(const uint8_t password[8], const uint8_t challenge[kVncChallengeLength],
                        uint8_t answer[kVncChallengeLength]) {
    return RunDes(password, challenge, answer, static_cast<int>(kVncChallengeLength), true);
}

bool VncChallengeAnswerOfBlock(const uint8_t block[8], const uint8_t challenge[kVncChallengeLength],
                               uint8_t answer[kVncChallengeLength]) {
    uint8_t plain[8] = {};
    bool ok = RunDes(kVncKey, block, plain, 8, false);
    // A password ends at its first zero byte: what follows is padding.
    bool ended = false;
    // Once a zero byte is met, the rest is cleared: 'a', 'b', 0, 'x' becomes 'a', 'b', 0, 0, so
    // the key equals the one made from the password "ab".
    for (uint8_t& byte : plain) {
        if (byte == 0) ended = true;
        if (ended) byte = 0;
    }
    ok = ok && VncChallengeAnswer(plain, challenge, answer);
    OPENSSL_cleanse(plain, sizeof plain);
    return ok;
}

bool ReadVncPasswordBlock(uint8_t block[8]) {
    RegKey* key = nullptr;
    if (RegOpenKey(kRegCurrentUser, kVncPasswordKeyPath, &key) != kRegOk) return false;
    std::string bytes;
    const RegError read = RegGetBinary(key, kVncPasswordValue, &bytes);
    RegCloseKey(key);
    // Any other length is refused, since callers read eight bytes; `block` is written only on
    // success.
    const bool ok = read == kRegOk && bytes.size() == 8;
    if (ok) std::memcpy(block, bytes.data(), 8);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return ok;
}
