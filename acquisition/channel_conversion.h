// Conversion of a module channel's FIFO code into its raw frame code, and
// the optional second-order low-pass filter of each module channel.
#pragma once
#include <cstdint>

constexpr int kConvertedChannels = 204;

// Per module channel: 0 filter off; non-zero on; bit 7 re-initialise the
// filter with the next sample.
extern uint8_t gFilterControl[kConvertedChannels];
constexpr uint8_t kFilterRestart = 0x80;

// Butterworth low-pass of order 2 (bilinear transform, no pre-warping):
// y[n] = (x[n] + 2x[n-1] + x[n-2]) / D + b1 y[n-1] + b2 y[n-2].
struct ChannelFilter {
    uint8_t enabled;
    double D;
    double b1;
    double b2;
    double X1;  // the last two inputs, divided by D
    double X2;
    double Y1;  // the last two outputs
    double Y2;
};
extern ChannelFilter gChannelFilter[kConvertedChannels];

// Last filtered physical value of a temperature (channel's unit) or
// resistance (ohms) channel.
extern float gChannelPhysical[kConvertedChannels];

// Converts entry `channel` of gFifoValues into entry `channel` of gRawFrame:
// voltage and current codes are only filtered; temperature and resistance
// channels are linearised, filtered in physical units and mapped back onto
// the channel's display scale.
void ConvertChannelSample(int channel);
// The channel's filter as gFilterControl asks: off, restarted or stepped.
float FilterChannelValue(int channel, float x);
// Designs the filter from the channel's cut-off and gSampleFrequency and
// seeds its history with x; returns x.
double InitChannelFilter(int channel, double x);
double StepChannelFilter(int channel, double x);
// A value on the 16-bit code scale as a code: truncated, clamped to
// 0..65535, and 0 when it is not a number.
uint16_t ClampedCode(float v);
// Physical value to the channel's display code, unclamped; not a number
// when the channel has no usable scale.
float PhysicalToCode(int channel, float value);
// Every running filter starts again from its next sample (after a change of
// the chart speed).
void ResetChannelFilters();
