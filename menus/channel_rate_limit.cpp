#include "menus/channel_rate_limit.h"

#include "acquisition/channel_programming.h"
#include "acquisition/run_programming.h"
#include "core/setup_record.h"

namespace {

float RateOf(uint8_t count, float period) { return 1000000.0f * count / period; }

float PeriodOf(int32_t index) {
    return index >= 0 && index < kSamplingPeriodCount ? gSamplingPeriods[index] : gSamplingPeriods[0];
}

// The highest recorded analog channel, or -1 when none is left.
int HighestChannelBelow204(const ChannelSet& set) {
    for (int c = kFunctionChannelFirst - 1; c >= 0; --c) {
        if (ChannelSetHasBit(set, c) != 0) return c;
    }
    return -1;
}

}  // namespace

// Rounding can leave the allowed count at or above the count once the logic
// word is gone; the removal therefore stops at the allowed count or when no
// channel is left, never looping on an unreachable equality.
void TrimChannelSetToRate(ChannelSet* set, uint8_t* logicFlag, uint32_t maximumRate) {
    *logicFlag = gSetup.LogicEnabled;
    uint8_t count = CountRecordedChannels(set);
    const float period = PeriodOf(static_cast<int32_t>(gSetup.SamplingSpeedIndex));
    if (RateOf(count, period) <= static_cast<float>(maximumRate)) return;
    const float product = static_cast<float>(maximumRate) * period;
    const auto allowed = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<double>(product) / 1000000.0));
    if (*logicFlag != 0) {
        *logicFlag = 0;
        --count;
    }
    while (count > allowed) {
        const int highest = HighestChannelBelow204(*set);
        if (highest < 0) break;
        ChannelSetRemove(set, highest);
        --count;
    }
}

uint8_t IsRateWithinLimit(uint8_t periodIndex, uint32_t maximumRate) {
    ChannelSet scratch{};
    const uint8_t count = CountRecordedChannels(&scratch);
    return RateOf(count, PeriodOf(periodIndex)) > static_cast<float>(maximumRate) ? 0 : 1;
}
