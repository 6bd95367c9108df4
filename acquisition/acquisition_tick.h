// The per-frame acquisition tick of a run stored by software: peak
// detection between output samples, decimation of the 1 ms frames to the
// run's sampling period, the output sample into acquisition memory, and the
// countdown of the post-trigger part.
#pragma once
#include <cstdint>

constexpr int kPeakChannels = 204;
constexpr uint8_t kPeakModeOff = 0;
constexpr uint8_t kPeakModeHysteresis = 2;

// gPeakEvents bits.
constexpr uint8_t kPeakNewMax = 1;
constexpr uint8_t kPeakNewMin = 2;
constexpr uint8_t kPeakBothBefore = 4;  // both extremes moved in the previous interval

extern uint8_t gPeakMode;
extern uint8_t gPeakHysteresis;
extern uint16_t gPeakMin[kPeakChannels];
extern uint16_t gPeakMax[kPeakChannels];
extern uint8_t gPeakLastWasMax[kPeakChannels];
extern uint8_t gPeakEvents[kPeakChannels];
extern uint8_t gPeakPrevChoice[kPeakChannels];
extern uint16_t gEmittedLogicWord;
extern uint16_t gLogicChangeBits;
extern uint16_t gOutputSample[kPeakChannels];
extern uint16_t gOutputLogicWord;
// Frames left before the next output sample, and frames per output sample.
extern int32_t gDecimationCount;
extern int32_t gDecimationReload;
extern uint8_t gStoreSamples;

// Once per raw frame, from the per-frame chain.
void AcquisitionTick();
// Run start: both extremes of every channel from the current frame.
void ResetPeakTracking();
// The logic word as stored; unchanged in this system (the panel-command
// mode of customer editions that would mark bits 14..15 is never on).
uint16_t ApplyLogicWordOverride(uint16_t word);
void UpdatePeakDetect();
void EmitPeakSample();
void StoreSampleToMemory();
