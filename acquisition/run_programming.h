// What a run stores: the recorded channels as the acquisition memory and the
// record files hold them.
#pragma once
#include <cstdint>

#include "core/channel_set.h"

// The channels a run stores, into out, and their number. In power analysis
// the set is the items 0 .. AnalysisItemCount - 1 and the number is their
// count. Otherwise it is the setup's recorded set, where (with the
// function-channel flag) every function channel brings its sources, since
// function channels are recomputed and never stored; the number counts the
// channels below 204 and the logic word when it is recorded.
uint8_t CountRecordedChannels(ChannelSet* out);
