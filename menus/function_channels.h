// The "Fonc valid" item: whether the function channels may be recorded.
// The caller stores the flag of the recorded channel set; this action then
// restarts the channel group countdown.
#pragma once
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Counted down by the hardware tick; cleared when the function channels
// are switched.
extern SharedWord<uint16_t> gChannelGroupCountdown;

// Clears the countdown. No channel-list hook is ever installed and the
// channel list has nothing to refresh here.
void SelectFunctionChannels();
