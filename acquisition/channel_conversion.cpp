#include "acquisition/channel_conversion.h"

#include "acquisition/sample_fifo.h"

uint8_t gFilterControl[204] = {};

// Placeholder until the conversion is built: every channel is taken as a
// voltage channel without filter, whose code passes unchanged.
void ConvertChannelSample(int channel) {
    if (channel < 0 || channel >= kFifoChannels) return;
    gRawFrame[channel] = gFifoValues[channel];
}
