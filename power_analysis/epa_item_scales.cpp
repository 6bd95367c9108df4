// Scale, range and unit of every item: the physical value of one display
// code and the ends of the item's range.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/setup_record.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"

namespace {

// Display codes are 16-bit; power codes count raw-step products / 16384.
constexpr float kPowerCodeUnit = 16384.0f;
// Wh of one raw-step product held for one sample period.
constexpr float kEnergyFactorDivisor = static_cast<float>(3600.0 / kEpaSamplePeriodS);
constexpr float kEnergyCodeRange = 32768.0f;
constexpr char kUnitPrefixes[] = "pn\xB5m kMGT";
// Indexed by power quantity, in the order P, Q, S, Qc.
constexpr const char* kPowerUnits[4] = {"W", "VAR", "VA", "VAR"};

// Working copy of one item's table entries. The scale is the value of one code, in the same
// prefixed unit as bottom and top.
struct ItemScale {
    float scale;
    float bottom;
    float top;
    char unit[kEpaItemUnitSize];
};

float Input(int n) { return gEpaInputScale[n]; }
// Base units in one prefixed unit of this full scale: exponent 1 (kilo) gives 1000. Dividing by it
// turns volts into kilovolts, so the full scales must be computed before any item scale.
float E(EpaFullScaleEntry entry) { return PowerOfTen(3 * gEpaFullScales[entry].unitExponent); }

void SetUnit(ItemScale& s, EpaFullScaleEntry entry, const char* unit) {
    const int8_t exponent = gEpaFullScales[entry].unitExponent;
    if (exponent == 0) {
        snprintf(s.unit, sizeof s.unit, "%s", unit);
    } else {
        snprintf(s.unit, sizeof s.unit, "%c%s", kUnitPrefixes[exponent + 4], unit);
    }
}

void SetText(ItemScale& s, const char* unit) { snprintf(s.unit, sizeof s.unit, "%s", unit); }

// The full scale is already in its prefixed unit, so it is not divided by E again. With 230 V and
// 5 A nominal, 1.3 * 1150 = 1495 W rounds up to 2 kW and the range is -2 to 2.
void Symmetric(ItemScale& s, EpaFullScaleEntry entry) {
    s.top = gEpaFullScales[entry].fullScale;
    s.bottom = -s.top;
}

void PowerScale(ItemScale& s, uint32_t item) {
    const uint8_t phase = EpaItemPhase(item);
    const char* unit = kPowerUnits[EpaItemQuantity(item) & 0x3];
    if (phase == kEpaPhaseTotal) {
        // The total has no input pair of its own: one code counts as three raw products at the
        // scales of inputs 0 and 1.
        s.scale = 3.0f * Input(0) * Input(1) * kPowerCodeUnit / E(kEpaScaleTotalPower);
        Symmetric(s, kEpaScaleTotalPower);
        SetUnit(s, kEpaScaleTotalPower, unit);
        return;
    }
    s.scale = Input(EpaVoltageInput(phase)) * Input(EpaCurrentInput(phase)) * kPowerCodeUnit / E(kEpaScalePhasePower);
    Symmetric(s, kEpaScalePhasePower);
    SetUnit(s, kEpaScalePhasePower, unit);
}

void VoltageOrCurrentScale(ItemScale& s, uint32_t item) {
    const uint8_t phase = EpaItemPhase(item);
    const bool current = EpaItemKind(item) == kEpaItemCurrent;
    const int n = current ? EpaCurrentInput(phase) : EpaVoltageInput(phase);
    const bool total = phase == kEpaPhaseTotal;
    const EpaFullScaleEntry entry =
        !current ? kEpaScaleVoltage : (total ? kEpaScaleTotalCurrent : kEpaScalePhaseCurrent);
    s.bottom = 0.0f;
    // These rms values are set first and the cases below change only what differs, so a quantity
    // without a case keeps them all.
    s.scale = Input(n) / E(entry);
    s.top = gEpaFullScales[entry].fullScale;
    SetText(s, !current ? gEpaVoltageUnit : (total ? gEpaTotalCurrentUnit : gEpaPhaseCurrentUnit));
    switch (EpaItemQuantity(item)) {
    case kEpaQuantityRms:
        // A total takes its scale from the first voltage or current input; the current is tripled,
        // the voltage is not.
        if (total) s.scale = current ? 3.0f * Input(1) / E(entry) : Input(0) / E(entry);
        return;
    case kEpaQuantityDc:
        // A dc part can be negative, so its range is symmetric, at a tenth of the full scale: 400
        // V gives -40 to 40.
        s.top /= 10.0f;
        s.bottom = -s.top;
        return;
    case kEpaQuantityPeak: s.top *= 2.0f; return;
    case kEpaQuantityCrestFactor:
        // A ratio has no unit, so the input scale and unit text set above are replaced: code 1414
        // reads 1.414.
        s.scale = 0.001f;
        s.top = 10.0f;
        SetText(s, "");
        return;
    case kEpaQuantityThd:
        s.scale = 0.1f;
        s.top = 600.0f;
        SetText(s, "%");
        return;
    case kEpaQuantityDistortion:
        s.scale = 0.1f;
        s.top = 100.0f;
        SetText(s, "%");
        return;
    default: return;   // the fundamental keeps the rms values
    }
}

void Fixed(ItemScale& s, float scale, float bottom, float top, const char* unit) {
    s.scale = scale;
    s.bottom = bottom;
    s.top = top;
    SetText(s, unit);
}

void Store(int item, const ItemScale& s) {
    gEpaItemScale[item] = s.scale;
    gEpaItemBottom[item] = s.bottom;
    gEpaItemTop[item] = s.top;
    memcpy(gEpaItemUnit[item], s.unit, kEpaItemUnitSize);
}

}  // namespace

