// State of the F(t) chart page that the core reads and counts down.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Loaded by the page's timer, decremented every slow pass.
extern SharedWord<uint8_t> gFtRefreshCountdown;
