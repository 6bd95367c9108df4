#include "acquisition/acq_descriptor.h"

#include <cstring>

#include "acquisition/acquisition_states.h"
#include "acquisition/channel_programming.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/channel_scale.h"
#include "core/clock_time.h"
#include "core/setup_record.h"

AcqDescriptor gAcqDescriptor{};

namespace {

constexpr uint8_t kTypeRtd100 = 2;
constexpr uint8_t kTypeThermocouple = 3;
constexpr uint8_t kTypeRtd1000 = 7;
constexpr int kScreenPositionChannels = kAnalogChannelSlots;

bool IsProbe(uint8_t type) { return type == kTypeRtd100 || type == kTypeRtd1000; }

}  // namespace

uint16_t PackChannelConfig(int channel) {
    const uint8_t type = gSetup.ChannelType[channel];
    uint16_t word = type & 0x07;
    if (IsProbe(type)) word |= static_cast<uint16_t>((gSetup.ptWires[channel] & 0x07) << 8);
    if (type == kTypeThermocouple) {
        word |= static_cast<uint16_t>((gSetup.thermocouple[channel] & 0x07) << 8);
        word |= static_cast<uint16_t>((gSetup.compensationSF[channel] & 0x07) << 11);
    }
    if (type == 0 || type == 1) word |= static_cast<uint16_t>((gSetup.SubKind[channel] & 0x07) << 11);
    if (IsProbe(type) || type == kTypeThermocouple) {
        word |= static_cast<uint16_t>((gSetup.temperatureUnit[channel] & 0x03) << 14);
    }
    return word;
}

// No network-analysis branch: every setup validation sets AnalysisMode to
// 0 and nothing sets it to 1, so no run of this system is an analysis run.
void BuildAcquisitionDescriptor() {
    // A run stores what its descriptor said when it began, up to its end
    // (channels, logic word, scales, start time): a setup applied meanwhile,
    // over the link or from a page, is for the next run.
    if (gAcquisitionState != kAcqIdle) return;
    AcqDescriptor& d = gAcqDescriptor;
    for (int channel = 0; channel < kScreenPositionChannels; ++channel) {
        d.ChannelConfig[channel] = PackChannelConfig(channel);
        d.RawOffset[channel] = gCodeOffset[channel];
        d.RawFactor[channel] = gCodeScale[channel];
        d.range[channel] = gSetup.range[channel];
        d.zeroPosition[channel] = gSetup.zeroPosition[channel];
        d.positionEcran[channel] = gSetup.positionEcran[channel];
        gScaleBottomCopy[channel] = gScaleBottom[channel];
        gScaleTopCopy[channel] = gScaleTop[channel];
    }
    d.SamplePeriodUs = gSetup.ExternalClock == 1 ? 0.0f : GetSamplingPeriodValue(gSpeedIndex);
    // The set and the logic flag are what the run stores.
    ChannelSet stored{};
    CountRecordedChannels(&stored);
    memcpy(d.RecordedChannels.Words, stored.Words, sizeof d.RecordedChannels.Words);
    d.RecordedChannels.FunctionFlag = stored.FunctionFlag;
    d.LogicRecorded = RecordsLogicWord(stored) ? 1 : 0;
    d.TriggerPosition = 0;
    d.EndPosition = 0;
    CaptureStartTime();
}

void CaptureStartTime() {
    const ClockTime& t = gClockTime;
    AcqDescriptor& d = gAcqDescriptor;
    const int32_t fields[6] = {t.seconds, t.minutes, t.hours, t.day, t.month, t.years - 100};
    for (int i = 0; i < 6; ++i) d.StartTime[i] = static_cast<uint8_t>(fields[i]);
    d.StartMilliseconds = static_cast<uint16_t>(t.milliseconds);
}
