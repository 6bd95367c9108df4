// Channel display scale and user scaling.
#pragma once
#include <cstdint>

struct SetupRecord;

// Per channel (0..243): bottom and top of the displayed range, physical
// units per raw count and the raw count of physical zero.
extern float gScaleBottom[244];
extern float gScaleTop[244];
extern float gCodeScale[244];
extern float gCodeOffset[244];
// Second copies of the displayed range, written with the first.
extern float gScaleBottomCopy[244];
extern float gScaleTopCopy[244];
// Span and position the scale computation reads, mirroring the setup's
// range and zeroPosition once clamped.
extern float gWorkingSpan[244];
extern float gWorkingPosition[244];
// Raw factor and offset in force when the acquisition started or the
// display was frozen, channels 0..203.
extern float gRecordedCodeScale[204];
extern float gRecordedCodeOffset[204];

// Limits of a channel's span and position.
struct ZoomLimits {
    float minSpan;
    float maxSpan;
    float minPosition;
    float maxPosition;
};
// Limits of channel type 0..9 without a scaling law.
ZoomLimits ZoomLimitsForType(uint8_t type);

// The sub-kind, counting sub-kinds 2 and up only for voltage channels.
uint8_t GetEffectiveSubKind(int channel);

// A channel's acquisition raw value clamped into the 16-bit scale.
uint16_t ToRaw16(int channel, uint16_t raw);
// out[c] = ToRaw16(c, raw[c]) for the channels 0..count-1 (count at most 244).
void ToRaw16Channels(const uint16_t* raw, uint16_t* out, int count);
// Working span and position of a channel from the setup, clamped to its type.
void LoadChannelZoom(int channel);
void LoadChannelZoomFrom(int channel, const SetupRecord& image);
// The setup's range and zeroPosition from the working span and position.
void StoreChannelZoom(int channel);
void StoreChannelZoomTo(int channel, SetupRecord& image);
void ClampChannelZoom(int channel);
void ClampImageChannelZoom(int channel, const SetupRecord& image);
// Bottom, top, printing exponent, decimals and number format of channel
// 0..203, then its input range.
void ComputeChannelDisplayScale(int channel);

// 16-bit display value (0 bottom, 65536 top) to physical units.
float RawToPhysical(float raw, int channel);
// The same, but the invalid marker (bit pattern 0x7FFFFFFF) at or beyond
// the ends of the 16-bit scale.
float RawToPhysicalChecked(float raw, int channel);
// Physical value to the channel's acquisition raw code, clamped to 0..65535.
uint16_t PhysicalToRaw(int channel, float value);
// Measured value to the value the user sees, and back; the inverse of a
// current channel is in volts at the input.
float ApplyScalingLaw(int channel, float measured);
float InvertScalingLaw(int channel, float displayed);
// Acquisition raw value to the display scale, unclamped.
float AcqRawToDisplay(int channel, float raw);
// ToRaw16, or with useCopies the factors in force when recording started.
uint16_t RescaleRawValue(int channel, uint16_t raw, int useCopies);
void ResetChannelScaleCopies();
void RecomputeChannelScale(int channel);

// Paper rows of the two threshold lines of each channel 0..243 (entry
// 2 channel + 0 for S1, + 1 for S2): the byte of the 832-dot print line and
// the dot's bit in it; mask 0 draws nothing.
constexpr int kPrintLineDots = 832;
extern uint8_t gThresholdPrintRows[2 * 244];
extern uint8_t gThresholdPrintMasks[2 * 244];
void ComputeThresholdTraceRows(int channel);
