/*
 * Measures correction words for one input by borrowing the live setup: it sets the channel to a
 * known measurement, waits for the reading to settle and derives the word from it.
 * RunAdjustmentProcedure saves gSetup, lets RunMode pick the pass by gAdjustMode, then restores
 * and reapplies the setup. The results go to gCalibration or to the first module record, which the
 * restore does not touch. The passes block the calling thread for seconds to minutes, and steps
 * that miss their tolerance add to gAdjustFailures.
 */
#include "acquisition/channel_adjustment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "acquisition/channel_conversion.h"
#include "acquisition/channel_programming.h"
#include "acquisition/channel_scale_apply.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/input_ranges.h"
#include "core/instrument_locks.h"
#include "core/melody_request.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "platform/os/os_clock.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"

// 0 measures offsets and gains, 2 the cold junction of module A, 3 the resistance references;
// other values, such as the initial 255, measure nothing.
uint8_t gAdjustMode = 255;
uint8_t gAdjustChannel = 0;
uint8_t gAdjustSingleChannel = 0;
// In mode 0, 0 measures every offset and 1 to 17 the gain of word 0 to 16; in mode 3 it is the
// index into kReferences.
uint8_t gAdjustSelection = 0;
float gReferenceTemperature = 23.0f;
// The procedure only adds to this count and never clears it, so a caller that wants the result of
// one pass must clear or note it first.
uint32_t gAdjustFailures = 0;

namespace {

// Must be at least sizeof gSetup, the number of bytes copied out and back.
constexpr size_t kSetupCopyBytes = 200000;
constexpr int kTries = 3;
constexpr int kCalibreWords = 17;
constexpr int kSlowFilterLastWord = 7;
constexpr int kAdjustableChannels = 200;
constexpr uint8_t kEndMelody = 8;
constexpr uint16_t kZeroCode = 32768;

constexpr uint8_t kTypeVoltage = 0;
constexpr uint8_t kTypeRtdLow = 2;
constexpr uint8_t kTypeThermocouple = 3;
constexpr uint8_t kTypeRtdHigh = 7;
constexpr uint8_t kTypeResistance = 8;
constexpr uint8_t kThermocoupleK = 1;

constexpr float kSlowFilterHz = 0.1f;
constexpr float kFilterHz = 1.0f;
constexpr uint32_t kSlowSettleMs = 15000;
constexpr uint32_t kOffsetSettleMs = 10000;
constexpr uint32_t kGainSettleMs = 5000;
constexpr uint32_t kCheckSettleMs = 10000;
constexpr uint32_t kSleepSliceMs = 100;

constexpr int kReferenceReadings = 10001;
constexpr uint32_t kReferenceReadingMs = 2;

// Allowed deviation in raw codes, by calibration word.
constexpr int kTolerances[] = {325, 175, 85, 55, 40, 31, 28, 25};

struct ResistanceReference {
    float nominal;
    float tolerance;
    int correction;  // added to the averaged reading
};
// Entries 0 to 3 are measured on the low type and the 1000 range, 4 to 7 on the high type and the
// 10000 range; 1000 therefore appears once for each.
constexpr ResistanceReference kReferences[kReferenceWords] = {
    {100, 0.1f, 15000}, {200, 0.1f, 15000}, {500, 0.2f, 5000}, {1000, 0.2f, -10000},
    {1000, 1, 15000},   {2000, 1, 15000},   {5000, 4, 5000},   {10000, 4, -10000},
};

// In hundredths of a degree, so an offset of up to 10 degrees either way is accepted.
constexpr int16_t kColdJunctionLimit = 1000;
constexpr int16_t kColdJunctionNotAdjusted = 1001;
constexpr int kModuleReadBackTries = 5;

AdjustmentWait gWaitHook = nullptr;

// The tick converts no frame while another thread holds the data lock: a
// wait that kept it would measure the same frame for ever. The lock is
// therefore given up, however often this thread holds it, for each slice.
void SleepSlice(uint32_t ms) {
    // Releasing fails once this thread no longer owns the lock, so the count ends as the depth to
    // take back; it stays 0 for a caller that never held it.
    int held = 0;
    while (OsReleaseMutex(gDataMutex)) ++held;
    OsSleep(ms);
    for (int i = 0; i < held; ++i) OsWaitForMutex(gDataMutex, kOsInfinite);
}

void Wait(uint32_t ms) {
    // The hook replaces the whole wait, including the release of the data lock.
    if (gWaitHook != nullptr) {
        gWaitHook(ms);
        return;
    }
    // A wait of 250 ms runs as slices of 100, 100 and 50.
    for (uint32_t done = 0; done < ms; done += kSleepSliceMs) SleepSlice(std::min(kSleepSliceMs, ms - done));
}

int Channel() { return gAdjustChannel; }

void SetAdjustFilter(float hz) {
    gSetup.filtreEnable[Channel()] = 1;
    gSetup.filter[Channel()] = hz;
}

// The adjusted channel on the calibre of calibration word k (calibre index
// k + 1), its zero at x times the span.
void SetAdjustRange(int k, float x) {
    const int c = Channel();
    gSetup.range[c] = CalibreValue(k + 1);
    gSetup.zeroPosition[c] = gSetup.range[c] * x;
    ApplyChannelScale(c, 1);
}

// Sets the filter for calibration word k and answers how long it settles.
uint32_t FilterFor(int k, uint32_t fastSettleMs) {
    // Words 0 to 7 use the 0.1 Hz filter and 15 s, whatever settling time the caller passes.
    if (k <= kSlowFilterLastWord) {
        SetAdjustFilter(kSlowFilterHz);
        return kSlowSettleMs;
    }
    SetAdjustFilter(kFilterHz);
    return fastSettleMs;
}

uint16_t RawSample() { return gRawFrame[Channel()]; }

// 1 when the channel's zero is further from mid-scale than word k allows.
int MeasureAdjustZero(int k, bool setRange) {
    SetAdjustFilter(kFilterHz);
    if (setRange) SetAdjustRange(k, 0.0f);
    Wait(kCheckSettleMs);
    const int value = ToRaw16(Channel(), RawSample());
    // Word 0 allows 325 codes, so 33093 still passes and 33094 does not.
    return std::abs(value - kZeroCode) > AdjustTolerance(k) ? 1 : 0;
}

void RecordOnlyAdjustedChannel() {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, Channel());
}

