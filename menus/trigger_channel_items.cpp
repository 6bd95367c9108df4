/*
 * Handles the drawn menus' items for the trigger input, the channel page and the sensor zero
 * calibration. ShowChannelMenu stores the chosen channel in gActiveChannel, and the calibration
 * and the Direct/RMS choice work on that channel without being passed one. Calibration has two
 * stages: StartSensorZeroCalibration posts a message and opens a confirmation, whose callback runs
 * CalibrateSensorZero. The calibration passes and the sub-kind choice change gSetup under
 * gDataMutex and rebuild the channel page after releasing it.
 */
#include "menus/trigger_channel_items.h"

#include <cmath>

#include "acquisition/channel_scale_apply.h"
#include "display/threshold_marks.h"
#include "display/trace_cursors.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "menus/channel_actions.h"
#include "menus/function_channels.h"
#include "menus/legacy_main_pages.h"
#include "menus/channel_frame_screens.h"
#include "menus/menu_model.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "menus/epa_menu_pages.h"
#include "core/pending_message.h"
#include "core/instrument_locks.h"
#include "texts/text_tables.h"

ConditionRecord* gEditedCondition = nullptr;
uint8_t gChannelColumnChannels[11] = {};
uint8_t gChannelGroupChoice = 0;
uint32_t gSensorZeroWaitMs = 3000;

namespace {

constexpr int kLastChannel = 243;
constexpr uint8_t kChannelMenuScreen = 4;
constexpr uint8_t kChannelListScreen = 2;
constexpr uint8_t kLinearLaw = 2;
constexpr float kSecondPassShift = 0.005f;
constexpr uint16_t kUnreachable = 0xFFFF;

const PendingMessage kApplySignal = {1, kTxtPgAppliquerLeSignal};

// The text the calibration item shows beside its confirmation.
char gSensorZeroText[24];

bool InAnalysis() { return gSetup.AnalysisMode == 1; }

void ConfirmSensorZero() { CalibrateSensorZero(); }

// The channel's reference and gain as the calibration found them: applying
// the new coefficients rescales the channel, which must not change what a
// raw count measures between the two passes.
struct RawGain {
    float reference;
    float gain;
};

float DisplayedValue(int channel, const RawGain& raw) {
    return ApplyScalingLaw(channel, (static_cast<float>(gRawFrame[channel]) - raw.reference) * raw.gain);
}

// One pass: moves the zero of the channel onto its present input; the
// shift of the displayed value it caused.
float SensorZeroPass(int channel, const RawGain& raw) {
    OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
    const float before = DisplayedValue(channel, raw);
    // The present input before the scaling law is applied; the new zero is placed at this value.
    const float offset = (static_cast<float>(gRawFrame[channel]) - raw.reference) * raw.gain;
    float& a = gSetup.coeffFoncA[channel];
    float& b = gSetup.coeffFoncB[channel];
    // For this law b is chosen so that a * offset + b is 0: with a = 2 and offset = 1.5, b becomes
    // -3.
    if (gSetup.function[channel] == kLinearLaw) {
        b = -offset * a;
    } else {
        // a needs the old b, so it is written first. The span a - b is kept: a = 10, b = 2 and
        // offset = 3 give a = 11 and b = 3, still 8 apart.
        a = a - b + offset;
        b = offset;
    }
    ApplyChannelScale(channel, 1);
    return std::fabs(DisplayedValue(channel, raw) - before);
}

// Reads the stored marks as they stand, without recomputing them. An empty set gives false.
bool SetHasUnreachable(const ChannelSet& set, int threshold) {
    for (int c = 0; c <= kLastChannel; ++c) {
        if (ChannelSetHasBit(set, c) && gThresholdsRaw[c][threshold] == kUnreachable) return true;
    }
    return false;
}

}  // namespace

void ShowTriggerMenu() {}

void MarkConditionChanged() {
    // The persistence mark of the setup is itself empty: nothing records
    // which bytes changed.
}

void OnTriggerInputChosen() {
    if (gEditedCondition != nullptr) gEditedCondition->Channel = static_cast<uint8_t>(PassChannelThrough(gEditedCondition->Channel));
    MarkConditionChanged();
}

int PassChannelThrough(int channel) { return channel; }

