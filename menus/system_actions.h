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

// The date and time fields the legacy set-up column edits (its input is not
// connected in this instrument): "Valider" writes gClockTime, which these
// fields do not reach.
struct LegacyClockFields {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t tenths;
    uint8_t day;
    uint8_t month;  // 1..12
    uint16_t year;
};
extern LegacyClockFields gLegacyClockFields;
// "Jour", "Mois", "Année": day 1..31, month 1..12, year 2015..2055.
void ClampLegacyDateFields();
// "Heure ", "Minutes": hour 0..23, minutes 0..59; seconds back to 0.
void ClampLegacyTimeFields();
// "Valider": the clock to the chip, the clock texts, melody 9.
void ValidateLegacyClock();
