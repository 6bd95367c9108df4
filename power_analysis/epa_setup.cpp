#include "power_analysis/epa_setup.h"

#include <cmath>

#include "acquisition/memory_blocks.h"
#include "acquisition/module_bus.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "display/display_pages.h"
#include "power_analysis/epa_items.h"

uint8_t gEpaVoltageRange = 0;
uint8_t gEpaCurrentRange = 0;
float gEpaInputScale[kEpaInputCount] = {};
uint8_t gEpaTwoCurrents = 0;
uint8_t gEpaFreeChannels = 0;
uint8_t gEpaFrequencyPeriods = 0;

namespace {

constexpr float kWindowTop = 10000.0f;   // item windows are ten-thousandths of the range
constexpr float kHighestWindowLow = kWindowTop - 1.0f;
constexpr uint8_t kNetworkSinglePhase = 0;
constexpr uint8_t kNetworkTwoPhase = 1;
constexpr uint8_t kNetworkThreePhase = 2;
constexpr uint8_t kCurrentTransformer = 2;
constexpr uint8_t kSmallVariantCode = 2;
constexpr uint8_t kSmallVariantItems = 14;

// The set-up pages offer single-phase and three-phase only; a two-phase
// network, which a page never writes, is taken as single-phase so that the
// engine only meets the types it measures. The connection and the
// transformer secondary stay as the pages chose them.
void KeepOfferedNetworkType() {
    if (gSetup.NetworkType == kNetworkTwoPhase) gSetup.NetworkType = kNetworkSinglePhase;
    if (gInstalledChannels < 4) gSetup.NetworkType = kNetworkSinglePhase;
}

// Analog channels beside the analysis inputs, counted as a whole number so
// that the count cannot wrap in a byte.
uint8_t CountFreeChannels() {
    const int free = gInstalledChannels - 2 * (gSetup.NetworkType + 1);
    if (free <= 0) return 0;
    return static_cast<uint8_t>(free < 255 ? free : 255);
}

// The unit bytes that index tables are kept inside them.
void KeepUnitCodes() {
    if (gSetup.VtRatioUnit[0] > 4) gSetup.VtRatioUnit[0] = 0;
    if (gSetup.NominalCurrentUnit[0] > 3) gSetup.NominalCurrentUnit[0] = 0;
}

void RepairItemWindow(int item) {
    float low = gSetup.ItemWindowLow[item];
    float high = gSetup.ItemWindowHigh[item];
    if (!std::isfinite(low)) low = 0.0f;
    if (!std::isfinite(high)) high = kWindowTop;
    if (low < 0.0f) low = 0.0f;
    if (high <= 0.0f) high = 1.0f;
    // An empty window would leave the item no span to draw; a high bound
    // below 1 leaves the low bound at 0.
    if (high <= low) low = high >= 1.0f ? high - 1.0f : 0.0f;
    // The bounds are floats: a low bound between 9999 and 10000 (tenths of
    // an older file, times ten) is as far out of its range as 10000 itself.
    if (low > kHighestWindowLow) low = kHighestWindowLow;
    if (high > kWindowTop) high = kWindowTop;
    gSetup.ItemWindowLow[item] = low;
    gSetup.ItemWindowHigh[item] = high;
}

float InputScale(float fullScale, uint8_t range) {
    const uint16_t gain = gCalibration.gainWords[range - 1];
    return gain != 0 ? fullScale / gain : 0.0f;
}

void SetInputScales() {
    uint8_t voltageRange = 0;
    uint8_t currentRange = 0;
    float voltageFullScale = 0.0f;
    float currentFullScale = 0.0f;
    SelectEpaRanges(voltageRange, currentRange, voltageFullScale, currentFullScale);
    if (voltageRange != gEpaVoltageRange || currentRange != gEpaCurrentRange) {
        gEpaVoltageRange = voltageRange;
        gEpaCurrentRange = currentRange;
    }
    for (int p = 0; p < 4; ++p) {
        gEpaInputScale[EpaVoltageInput(p)] = InputScale(voltageFullScale, voltageRange);
        gEpaInputScale[EpaCurrentInput(p)] = InputScale(currentFullScale, currentRange);
        gCodeOffset[EpaVoltageInput(p)] = gCalibration.offsetWords[voltageRange - 1] + 32768.0f;
        gCodeOffset[EpaCurrentInput(p)] = gCalibration.offsetWords[currentRange - 1] + 32768.0f;
    }
}

void ValidateItems() {
    for (int i = 0; i < kAnalysisItemSlots; ++i) {
        ValidateEpaItem(i);
        gSetup.ItemDescriptors[i] = gEpaItems[i];
    }
}

}  // namespace

uint8_t DisableEpaMode() {
    gSetup.AnalysisMode = 0;
    return 0;
}

void ApplyEpaSetup() {
    gEpaFrequencyPeriods = 10;
    KeepOfferedNetworkType();
    gSetup.DisplayKind = 0;   // the analysis has no XY display
    if (gVariantCode == kSmallVariantCode && gSetup.AnalysisItemCount > kSmallVariantItems) {
        gSetup.AnalysisItemCount = kSmallVariantItems;
    }
    gEpaTwoCurrents = gSetup.NetworkType == kNetworkThreePhase && gSetup.CtSecondary[0] == 0.0f ? 1 : 0;
    gEpaFreeChannels = CountFreeChannels();
    if (gSetup.CurrentInputMode[0] == kCurrentTransformer && gSetup.NetworkType == kNetworkSinglePhase) {
        gSetup.CurrentInputMode[0] = 0;
    }
    KeepUnitCodes();
    CopyEpaItemsFromSetup();
    for (int i = 0; i < kAnalysisItemSlots; ++i) RepairItemWindow(i);
    if (gSetup.AnalysisMode != 1) return;
    SetInputScales();
    ValidateItems();
    RestrictEpaInputSet();
    UpdateEpaItemScales();
}

void ApplyEpaSetupDeferred() { ApplyEpaSetup(); }

void ApplyEpaSetupAndSetup() {
    ApplyEpaSetup();
    gSetup.AcquisitionModeOn = 0;   // direct mode
    ApplySetup();
}

void ResetAndApplyEpaSetup() {
    SetEpaDefaults();
    ApplyEpaSetupAndSetup();
}

uint8_t CountEpaInputChannels() {
    if (gSetup.AnalysisMode != 1) return 0;
    const int inputs = 2 * (gSetup.NetworkType + 1) - (gEpaTwoCurrents == 1 ? 1 : 0);
    return static_cast<uint8_t>(inputs);
}

uint8_t CountEpaChannels() {
    uint8_t count = 0;
    for (int i = 0; i < gEpaItemCount && i < kAnalysisItemSlots; ++i) {
        if (ChannelSetHasBit(gSetup.ShownItems, i)) ++count;
    }
    return count;
}

uint8_t EpaUsesChannelTables() { return 1; }

void CopyEpaItemsFromSetup() {
    gEpaItemCount = gSetup.AnalysisItemCount;
    for (int i = 0; i < kAnalysisItemSlots; ++i) gEpaItems[i] = gSetup.ItemDescriptors[i];
}

void RestrictEpaInputSet() {
    gChartSlotCount = gSetup.NetworkType == kNetworkTwoPhase ? 8 : gEpaItemCount;
    const ChannelSet drawn = gSetup.AnalysisInputs;
    ChannelSetClear(&gSetup.AnalysisInputs);
    for (int n = 0; n < 3; ++n) {
        if (ChannelSetHasBit(drawn, n) && n < gInstalledChannels) ChannelSetAdd(&gSetup.AnalysisInputs, n);
    }
}