int HasUnreachableThreshold(const ConditionRecord& condition) {
    if (condition.IsLogic == kConditionOff) return 0;
    if (condition.ChannelMode != 0) {
        // Each set is checked against its own threshold: S1Channels with index 0, S2Channels with
        // index 1.
        return SetHasUnreachable(condition.S1Channels, 0) || SetHasUnreachable(condition.S2Channels, 1) ? 1 : 0;
    }
    const int channel = condition.Channel;
    // A channel number above 243 gives 0 and is not used as an index.
    if (channel > kLastChannel) return 0;
    UpdateChannelThresholdMarks(channel);
    return gThresholdsRaw[channel][condition.ThresholdIndex != 0 ? 1 : 0] == kUnreachable ? 1 : 0;
}

void ShowChannelMenu(int channel) {
    if (channel < 0 || channel > kLastChannel) return;
    MenuLock lock;
    ReturnToMainLegacyScreen();
    gMenuScreen = kChannelMenuScreen;
    gCursorChannel = static_cast<uint8_t>(channel);
    gActiveChannel = static_cast<uint8_t>(channel);
    DrawChannelFrame();
    BuildChannelMenuPage();
    RefreshMenuScreen();
}

void OpenChannelFromColumn() {
    // activeColumn is checked before it indexes selectedRow, and the row is then checked against
    // the 11 entries of gChannelColumnChannels.
    if (gMenuCursor == nullptr || gMenuCursor->activeColumn >= kMenuColumns) return;
    const uint8_t row = gMenuCursor->selectedRow[gMenuCursor->activeColumn];
    if (row >= 11) return;
    ShowChannelMenu(gChannelColumnChannels[row]);
}

void OnChannelMainItem() {
    if (InAnalysis()) {
        ShowEpaChannelsScreen();
        return;
    }
    if (gChannelGroupCountdown.load() == 0 || gMenuScreen != kChannelListScreen) return;
    // Steps 0, 1, 2, 3 and back to 0, since 3 + 1 reaches kChannelGroupChoices.
    uint8_t next = gChannelGroupChoice + 1 >= kChannelGroupChoices ? 0 : gChannelGroupChoice + 1;
    if (next == 1 && InAnalysis()) next = 2;
    gChannelGroupChoice = next;
}

void StartSensorZeroCalibration() {
    MenuLock lock;
    gPendingMessage = &kApplySignal;
    PostErrorMessage();
    const int channel = gActiveChannel;
    // The range test comes first so that the setup arrays are not indexed past channel 243.
    const float shown = channel <= kLastChannel && gSetup.function[channel] != kLinearLaw ? gSetup.coeffFoncC[channel] : 0.0f;
    FormatValueEngineering(gSensorZeroText, shown, 0);
    ShowConfirmColumn(ConfirmSensorZero, 1);
}

int CalibrateSensorZero() {
    const int channel = gActiveChannel;
    if (channel >= kAnalogChannelSlots) return 0;
    // Taken before the first pass, because ApplyChannelScale rescales the channel; both passes use
    // this same pair.
    const RawGain raw = {gCodeOffset[channel], gCodeScale[channel]};
    int passes = 1;
    // SensorZeroPass releases gDataMutex when it returns, so the wait does not hold it. A shift of
    // 0.004 ends after one pass; 0.006 leads to a second, whose own shift is not tested.
    if (SensorZeroPass(channel, raw) >= kSecondPassShift) {
        // The sensor settles on the new zero before the second look.
        OsSleep(gSensorZeroWaitMs);
        SensorZeroPass(channel, raw);
        passes = 2;
    }
    BuildChannelMenuPage();
    return passes;
}

int SetChannelSubKind(uint8_t kind) {
    if (RejectIfRunningPopup() != 0) return 0;
    if (gActiveChannel >= kAnalogChannelSlots) return 0;
    {
        // Held across the validation, the restored sub-kind and the rescale, so that code taking
        // gDataMutex does not meet the cleared sub-kind in between.
        OsMutexLock hold(gDataMutex, kDataMutexWaitMs);
        const uint8_t subKind = kind != 0 ? 1 : 0;
        ApplyChannelSettings();
        // The channel validation clears every sub-kind; the choice just made
        // is kept over it and the scale applied with it.
        gSetup.SubKind[gActiveChannel] = subKind;
        ApplyActiveChannelScale();
    }
    BuildChannelMenuPage();
    return 1;
}
