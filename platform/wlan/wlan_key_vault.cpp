/*
 * Seals and opens WLAN keys with one device key, kept in a file and read anew for each operation.
 * A sealed text is laid out as nonce, encrypted bytes, tag; the label is authenticated but not
 * stored, so opening needs the same label again. LoadDeviceKey creates the file when it cannot be
 * opened, and a lock keeps threads of this process from reading it half written. Losing or
 * replacing that file makes every earlier sealed text unopenable.
 */
#include "platform/wlan/wlan_key_vault.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/fs/instrument_fs.h"

namespace {

// The sizes fix the stored layout: an 8-byte key seals to 12 + 8 + 16 = 36 bytes. Changing one
// makes stored keys unreadable.
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

std::mutex gKeyFileLock;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The device key, wiped when it goes out of scope.
struct DeviceKey {
    unsigned char bytes[kKeyBytes];
    ~DeviceKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool ReadExactly(int fd, unsigned char* bytes, size_t count) {
    size_t done = 0;
    // read may return fewer bytes than asked, hence the loop; an early end of file or an error
    // fails.
    while (done < count) {
        const ssize_t got = read(fd, bytes + done, count - done);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    unsigned char extra = 0;
    return read(fd, &extra, 1) == 0;  // a longer file is not a key
}

bool CreateKeyFile(const std::string& path) {
    DeviceKey fresh;
    if (RAND_bytes(fresh.bytes, kKeyBytes) != 1) return false;
    // O_EXCL makes creation fail when anything already has this name, so an existing key that
    // could not be opened is never overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The key must be on disk before anything is sealed with it, or a power cut could leave sealed
    // texts without their key.
    const bool written = write(fd, fresh.bytes, kKeyBytes) == static_cast<ssize_t>(kKeyBytes) && fsync(fd) == 0;
    close(fd);
    // A partial file would otherwise stay and make every later load fail in ReadExactly.
    if (!written) unlink(path.c_str());
    return written;
}

bool LoadDeviceKey(DeviceKey* key) {
    std::lock_guard<std::mutex> guard(gKeyFileLock);
    const std::string path = FsRoot() + "/board-key";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (!CreateKeyFile(path)) return false;
        // A new key is read back from the file, so the first use takes the same path as later
        // ones.
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
    }
    const bool read = ReadExactly(fd, key->bytes, kKeyBytes);
    close(fd);
    return read;
}

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

bool WlanSealKey(const std::string& clear, const std::string& label, std::string* sealed) {
    DeviceKey key;
    unsigned char nonce[kNonceBytes];
    // A fresh nonce for each sealing: GCM must not repeat one under the same key. Sealing the same
    // text twice therefore gives different bytes.
    if (!LoadDeviceKey(&key) || RAND_bytes(nonce, kNonceBytes) != 1) return false;
    CipherPtr context(EVP_CIPHER_CTX_new());
    std::string out(kNonceBytes + clear.size() + kTagBytes, '\0');
    unsigned char* body = reinterpret_cast<unsigned char*>(out.data()) + kNonceBytes;
    int length = 0;
    int last = 0;
    // The update without an output buffer feeds the label as authenticated data. The next one
    // overwrites `length` with the count of encrypted bytes, which places the final call; the tag
    // goes directly behind them.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(label), static_cast<int>(label.size())) == 1 &&
              EVP_EncryptUpdate(context.get(), body, &length, Bytes(clear), static_cast<int>(clear.size())) == 1 &&
              EVP_EncryptFinal_ex(context.get(), body + length, &last) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, body + clear.size()) == 1;
    if (!ok) return false;
    out.replace(0, kNonceBytes, reinterpret_cast<const char*>(nonce), kNonceBytes);
    *sealed = std::move(out);
    return true;
}

bool WlanOpenKey(const std::string& sealed, const std::string& label, std::string* clear) {
    // Emptied first, so that every failure leaves no key in `clear`.
    WlanWipe(clear);
    // The shortest valid text is 12 + 16 = 28 bytes, which is an empty key.
    if (sealed.size() < kNonceBytes + kTagBytes) return false;
    DeviceKey key;
    if (!LoadDeviceKey(&key)) return false;
    const size_t bodySize = sealed.size() - kNonceBytes - kTagBytes;
    const unsigned char* nonce = Bytes(sealed);
    const unsigned char* body = nonce + kNonceBytes;
    // Opened in place, so that no other buffer ever holds the clear key.
    clear->assign(bodySize, '\0');
    unsigned char* plain = reinterpret_cast<unsigned char*>(clear->data());
    CipherPtr context(EVP_CIPHER_CTX_new());
    int length = 0;
    int last = 0;
    unsigned char tag[kTagBytes];
    // A copy, because the control call takes a non-const pointer and `sealed` is const.
    memcpy(tag, body + bodySize, kTagBytes);
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
              EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(label), static_cast<int>(label.size())) == 1 &&
              EVP_DecryptUpdate(context.get(), plain, &length, body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
              EVP_DecryptFinal_ex(context.get(), plain + length, &last) == 1;
    // GCM writes the plain bytes before the final call checks the tag, so after a mismatch they
    // must not stay.
    if (!ok) WlanWipe(clear);
    return ok;
}

void WlanWipe(std::string* text) {
    if (!text) return;
    // OPENSSL_cleanse is not optimised away, as a plain overwrite before clear() could be.
    OPENSSL_cleanse(text->data(), text->size());
    text->clear();
}

void WlanWipe(std::u16string* text) {
    if (!text) return;
    // size() counts 16-bit units, cleanse counts bytes.
    OPENSSL_cleanse(text->data(), text->size() * sizeof(char16_t));
    text->clear();
}
