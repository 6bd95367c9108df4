/*
 * Holds the decisions behind the service screens as functions that touch no screen, timer or
 * device: callers pass in the present value and apply the answer. Within the range, a step
 * function returns its value unchanged for an index that is not its own. The counts for the lock
 * and unlock belong to the caller and are advanced through a pointer.
 */
#include "ui/service/service_rules.h"

#include <cmath>
#include <cstdio>

#include "core/text_lookup.h"
#include "menus/calibration_actions.h"
#include "texts/text_tables.h"

int32_t gAdjustDuration = 20;
uint8_t gReglageMode = 0;
int32_t gCpuTemperature = 0;
int32_t gSysTemperature = 0;

namespace {

WordBrush BrushOf(uint8_t check) {
    if (check == 1) return WordBrush::OutOfRange;
    return check == 2 ? WordBrush::Default : WordBrush::Normal;
}

constexpr double kFullScales[kLastAdjustStep + 1] = {0,   0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2,
                                                     0.5, 1,     2,     5,     10,   20,   50,   100, 200};
constexpr int kRangeDown = 13, kRangeUp = 14, kChannelDown = 20, kChannelUp = 21, kStepDown = 3, kStepUp = 4;
constexpr int kLowestCoefficient = -100, kHighestCoefficient = 100, kHighestBacklight = 62;

}  // namespace

WordBrush GainWordBrush(uint16_t word) { return BrushOf(CheckValueInRange(word, 44563, 57670, 52428)); }
WordBrush OffsetWordBrush(int16_t word) { return BrushOf(CheckValueInRange(word, -6600, 6600, 0)); }
WordBrush ReferenceWordBrush(uint16_t word) { return BrushOf(CheckValueInRange(word, 45000, 55000, 50000)); }

int StepAdjustRange(int step, int index) {
    if (index == kRangeDown && step > 1) return step - 1;
    if (index == kRangeUp && step < kLastAdjustStep) return step + 1;
    return step;
}

int StepAdjustChannel(int channel, int index) {
    if (index == kChannelDown && channel > 0) return channel - 1;
    if (index == kChannelUp && channel < kLastAdjustChannel) return channel + 1;
    return channel;
}

double AdjustFullScale(int step) { return step >= 0 && step <= kLastAdjustStep ? kFullScales[step] : 0; }

double ClampColdJunction(double value) {
    if (value > 25) return 25;
    // Written as a negated comparison because every ordered comparison with not-a-number is false,
    // so such an entry lands here instead of passing through.
    if (!(value >= 18)) return 18;
    return value;
}

uint32_t ClampModuleNumber(double value) {
    if (value > 10000) return 10000;
    // Also catches not-a-number, whose conversion to an integer would be undefined; 12.9 passes
    // and is cut to 12.
    if (!(value >= 0)) return 0;
    return static_cast<uint32_t>(value);
}

int32_t CalibratorDuration(int step) { return step > 5 ? 4 : 20; }

// The value runs one past the duration before it restarts: with 4 it goes 1, 2, 3, 4, 5, 0.
int32_t NextProgressSecond(int32_t seconds, int32_t duration) { return seconds > duration ? 0 : seconds + 1; }

int ClampBatteryCoefficient(int coefficient) {
    if (coefficient < kLowestCoefficient) return kLowestCoefficient;
    return coefficient > kHighestCoefficient ? kHighestCoefficient : coefficient;
}

int ClampMinimumBacklight(int level) {
    if (level < 0) return 0;
    return level > kHighestBacklight ? kHighestBacklight : level;
}

int StepBatteryCoefficient(int coefficient, int index) {
    // Clamping first brings a stored value outside the range back before the step: 120 with index
    // 3 gives 99.
    coefficient = ClampBatteryCoefficient(coefficient);
    if (index == kStepDown && coefficient >= -99) return coefficient - 1;
    if (index == kStepUp && coefficient < kHighestCoefficient) return coefficient + 1;
    return coefficient;
}

int StepMinimumBacklight(int level, int index) {
    level = ClampMinimumBacklight(level);
    if (index == kStepDown && level > 0) return level - 1;
    if (index == kStepUp && level < kHighestBacklight) return level + 1;
    return level;
}

void FormatBatteryText(uint32_t millivolts, int coefficient, char* out, size_t size) {
    std::snprintf(out, size, "%s %u.%03u V\n%s %d", Tr(kTxtSvTensionBatterie), millivolts / 1000, millivolts % 1000,
                  Tr(kTxtSvCoefficient), ClampBatteryCoefficient(coefficient));
}

LockTick LockCountdownTick(uint32_t* countdown, bool alreadyLocked) {
    const uint32_t before = (*countdown)++;
    // With a count starting at 0, ticks 1 to 9 beep and the tenth stops the timer; later ticks
    // only ask for the stop again and do not reopen the window.
    if (before == 9) return {false, true, !alreadyLocked};
    if (before > 9) return {false, true, false};
    return {true, false, false};
}

bool UnlockPress(uint32_t* presses) {
    const uint32_t before = (*presses)++;
    if (before < 4) return false;
    *presses = 0;
    return true;
}

DamierTick DamierStep(uint64_t elapsedSeconds, bool covered) {
    DamierTick tick{};
    // Integer division makes this true from 14,400 s: 14,399 / 3600 is 3, 14,400 / 3600 is 4.
    tick.cover = !covered && elapsedSeconds / 3600 > 3;
    tick.melody = (covered || tick.cover) && elapsedSeconds > kDamierMelodySeconds;
    return tick;
}

uint64_t ElapsedCounterSeconds(uint64_t start, uint64_t now, uint64_t frequency) {
    // A zero frequency reads as no time passed instead of dividing by zero.
    return frequency == 0 ? 0 : (now - start) / frequency;
}
