// The setting actions behind the analog-channel configuration: refuse a
// change while recording, apply the edited channel, copy a channel.
#pragma once
#include <cstdint>

#include "acquisition/channel_scale_apply.h"

// The destination of CopyChannelSettings; the caller stores it each time.
extern uint8_t gCopyTargetChannel;

// Non-zero, with "Arrêter le tracé ou l'acquisition" in the error window,
// while an acquisition runs or a recording file is still being started,
// written or closed.
uint8_t RejectIfRunningPopup();
// ApplyChannelSettings: acquisition/channel_scale_apply.h.
// Copies the configuration of gActiveChannel onto gCopyTargetChannel (both
// analog, 0..203) and reloads the destination's working range; the name,
// colour and thickness stay. A copy onto itself does nothing.
void CopyChannelSettings();