void UpdateEpaItemScales() {
    // Single-phase items are not rescaled here; their stored scales, ranges and units stay as they
    // are.
    if (gSetup.NetworkType == 0) return;
    for (int i = 0; i < kAnalysisItemSlots; ++i) SetEpaItemScale(i);
}

void SetEpaItemScale(int item) {
    for (int p = 0; p < 3; ++p) {
        // Refreshed for all three phases on every call, even when the item index is then rejected.
        // Dividing by 3600 / period turns a raw product held for one sample period into
        // watt-hours.
        gEpaEnergyFactor[p] = Input(EpaVoltageInput(p)) * Input(EpaCurrentInput(p)) / kEnergyFactorDivisor;
    }
    if (!IsEpaItemIndex(item)) return;
    const uint32_t descriptor = gEpaItems[item];
    // Starts from the stored entry, because an energy item sets only its range and unit before it
    // is stored.
    ItemScale s{gEpaItemScale[item], gEpaItemBottom[item], gEpaItemTop[item], ""};
    memcpy(s.unit, gEpaItemUnit[item], kEpaItemUnitSize);
    switch (EpaItemKind(descriptor)) {
    case kEpaItemVoltage:
    case kEpaItemCurrent: VoltageOrCurrentScale(s, descriptor); break;
    case kEpaItemPower: PowerScale(s, descriptor); break;
    case kEpaItemEnergy: {
        const bool total = EpaItemPhase(descriptor) == kEpaPhaseTotal;
        const EpaFullScaleEntry entry = total ? kEpaScaleTotalEnergy : kEpaScalePhaseEnergy;
        Symmetric(s, entry);
        SetUnit(s, entry, "Wh");
        Store(item, s);
        // Reads the range back from the tables, so it must follow Store. Returning here keeps the
        // final Store from putting the old scale back.
        SetEpaEnergyScale(item);
        return;
    }
    // One code is 0.0004, so 2500 codes make a power factor of 1; for the frequency below, code
    // 10000 is 50 Hz.
    case kEpaItemPowerFactor: Fixed(s, 0.0004f, -1.0f, 1.0f, ""); break;
    case kEpaItemFrequency: Fixed(s, 0.005f, 10.0f, 500.0f, "Hz"); break;
    case kEpaItemHarmonic: Fixed(s, 0.1f, 0.0f, 600.0f, "%"); break;
    default: return;   // plain channels and logic inputs keep their scales
    }
    Store(item, s);
}

void SetEpaEnergyScale(int item) {
    if (!IsEpaItemIndex(item)) return;
    const float bottom = gEpaItemBottom[item];
    const float span = gEpaItemTop[item] - bottom;
    // The item's window is held in ten-thousandths of its range: with -20 to 20 kWh, 7500 lies at
    // 10 kWh and 5000 at 0.
    const float high = bottom + span * gSetup.ItemWindowHigh[item] / 10000.0f;
    const float low = bottom + span * gSetup.ItemWindowLow[item] / 10000.0f;
    // The window end farther from zero sets the scale, so both ends fit a signed 16-bit code. A
    // window of 0 to 10 kWh gives 10 / 32768, about 0.0003 kWh a code. The result depends on the
    // window and the range, so a change to either needs a new call.
    gEpaItemScale[item] = std::max(high, -low) / kEnergyCodeRange;
}
