// The step-wise FFT of the four analysed inputs (U1, I1, U2, I2): one fill
// step a measurement pass, one stage of one buffer a main-loop pass, so that
// no pass is held up by a whole transform.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/os/os_shared_word.h"

constexpr int kEpaFftPoints = 512;
constexpr int kEpaFftBufferFloats = 16384;
constexpr int kEpaFftInputs = 4;

enum EpaFftStage : uint8_t {
    kEpaFftIdle = 0,
    kEpaFftFilling = 1,
    kEpaFftWindow = 2,
    kEpaFftBitReversal = 3,
    kEpaFftButterflies = 4,
    kEpaFftHarmonics = 5,
    kEpaFftDone = 6,
};

// Buffer b holds N complex samples interleaved and numbered from 1: element
// 2k + 1 the real and 2k + 2 the imaginary part of sample k.
extern float gEpaFftBuffers[kEpaFftInputs][kEpaFftBufferFloats];
// The fill and the stages hand the buffers over through the state: whoever
// stores a new state has finished with the buffers (release), whoever reads
// it may touch them (acquire).
extern std::atomic<uint8_t> gEpaFftState;
extern SharedWord<uint8_t> gEpaFftSlot;
extern SharedWord<uint32_t> gEpaFftFillIndex;
// 1 once a whole transform of the four buffers has finished; the harmonics
// view clears it when it redraws.
extern SharedWord<uint8_t> gEpaHarmonicsReady;
// Set by the harmonics view on the user-interface thread; the stage thread
// restarts the fill when it takes it up, never under a running stage.
extern SharedWord<uint8_t> gEpaFftRestartRequest;

// The integer part of x, plus 1 when its fraction is at least 0.5.
int RoundToNearest(float x);

void FillEpaFftSample();
void StepEpaFft();
void ApplyHannWindow();
void BitReverseFftBuffer();
void FftButterflies();
