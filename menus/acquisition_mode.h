// The acquisition mode and chart speed actions shared by the pages, the
// front-panel commands and the remote commands.
#pragma once
#include <cstdint>

// 0 direct, 1 memory, 2 template, 3 file; another code keeps the mode flags.
// Every call leaves the analysis and FFT modes and applies the setup.
void SetAcquisitionMode(uint8_t mode);
// The analysis mode is not available in this system: says "Mode Impossible".
void EnterNetworkAnalysisMode();

// Stores a chart speed index (one past the top stays at the top, beyond it
// wraps to 0) unless a saved running chart cannot go above 25 mm/s, then
// restarts a running chart at it. Returns 1 when stored, 0 when refused.
int SetChartSpeedIndex(uint8_t index);
// The front-panel entry: nothing in memory mode; 200 mm/s becomes 100 mm/s
// while a recording file is written.
void SetChartSpeed(uint8_t index);
// Re-programs a running chart after a speed or clock change.
void RestartChartAtNewSpeed();
// In analysis mode the paper chart and the memory view go back to F(t).
void ForceTimeChartsForAnalysis();
// 0 a file recording fed directly, 1 through the acquisition memory at a
// fast rate, 2 the same with the secondary stream file.
int GetFileStreamKind();

// The external chart clock at its default of 16 pulses per millimetre, or
// at a given count (stored in tenths, truncated).
void SetExternalChartClockDefault();
void SetExternalChartClockPulses(float pulsesPerMm);

// The highest chart speed index allowed while a running chart is saved
// (25 mm/s).
constexpr uint8_t kFastestSavedChartSpeed = 15;
