#include "acquisition/frame_records.h"

#include <algorithm>
#include <atomic>

#include "acquisition/sample_fifo.h"

SharedWord<uint64_t> gFrameCounter = 0;
SharedWord<uint32_t> gTraceFrameCount = 0;
SharedWord<uint32_t> gSlowPassCounter = 0;
uint16_t gChannelValues[245] = {};
uint16_t gChannelMaxima[244] = {};
uint16_t gChannelMinima[244] = {};
uint16_t gConvertedFrame[245];
SharedWord<float> gEpaFrequency = 0.0f;

namespace {

constexpr int kAnalogChannels = 204;

// Set by the user interface, taken by the next frame.
std::atomic<uint8_t> gChannelExtremesResetRequest{0};

}  // namespace

void RequestChannelExtremesReset() { gChannelExtremesResetRequest.store(1); }

void UpdateChannelExtremes() {
    if (gChannelExtremesResetRequest.exchange(0) != 0) ResetChannelExtremes();
    // Written whole, and compared as signed codes with the top bit flipped
    // (the same order): the processor then takes many channels at a time.
    const auto key = [](uint16_t code) { return static_cast<int16_t>(code ^ 0x8000); };
    const auto code = [](int16_t key) { return static_cast<uint16_t>(static_cast<uint16_t>(key) ^ 0x8000); };
    for (int i = 0; i < kAnalogChannels; ++i) {
        gChannelMaxima[i] = code(std::max(key(gChannelMaxima[i]), key(gRawFrame[i])));
        gChannelMinima[i] = code(std::min(key(gChannelMinima[i]), key(gRawFrame[i])));
    }
}

void ResetChannelExtremes() {
    for (int i = 0; i < 244; ++i) {
        gChannelMinima[i] = 0xFFFF;
        gChannelMaxima[i] = 0;
    }
}

