// The texts of the remote error codes, as the status bar shows them.
#pragma once
#include <cstdint>

constexpr uint8_t kRemoteErrorCodeCount = 16;

// The text of code 0 to 15; an empty text for any other code.
const char* RemoteErrorText(uint8_t code);
