#include "acquisition/frame_records.h"

#include <atomic>

#include "acquisition/sample_fifo.h"

SharedWord<uint64_t> gFrameCounter = 0;
SharedWord<uint32_t> gTraceFrameCount = 0;
SharedWord<uint32_t> gSlowPassCounter = 0;
uint16_t gChannelValues[245] = {};
uint16_t gChannelMaxima[244] = {};
uint16_t gChannelMinima[244] = {};
uint16_t gConvertedFrame[245];

namespace {

constexpr int kAnalogChannels = 204;

// Set by the user interface, taken by the next frame.
std::atomic<uint8_t> gChannelExtremesResetRequest{0};

}  // namespace

void RequestChannelExtremesReset() { gChannelExtremesResetRequest.store(1); }

void UpdateChannelExtremes() {
    if (gChannelExtremesResetRequest.exchange(0) != 0) ResetChannelExtremes();
    for (int i = 0; i < kAnalogChannels; ++i) {
        const uint16_t v = gRawFrame[i];
        if (v > gChannelMaxima[i]) gChannelMaxima[i] = v;
        if (v < gChannelMinima[i]) gChannelMinima[i] = v;
    }
}

void ResetChannelExtremes() {
    for (int i = 0; i < 244; ++i) {
        gChannelMinima[i] = 0xFFFF;
        gChannelMaxima[i] = 0;
    }
}

