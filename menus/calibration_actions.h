// The calibration and service actions: run one adjustment, store the
// coefficients, bring back the factory coefficients, classify a calibration
// word for display, and enter the service screen.
#pragma once
#include <cstdint>

// Set by RunCalibration; the main loop's remote-state step clears it and
// enters the service screen.
inline uint8_t gServiceScreenPending = 0;
// While 1 the service frame is not drawn again.
inline uint8_t gServiceFrameHidden = 0;
// "Lire compteur" presses since the service screen was last entered after
// an adjustment.
inline uint8_t gUsageCounterPresses = 0;

// Instrument events of the command link: an adjustment or calibration store
// ended, and with the fault bit some step failed.
constexpr uint32_t kCalibrationEndedEvent = 256;
constexpr uint32_t kCalibrationFaultEvent = 8;

// One adjustment with the mode, channel and selection the caller stored,
// then event 256 (264 when a step failed). Refused with 264, running
// nothing, while an acquisition, a chart or the recording writer runs.
void RunCalibration();
// Writes the coefficients in memory to the user and the factory files
// (always both), records their faults and raises event 256 (264 when a file
// could not be written).
void ReloadCalibration();
// The factory coefficients, repaired where out of range, become the user
// file, which takes the factory file's time; the setup is applied again.
// Answers 0, or kCalibrationRestoreFailed when the lock did not come or the
// factory file could not be read (nothing is written then), or the file
// layer's code of a write that failed.
constexpr uint32_t kCalibrationRestoreFailed = 0xFFFFFFFFu;
uint32_t SaveCalibration();
// 1 when value <= low or value >= high, else 2 when it equals expected,
// else 0.
uint8_t CheckValueInRange(int32_t value, int32_t low, int32_t high, int32_t expected);
// Freezes the trace and opens the service screen; returns what
// RejectIfRunning answers.
int EnterServiceScreen(uint8_t mode);
int EnterServiceScreenAfterAdjust();