// Inputs at zero: the offset word of every calibre, then a check of each.
void MeasureOffsets() {
    int lastTries = 0;
    for (int k = 0; k < kCalibreWords; ++k) {
        for (lastTries = 1; lastTries <= kTries; ++lastTries) {
            const uint32_t settle = FilterFor(k, kOffsetSettleMs);
            SetAdjustRange(k, 0.0f);
            Wait(settle);
            // The offset is the signed distance from mid-scale: a settled code of 32800 gives 32.
            // Subtracting 32768 from a 16-bit code always fits an int16_t.
            gCalibration.offsetWords[k] = static_cast<int16_t>(RawSample() - kZeroCode);
            if (MeasureAdjustZero(k, true) == 0) break;
        }
    }
    if (lastTries >= kTries) ++gAdjustFailures;
    for (int k = 0; k < kCalibreWords; ++k) {
        // The second measurement runs only when the first is out of tolerance, so a single
        // disturbed reading is not counted.
        if (MeasureAdjustZero(k, true) != 0 && MeasureAdjustZero(k, true) != 0) ++gAdjustFailures;
    }
}

// The input carries half the calibre: the top of the displayed range.
void MeasureGain(int k) {
    int tries = 1;
    for (; tries <= kTries; ++tries) {
        const uint32_t settle = FilterFor(k, kGainSettleMs);
        SetAdjustRange(k, 0.0f);
        Wait(settle);
        // Builds on the offset word of this calibre, so the offsets have to be measured before the
        // gains.
        const int zero = gCalibration.offsetWords[k] + kZeroCode;
        // Doubled because the input carries only half the calibre: with the zero at 32768, a
        // reading of 49152 gives 2 * 16384 = 32768.
        gCalibration.gainWords[k] = static_cast<uint16_t>(2 * (RawSample() - zero));
        // Applied and settled again after the gain word is stored, so that the check below works
        // on a fresh reading; half the calibre should then display as 65536.
        SetAdjustRange(k, 0.0f);
        Wait(settle);
        const float display = AcqRawToDisplay(Channel(), RawSample());
        if (std::fabs(display - 65536.0f) <= AdjustTolerance(k)) break;
    }
    if (tries >= kTries) ++gAdjustFailures;
}

