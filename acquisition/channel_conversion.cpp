#include "acquisition/channel_conversion.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "acquisition/channel_programming.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sensor_linearisation.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"

uint8_t gFilterControl[kConvertedChannels] = {};
ChannelFilter gChannelFilter[kConvertedChannels] = {};
float gChannelPhysical[kConvertedChannels] = {};

namespace {

using Linearisation = float (*)(int channel, uint16_t code);

// Per channel type 0..9: how a code becomes a physical value. No entry
// keeps the converter's code scale, as voltage and current channels do;
// types without a conversion of their own (conductance among them) are
// treated like that so that the raw frame always holds a defined code.
const Linearisation kLinearisationOfType[] = {
    nullptr,                  // 0 voltage
    nullptr,                  // 1 current
    RtdTemperature,           // 2 PT100
    ThermocoupleTemperature,  // 3 thermocouple
    nullptr,                  // 4
    nullptr,                  // 5 conductance
    nullptr,                  // 6
    RtdTemperature,           // 7 PT1000
    ResistanceValue,          // 8 resistance
    nullptr,                  // 9
};
constexpr int kTypeCount = static_cast<int>(std::size(kLinearisationOfType));

Linearisation LinearisationOf(int channel) {
    const uint8_t type = gSetup.ChannelType[channel];
    return type < kTypeCount ? kLinearisationOfType[type] : nullptr;
}

// With no usable sampling frequency or cut-off the filter must stay out of
// the way: disabled, and with coefficients that cannot produce NaN.
bool UsableFrequency(double f) { return std::isfinite(f) && f > 0.0; }

void DesignFilter(ChannelFilter& filter, double fc, double fs) {
    filter.enabled = 1;
    if (!UsableFrequency(fs)) {
        filter = ChannelFilter{0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        return;
    }
    if (!UsableFrequency(fc) || fc > fs / 4.0) {
        filter.enabled = 0;
        fc = fs;
    }
    const double w = fs / (std::numbers::pi * fc);
    const double k = std::numbers::sqrt2 * w;
    filter.D = 1.0 + k + w * w;
    filter.b1 = 2.0 * (w * w - 1.0) / filter.D;
    filter.b2 = (k - w * w - 1.0) / filter.D;
}

constexpr float kCodeMax = 65535.0f;

}  // namespace

uint16_t ClampedCode(float v) {
    if (!(v > 0.0f)) return 0;  // below the scale, or not a number
    if (v >= kCodeMax) return 0xFFFF;
    return static_cast<uint16_t>(v);
}

float PhysicalToCode(int channel, float value) {
    const float scale = gCodeScale[channel];
    if (scale == 0.0f || !std::isfinite(scale)) return std::numeric_limits<float>::quiet_NaN();
    return value / scale + gCodeOffset[channel];
}

double InitChannelFilter(int channel, double x) {
    ChannelFilter& filter = gChannelFilter[channel];
    DesignFilter(filter, gSetup.filter[channel], gSampleFrequency);
    filter.Y1 = filter.Y2 = x;
    filter.X1 = filter.X2 = x / filter.D;
    return x;
}

double StepChannelFilter(int channel, double x) {
    ChannelFilter& filter = gChannelFilter[channel];
    // A value that is not finite would stay in the history for good.
    if (filter.enabled == 0 || !std::isfinite(x)) return x;
    const double x0 = x / filter.D;
    const double y = filter.X2 + 2.0 * filter.X1 + x0 + filter.b1 * filter.Y1 + filter.b2 * filter.Y2;
    filter.X2 = filter.X1;
    filter.X1 = x0;
    filter.Y2 = filter.Y1;
    filter.Y1 = y;
    return y;
}

float FilterChannelValue(int channel, float x) {
    uint8_t& control = gFilterControl[channel];
    if (control == 0) return x;
    if ((control & kFilterRestart) != 0) {
        control = static_cast<uint8_t>(control & ~kFilterRestart);
        InitChannelFilter(channel, x);
        return x;
    }
    return static_cast<float>(StepChannelFilter(channel, x));
}

void ConvertChannelSample(int channel) {
    if (channel < 0 || channel >= kConvertedChannels) return;
    const uint16_t code = gFifoValues[channel];
    const Linearisation linearise = LinearisationOf(channel);
    if (linearise == nullptr) {
        gRawFrame[channel] = ClampedCode(FilterChannelValue(channel, code));
        return;
    }
    const float physical = FilterChannelValue(channel, linearise(channel, code));
    gChannelPhysical[channel] = physical;
    gRawFrame[channel] = ClampedCode(PhysicalToCode(channel, physical));
}

void ResetChannelFilters() {
    for (uint8_t& control : gFilterControl) {
        if (control != 0) control = static_cast<uint8_t>(control | kFilterRestart);
    }
}
