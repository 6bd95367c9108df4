// The VNC password scheme, shared by the remote-screen server and the
// window that sets its password: at most eight characters, padded with zero
// bytes to one 8-byte block and encrypted as one DES block (ECB) under the
// fixed key of the scheme, whose bytes are used with their bits mirrored.
// The block is kept as the binary value "Password" of HKEY_CURRENT_USER
// "\Software\RealVNC\WinVNC4"; the server needs the password back, so the
// block is reversible by design.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kVncPasswordLength = 8;
constexpr size_t kVncChallengeLength = 16;
constexpr char kVncPasswordKeyPath[] = "\\Software\\RealVNC\\WinVNC4";
constexpr char kVncPasswordValue[] = "Password";

// The block of a password (cut to eight characters); false when the cipher
// is not available.
bool EncryptVncPassword(const std::string& password, uint8_t block[8]);
// The password of a block (ended at its first zero byte, eight characters
// at most); false when the cipher is not available.
bool DecryptVncPassword(const uint8_t block[8], std::string* password);

// VNC authentication: the 16-byte answer to a challenge, each half
// encrypted as one DES block keyed by the zero-padded password with every
// byte's bits mirrored. `password` is the padded 8 bytes; false when the
// cipher is not available.
bool VncChallengeAnswer(const uint8_t password[8], const uint8_t challenge[kVncChallengeLength],
                        uint8_t answer[kVncChallengeLength]);
// The same for the password held as its stored block: it is decrypted only
// for the answer and wiped afterwards.
bool VncChallengeAnswerOfBlock(const uint8_t block[8], const uint8_t challenge[kVncChallengeLength],
                               uint8_t answer[kVncChallengeLength]);

// The stored block; false when the key or the value is missing or holds no
// 8-byte block.
bool ReadVncPasswordBlock(uint8_t block[8]);
