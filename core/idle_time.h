// How long the instrument has gone untouched: the main loop counts its
// housekeeping passes and posts the two-hour idle message, and a touch starts
// the count again.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

extern SharedWord<uint32_t> gIdlePassCount;
