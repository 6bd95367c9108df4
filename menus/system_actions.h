// The actions behind the clock and the base chart speed.
#pragma once
#include <cstdint>

// Base speed indexes 0..16; bit 7 of the low byte: no base speed.
constexpr uint32_t kNoBaseSpeed = 128;
constexpr uint8_t kHighestBaseSpeed = 16;

// gClockTime to the clock chip, and the system clock from it.
void ApplyDateTime();
// Keeps the base speed within its indexes and applies it to a chart that
// waits for its trigger with its paper drive programmed; otherwise the
// speed takes effect at the next start.
void ApplyChartSpeed();
// Always 0: the pre-trigger and file steps of the alternate recording
// mode never run.
uint8_t GetAlternateRecordingMode();
