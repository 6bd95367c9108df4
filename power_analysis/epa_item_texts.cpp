#include "power_analysis/epa_item_texts.h"

#include <cstdio>
#include <cstring>

#include "core/string_utils.h"
#include "core/unit_texts.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"

namespace {

constexpr int kNoNumber = -1;

// Decimals of a voltage or current item by quantity; kNoNumber above 6.
int VoltageOrCurrentDecimals(uint8_t quantity, EpaFullScaleEntry scale) {
    switch (quantity) {
    case kEpaQuantityCrestFactor: return 3;
    case kEpaQuantityThd:
    case kEpaQuantityDistortion: return 1;
    case kEpaQuantityRms:
    case kEpaQuantityDc:
    case kEpaQuantityPeak:
    case kEpaQuantityFundamental: return gEpaFullScales[scale].decimals;
    default: return kNoNumber;
    }
}

int ItemDecimals(uint32_t item) {
    if (EpaItemQuantity(item) > kEpaQuantityFundamental) return kNoNumber;
    switch (EpaItemKind(item)) {
    case kEpaItemVoltage: return VoltageOrCurrentDecimals(EpaItemQuantity(item), kEpaScaleVoltage);
    case kEpaItemCurrent: return VoltageOrCurrentDecimals(EpaItemQuantity(item), kEpaScalePhaseCurrent);
    case kEpaItemPower: return gEpaFullScales[kEpaScalePhasePower].decimals;
    case kEpaItemEnergy: return gEpaFullScales[kEpaScalePhaseEnergy].decimals;
    case kEpaItemPowerFactor:
    case kEpaItemFrequency: return 3;
    case kEpaItemHarmonic: return 1;
    default: return kNoNumber;  // plain channels, logic inputs, kinds the validation never leaves
    }
}

bool IsItem(int item) { return item >= 0 && item < kAnalysisItemSlots; }

}  // namespace

void FormatEpaValue(char* text, int item, float value, uint8_t fillMode) {
    text[0] = '\0';
    if (!IsItem(item)) return;
    const int decimals = ItemDecimals(gEpaItems[item]);
    if (decimals == kNoNumber) return;
    const char* format = fillMode == kEpaFillZeros ? "%05.*f" : "%-5.*f";
    snprintf(text, kValueTextSize, format, decimals, static_cast<double>(value));
    TrimTrailingSpaces(text);
}

void FormatEpaValueWithUnit(char* text, int item, float value, uint8_t fillMode) {
    FormatEpaValue(text, item, value, fillMode);
    if (!IsItem(item) || gSuppressUnit == 1) return;
    const size_t length = strlen(text);
    snprintf(text + length, kValueTextSize - length, " %.*s", kEpaItemUnitSize - 1, gEpaItemUnit[item]);
}
