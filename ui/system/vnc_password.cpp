/*
 * Keeps the remote-screen password in the registry as an encrypted 8-byte block: a read that fails
 * at either step gives an empty text, and a write succeeds only once the key is flushed too.
 */
#include "ui/system/vnc_password.h"

#include <openssl/crypto.h>

#include <cstring>

#include "platform/registry/registry.h"

std::string ReadVncPassword() {
    uint8_t block[8];
    std::string password;
    if (!ReadVncPasswordBlock(block) || !DecryptVncPassword(block, &password)) password.clear();
    OPENSSL_cleanse(block, sizeof block);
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
