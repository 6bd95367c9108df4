#include "acquisition/run_programming.h"

#include "acquisition/channel_programming.h"
#include "core/setup_record.h"

uint8_t CountRecordedChannels(ChannelSet* out) {
    if (gSetup.AnalysisMode == 1) {
        const uint8_t items = gSetup.AnalysisItemCount;
        *out = ChannelSet{};
        for (int item = 0; item < items; ++item) ChannelSetAdd(out, item);
        return items;
    }
    *out = gSetup.RecordedChannels;
    if (out->FunctionFlag == 1) AddFunctionSources(out);
    const int logic = gSetup.LogicEnabled != 0 ? 1 : 0;
    return static_cast<uint8_t>(CountChannelsInSetBelow204(*out) + logic);
}
