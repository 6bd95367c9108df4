// The names under which channels are shown and the set of displayed channels.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

// The channel's 26 name characters and a NUL (trailing blanks kept); buffer
// of at least 27 bytes. A channel past 243 has no name: the text is empty.
void GetChannelDisplayName(char* buffer, uint8_t channel);
// "U" for an even input, "I" for an odd one, then '1' + input / 2 (U1, I1,
// ... I3); buffer of at least 3 bytes.
void FormatPowerInputName(char* buffer, uint8_t input);
// The recorded channels; in power analysis the live item indexes (logic
// items left out) within the first analysis set, or the second analysis set
// while stored data is shown.
ChannelSet GetDisplayedChannelSet();
