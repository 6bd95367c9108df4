// The sample FIFO reader and the raw frame.
#pragma once
#include <cstdint>

constexpr int kRawFrameWords = 245;
constexpr int kLogicWordIndex = 244;

extern uint16_t gRawFrame[kRawFrameWords];
// Where the per-frame code finds the logic word.
extern uint16_t* gLogicWordPointer;
extern volatile uint8_t gSetupApplied;
extern volatile uint8_t gDemoMode;

// One acquisition pass of the hardware tick: nothing until the setup has
// been applied; then the FIFO records or the demonstration frames, each run
// through the frame chain.
void AcquirePass();
