// The remote-screen server's stored password, as the remote-screen window
// reads and writes it (the scheme itself: platform/screen/vnc_password_block.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/screen/vnc_password_block.h"

// The stored password, "" when the key or the value is missing or holds no
// 8-byte block.
std::string ReadVncPassword();
// Stores the password's block; false when the key cannot be opened or the
// value not written.
bool WriteVncPassword(const std::string& password);
