// The learned-waveform (glitch) test: learns one period of the watched
// channel's signal, then fires the start trigger when a later period departs
// from it or the signal stops crossing its middle level.
#pragma once
#include <cstdint>

enum LearnState : uint8_t {
    kLearnOff = 0,
    kLearnLearning = 1,
    kLearnComparing = 2,
    kLearnFailed = 3,  // idle until the next reset
};

constexpr int kLearnedWaveBytes = 169;

extern uint8_t gLearnState;
// Learning sub-step: 1 wait for the low half, 2 wait for the upward
// crossing, 3 record the period, 4 done.
extern uint8_t gLearnStep;
extern uint8_t gLearnChannel;
// High bytes of the watched channel's raw word, this frame and the last.
extern uint8_t gLearnSample;
extern uint8_t gLearnPrevSample;
extern uint8_t gLearnedWave[kLearnedWaveBytes];
extern uint8_t gLearnIndex;
extern uint8_t gLearnPeriod;
extern int16_t gLearnTimeout;
extern uint8_t gLearnTolerance;
extern int32_t gLearnPeriods;
extern uint8_t gLearnRefreshCountdown;
extern uint8_t gLearnRefresh;
extern uint8_t gLearnArmed;

// Selects the watched condition and restarts learning when it asks for it.
void ResetLearnedWaveform();
// StepLearnedWaveform (frame_chain.h) runs once per raw frame.