void CalibrePass() {
    RecordOnlyAdjustedChannel();
    gSetup.ChannelType[Channel()] = kTypeVoltage;
    gSetup.SubKind[Channel()] = 0;
    if (gAdjustSelection == 0) {
        MeasureOffsets();
    } else if (gAdjustSelection <= kCalibreWords) {
        MeasureGain(gAdjustSelection - 1);
    } else {
        ++gAdjustFailures;  // no such calibration word
    }
}

void SetResistanceMeasurement(int s) {
    const int c = Channel();
    RecordOnlyAdjustedChannel();
    SetAdjustFilter(kFilterHz);
    gSetup.zeroPosition[c] = 0.0f;
    gSetup.positionEcran[c] = -100;
    gSetup.ChannelType[c] = kTypeResistance;
    gSetup.range[c] = s >= 4 ? 10000.0f : 1000.0f;
    ApplyChannelScale(c, 1);
    Wait(kCheckSettleMs);
}

uint16_t AverageFifoCode() {
    double sum = 0.0;
    for (int i = 0; i < kReferenceReadings; ++i) {
        // Wait gives up the data lock between readings, which lets new values arrive; 10001
        // readings 2 ms apart take about 20 seconds.
        sum += gFifoValues[Channel()];
        Wait(kReferenceReadingMs);
    }
    return static_cast<uint16_t>(sum / kReferenceReadings + 0.5);
}

void ReferencePass() {
    const int s = gAdjustSelection;
    if (s >= kReferenceWords) {
        ++gAdjustFailures;  // no such reference
        return;
    }
    const int c = Channel();
    int tries = 1;
    for (; tries <= kTries; ++tries) {
        // The whole setting is repeated on each try, because the check at the end of the loop
        // leaves the channel as a resistance input with another range.
        RecordOnlyAdjustedChannel();
        SetAdjustFilter(kFilterHz);
        gSetup.ptWires[c] = 0;
        gSetup.ptResistance[c] = 0.0f;
        gSetup.range[c] = 2.0f;
        gSetup.zeroPosition[c] = 0.0f;
        gSetup.ChannelType[c] = s >= 4 ? kTypeRtdHigh : kTypeRtdLow;
        ApplyChannelScale(c, 1);
        Wait(kCheckSettleMs);
        gCalibration.referenceWords[s] = static_cast<uint16_t>(AverageFifoCode() + kReferences[s].correction);
        SetResistanceMeasurement(s);
        // The new word is judged by measuring the same resistor as a plain resistance: reference 0
        // passes when the reading is less than 0.1 from 100.
        if (std::fabs(gChannelPhysical[c] - kReferences[s].nominal) < kReferences[s].tolerance) break;
    }
    if (tries >= kTries) ++gAdjustFailures;
}

void KeepModuleTimeStamp(uint32_t written) {
    ModuleRecord& record = gModuleRecords[0];
    if (WriteModuleRecord(0) != 0) {
        record.coldJunctionSensor = static_cast<uint16_t>(gNumSoudure);
        record.adjustmentTime = 0;
        return;
    }
    // Cleared before the read-back, so the old value in memory cannot pass for one read from the
    // module; the time stays only if a valid probe brings back the value written.
    record.adjustmentTime = 0;
    for (int i = 0; i < kModuleReadBackTries; ++i) {
        if (ProbeInputModule(0) == kProbeValid) {
            if (record.adjustmentTime != written) record.adjustmentTime = 0;
            return;
        }
    }
    record.adjustmentTime = 0;
}

