// Defaults of the power-analysis set-up and the default item list of each
// network type.
#include <cstddef>

#include "core/channel_set.h"
#include "core/colour_palette.h"
#include "core/setup_record.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"

namespace {

// Unit code of a value without a prefix: the multiplier is 10^(3 x (code - 1)).
constexpr uint8_t kPlainUnit = 1;

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

// U1, I1, U2, I2, U3, I3 and a seventh trace.
constexpr uint32_t kDefaultPhaseColours[7] = {
    Rgb(255, 255, 255), Rgb(170, 170, 170), Rgb(0, 255, 255), Rgb(127, 255, 255),
    Rgb(0, 255, 0),     Rgb(127, 255, 127), Rgb(255, 255, 255),
};

struct DefaultItemList {
    const uint32_t* items;
    uint8_t count;
};

constexpr uint32_t kSinglePhaseItems[] = {0, 1, 2, 4, 48, 65, 17, 5};
constexpr uint32_t kTwoPhaseItems[] = {0, 256, 1, 257, 48, 65, 321, 2, 258, 770, 772, 5};
constexpr uint32_t kFourWireItems[] = {0, 256, 512, 1, 257, 513, 48, 65, 321, 577, 2, 258, 514, 770, 772, 5};
constexpr uint32_t kThreeWireItems[] = {0, 256, 512, 1, 257, 513, 5, 770, 786, 802, 4};

template <size_t N>
constexpr DefaultItemList List(const uint32_t (&items)[N]) {
    return {items, static_cast<uint8_t>(N)};
}

DefaultItemList DefaultItems() {
    switch (gSetup.NetworkType) {
    case 1: return List(kTwoPhaseItems);
    case 2: return gSetup.ConnectionVariant == 1 ? List(kThreeWireItems) : List(kFourWireItems);
    default: return List(kSinglePhaseItems);
    }
}

// Word 0 of the item colours is where the setup keeps the Modbus port, so
// item 0 has no colour word of its own and the port is left alone.
void SetItemColour(int item, uint32_t colour) {
    if (item >= 1 && item < kAnalysisItemSlots) gSetup.AnalysisItemColour[item - 1] = colour;
}

}  // namespace

void SetEpaDefaults() {
    gSetup.VoltageInputMode[0] = 0;
    gSetup.CurrentInputMode[0] = 0;
    gSetup.NominalFrequency = 50;
    gSetup.PeriodsPerWindow = 2;
    // The nominal values and ratios are in plain volts and amperes: 240 V,
    // 100 A, a 1 A / 1 V clamp (unit code 1, no prefix).
    gSetup.NominalVoltageUnit[0] = kPlainUnit;
    gSetup.NominalCurrentUnit[0] = kPlainUnit;
    gSetup.CtPrimaryUnit[0] = kPlainUnit;
    gSetup.CtSecondaryUnit[0] = kPlainUnit;
    gSetup.VtRatio[0] = 1.0f;
    gSetup.NominalVoltage[0] = 240.0f;
    gSetup.NominalCurrent[0] = 100.0f;
    gSetup.SpareRatio[0] = 1.0f;
    gSetup.CtPrimary[0] = 1.0f;
    gSetup.CtSecondary[0] = 1.0f;
    ChannelSetClear(&gSetup.AnalysisInputs);
    ChannelSetAdd(&gSetup.AnalysisInputs, 0);
    ChannelSetAdd(&gSetup.AnalysisInputs, 1);
    if (gSetup.NetworkType >= 1) {
        ChannelSetAdd(&gSetup.AnalysisInputs, 2);
        ChannelSetAdd(&gSetup.AnalysisInputs, 3);
    }
    for (int i = 0; i < 7; ++i) gSetup.PhaseColours[i] = kDefaultPhaseColours[i];
}

void LoadDefaultEpaItems() {
    const DefaultItemList list = DefaultItems();
    int otherItems = 0;
    ChannelSetClear(&gSetup.ShownItems);
    for (int i = 0; i < list.count; ++i) {
        const uint32_t item = list.items[i];
        gSetup.ItemDescriptors[i] = item;
        const uint8_t kind = EpaItemKind(item);
        if (kind == kEpaItemVoltage || kind == kEpaItemCurrent) {
            SetItemColour(i, gSetup.PhaseColours[2 * EpaItemPhase(item) + kind]);
        } else {
            SetItemColour(i, gDefaultTraceColours[otherItems++ % 16]);
        }
        gSetup.ItemWindowLow[i] = 0.0f;
        gSetup.ItemWindowHigh[i] = 10000.0f;
        ChannelSetAdd(&gSetup.ShownItems, static_cast<uint8_t>(i));
    }
    gSetup.AnalysisItemCount = list.count;
}

void ResetEpaSetup() {
    gSetup.NetworkType = 0;
    gSetup.ConnectionVariant = 0;
    gSetup.CtSecondary[0] = 0.0f;
    SetEpaDefaults();
    gSetup.AnalysisItemCount = 14;
    LoadDefaultEpaItems();
}
