// Input range selection: the hardware calibre chosen per channel, the
// resistance range, and the factors that turn a channel's raw samples into
// physical values.
#pragma once
#include <cstdint>

constexpr int kCalibreCount = 40;
// Highest calibre index the selection may reach.
constexpr int kCalibreSearchLimit = 28;

// Calibre index 1..17 of channels 0..203 (0 until a range is chosen).
extern uint8_t gRangeIndex[204];
// Resistance range of channels 0..203: 0 low, 1 high.
extern uint8_t gResistanceRange[204];
// Physical units per ADC count of the chosen calibre (per shunt for current).
extern float gInputVoltsPerCode[204];
// ADC count of zero for the chosen calibre.
extern float gInputZeroCode[204];

// Value of calibre index 0..39 (0 for index 0 and outside the table): the
// 1-2-5 series from 0.001 to 5e9.
float CalibreValue(int index);
// Step of a temperature channel's raw scale for a bound of magnitude m.
float RangeStepForSpan(float magnitude);
// First calibre index from 1 whose value is at least the given value, at
// most kCalibreSearchLimit.
int CalibreIndexCovering(float value);
// Calibre, resistance range and raw conversion factors of channel 0..203
// from its display scale.
void SelectInputRange(int channel);