// Module A's cold junction against the reference temperature, measured on
// channel 0 as a compensated type K thermocouple.
void ModuleTemperatureAdjustment() {
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gSetup.ChannelType[0] = kTypeThermocouple;
    gSetup.thermocouple[0] = kThermocoupleK;
    gSetup.compensationSF[0] = 0;
    gSetup.temperatureUnit[0] = 0;
    gSetup.filtreEnable[0] = 1;
    gSetup.filter[0] = kSlowFilterHz;
    gSetup.function[0] = 0;
    gSetup.range[0] = 50.0f;
    gSetup.zeroPosition[0] = 0.0f;
    // The previous offset is removed first, so that the reading below shows the full error of the
    // sensor.
    gModuleRecords[0].coldJunctionOffset = 0;
    ApplyAllChannelScales();
    Wait(kCheckSettleMs);
    const uint64_t now = OsGetSystemTimeAsFileTime();
    // With a reference of 23.0 and a reading of 22.6 the offset is about 40.
    float w = 100.0f * gReferenceTemperature - 100.0f * gChannelPhysical[0];
    // Written as a negated range test so that a NaN reading also ends up as not adjusted.
    if (!(w <= kColdJunctionLimit && w >= -kColdJunctionLimit)) w = kColdJunctionNotAdjusted;
    auto offset = static_cast<int16_t>(w);
    // A perfect match is stored as -1, one hundredth of a degree off, so an offset of 0 never
    // results from an adjustment.
    if (offset == 0) offset = -1;
    ModuleRecord& record = gModuleRecords[0];
    record.coldJunctionSensor = static_cast<uint16_t>(gNumSoudure);
    record.coldJunctionOffset = offset;
    // The upper half of the 100 ns system time advances about every 7 minutes, which is the
    // resolution of this stamp.
    record.adjustmentTime = static_cast<uint32_t>(now >> 32);
    KeepModuleTimeStamp(record.adjustmentTime);
}

void RunMode() {
    // This mode works on channel 0 with its own filter and ignores gAdjustChannel, so it leaves
    // before the lines that change the selected channel.
    if (gAdjustMode == 2) {
        ModuleTemperatureAdjustment();
        return;
    }
    SetAdjustFilter(kSlowFilterHz);
    gSetup.function[Channel()] = 0;
    if (gAdjustMode == 0) CalibrePass();
    if (gAdjustMode == 3) ReferencePass();
}

}  // namespace

// Words past the end of the table share its last entry: word 12 gets 25.
int AdjustTolerance(int k) { return kTolerances[std::clamp(k, 0, static_cast<int>(std::size(kTolerances)) - 1)]; }

void SetAdjustmentWaitForTest(AdjustmentWait wait) { gWaitHook = wait; }

// A channel outside the adjustable inputs, or no memory for the copy of the
// setup, runs nothing and counts as a failed step, so that the caller
// reports the fault instead of a clean run.
void RunAdjustmentProcedure() {
    // Mode 2 is exempt because it does not use gAdjustChannel; in the other modes the number
    // indexes the setup arrays.
    if (gAdjustMode != 2 && gAdjustChannel >= kAdjustableChannels) {
        ++gAdjustFailures;
        return;
    }
    std::unique_ptr<uint8_t[]> saved(new (std::nothrow) uint8_t[kSetupCopyBytes]);
    if (!saved) {
        ++gAdjustFailures;
        return;
    }
    memcpy(saved.get(), &gSetup, sizeof gSetup);
    RunMode();
    gMelodyRequest = kEndMelody;
    // The setup must be back in place before ApplySetup, which would otherwise apply the measuring
    // configuration.
    memcpy(&gSetup, saved.get(), sizeof gSetup);
    saved.reset();
    gAdjustmentInput = 0;
    ApplySetup();
}
