#include <cmath>
#include <numbers>

#include "acquisition/channel_conversion.h"
#include "acquisition/frame_records.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/setup_record.h"

namespace {

constexpr double kMidCode = 32768.0;
constexpr double kSineAmplitude = 25000.0;
constexpr uint32_t kRampStep = 10;
constexpr uint32_t kRampEnd = 65535;
constexpr uint16_t kFixedCode = 0x7000;
constexpr int kChannelStep = 1000;
constexpr int kLowerChannels = 20;  // channels below go down from channel 0, the rest up

uint32_t gDemoRamp = 0;

void StepRamp() {
    gDemoRamp += kRampStep;
    if (gDemoRamp >= kRampEnd) gDemoRamp = 0;
}

// Channel 0: a sine whose frequency is the S1 threshold of channel 0, with
// the frame counter counting milliseconds. A frequency that gives no number
// leaves the sine at its middle.
uint16_t DemoSineCode(uint64_t frame) {
    const double hertz = gSetup.Thresholds[0].S1;
    const double code = kMidCode + kSineAmplitude * std::sin(2.0 * static_cast<double>(frame) *
                                                             std::numbers::pi / (1000.0 / hertz));
    if (!std::isfinite(code)) return static_cast<uint16_t>(kMidCode);
    return static_cast<uint16_t>(code);
}

uint16_t ClampToCode(int value) {
    if (value < 0) return 0;
    if (value > 0xFFFF) return 0xFFFF;
    return static_cast<uint16_t>(value);
}

}  // namespace

void GenerateDemoFrame() {
    const int installed = gInstalledChannels < kFifoChannels ? gInstalledChannels : kFifoChannels;
    const uint16_t sine = DemoSineCode(gFrameCounter);
    StepRamp();
    StepRamp();
    gFifoValues[0] = sine;
    gFifoValues[1] = static_cast<uint16_t>(sine + kChannelStep);
    gFifoValues[2] = kFixedCode;
    gFifoValues[3] = static_cast<uint16_t>((gDemoRamp + sine) / 2);
    for (int i = 4; i < installed; ++i) {
        const int offset = i < kLowerChannels ? -kChannelStep * i : kChannelStep * i;
        gFifoValues[i] = ClampToCode(sine + offset);
    }
    for (int channel = 0; channel < installed; ++channel) ConvertChannelSample(channel);
}
