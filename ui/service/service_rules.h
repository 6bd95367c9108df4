// The rules of the service screens that do not need a screen: the colour
// class of a calibration word, the range, channel and setting steps, the
// keypad clamps, the expected length of an adjustment run and its progress,
// the lock countdown and unlock presses, and the four-hour screen test.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/os/os_shared_word.h"

// Set by the adjustment page for its windows: the seconds the next run is
// expected to last, and what the setting window sets (0 the battery
// coefficient, 1 the minimum backlight).
extern int32_t gAdjustDuration;
extern uint8_t gReglageMode;
// The last temperatures of the system-on-chip, whole degrees Celsius.
extern int32_t gCpuTemperature;
extern int32_t gSysTemperature;

// How a calibration word is drawn.
enum class WordBrush : uint8_t { Normal, OutOfRange, Default };
WordBrush GainWordBrush(uint16_t word);       // range 44563..57670 (open), default 52428
WordBrush OffsetWordBrush(int16_t word);      // range -6600..6600 (open), default 0
WordBrush ReferenceWordBrush(uint16_t word);  // range 45000..55000 (open), default 50000

constexpr int kLastAdjustStep = 17;
constexpr int kLastAdjustChannel = 19;
// Range buttons: index 13 lowers the step above 1, 14 raises it below 17.
int StepAdjustRange(int step, int index);
// Channel buttons: index 20 lowers the channel above 0, 21 raises it below 19.
int StepAdjustChannel(int channel, int index);
// The full scale of step s in volts (0 for step 0).
double AdjustFullScale(int step);
// The keypad entries: the cold-junction reference 18..25 (not a number
// gives 18), the module number 0..10000 in whole numbers.
double ClampColdJunction(double value);
uint32_t ClampModuleNumber(double value);
// The run's expected seconds after the calibrator text: 4 for a gain step
// above 5, 20 for steps 0 to 5.
int32_t CalibratorDuration(int step);
// The progress bar's next value: one more a second, back to 0 once the
// value before was already above the duration.
int32_t NextProgressSecond(int32_t seconds, int32_t duration);

// The setting window's steps: index 3 down, 4 up.
int StepBatteryCoefficient(int coefficient, int index);  // -100..100
int StepMinimumBacklight(int level, int index);          // 0..62
int ClampBatteryCoefficient(int coefficient);
int ClampMinimumBacklight(int level);
// "Tension batterie 10.805 V\nCoefficient 3" in the language shown.
void FormatBatteryText(uint32_t millivolts, int coefficient, char* out, size_t size);

// The lock: ten countdown ticks, nine beeps then the lock window unless
// the recorder is locked already; five unlock presses each within a second.
struct LockTick {
    bool beep;        // melody 6
    bool stopTimer;   // the countdown is over
    bool openWindow;  // the lock window opens
};
LockTick LockCountdownTick(uint32_t* countdown, bool alreadyLocked);
// True when this press unlocks; *presses counts the presses so far.
bool UnlockPress(uint32_t* presses);

// The screen test: the grey cover from four whole hours, the end melody
// once covered and past 14,700 s.
constexpr uint64_t kDamierCoverSeconds = 14400;
constexpr uint64_t kDamierMelodySeconds = 14700;
struct DamierTick {
    bool cover;
    bool melody;
};
DamierTick DamierStep(uint64_t elapsedSeconds, bool covered);
// Whole seconds between two readings of the high-resolution counter.
uint64_t ElapsedCounterSeconds(uint64_t start, uint64_t now, uint64_t frequency);
