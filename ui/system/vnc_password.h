// The remote-screen server's stored password: at most eight characters,
// padded with zero bytes to one 8-byte block and encrypted as one DES block
// (ECB) under the fixed key of the VNC password scheme, whose bytes are
// used with their bits mirrored. It is kept as the binary value "Password"
// of HKEY_CURRENT_USER "\Software\RealVNC\WinVNC4"; the server needs the
// password back, so the block is reversible by design.
#pragma once
#include <cstdint>
#include <string>

constexpr size_t kVncPasswordLength = 8;
constexpr char kVncPasswordKeyPath[] = "\\Software\\RealVNC\\WinVNC4";
constexpr char kVncPasswordValue[] = "Password";

// The block of a password (cut to eight characters); false when the cipher
// is not available.
bool EncryptVncPassword(const std::string& password, uint8_t block[8]);
// The password of a block (ended at its first zero byte, eight characters
// at most); false when the cipher is not available.
bool DecryptVncPassword(const uint8_t block[8], std::string* password);

// The stored password, "" when the key or the value is missing or holds no
// 8-byte block.
std::string ReadVncPassword();
// Stores the password's block; false when the key cannot be opened or the
// value not written.
bool WriteVncPassword(const std::string& password);
