// The lock-window flag of the keyboard-lock command: while it is set the
// status bar's Local key shows "-----" and does nothing.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint8_t> gLockWindowFlag;
