// Display full scales of the analysis and the input ranges its inputs take.
#include <cmath>
#include <cstdio>

#include "core/setup_record.h"
#include "power_analysis/epa_setup.h"

EpaFullScale gEpaFullScales[kEpaFullScaleCount] = {};
char gEpaVoltageUnit[kEpaUnitTextSize] = "";
char gEpaPhaseCurrentUnit[kEpaUnitTextSize] = "";
char gEpaTotalCurrentUnit[kEpaUnitTextSize] = "";

namespace {

// Volts or amperes at the input of ranges 1..19.
constexpr float kEpaRangeSeries[kEpaRangeCount] = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f,
                                                   0.2f,   0.5f,   1.0f,   2.0f,  5.0f,  10.0f, 20.0f,
                                                   50.0f,  100.0f, 200.0f, 500.0f, 1000.0f};
// Powers of ten of the voltage-transformer ratio by its unit index.
constexpr int kVtRatioExponents[5] = {-3, -1, 0, 1, 3};
// Unit prefixes of exponents -4..4; exponent 0 has none.
constexpr char kUnitPrefixes[] = "pn\xB5m kMGT";
constexpr int kRoundingSteps = 10;
constexpr double kDigitTolerance = 1e-4;

// A value in its unit code c: times 10^(3 (c - 1)), 0 milli, 1 unit, 2 kilo.
float InUnit(float value, uint8_t unitCode) { return value * PowerOfTen(3 * (unitCode - 1)); }

// 1, 2, 4, 5, 8 or 10 from a leading digit rounded up.
int RoundLeadingDigit(int digit) {
    switch (digit) {
    case 0: return 1;
    case 3: return 4;
    case 6:
    case 7: return 8;
    case 9: return 10;
    default: return digit;
    }
}

uint8_t RangeFor(float needed) {
    for (int r = 0; r < kEpaRangeCount; ++r) {
        if (kEpaRangeSeries[r] >= needed) return static_cast<uint8_t>(r + 1);
    }
    return kEpaRangeCount;
}

EpaFullScale Rounded(float value) {
    EpaFullScale scale{value, 0, 0};
    RoundFullScale(scale.fullScale, scale.unitExponent, scale.decimals);
    return scale;
}

void BuildUnitText(char* text, int8_t exponent, const char* unit) {
    if (exponent == 0) {
        snprintf(text, kEpaUnitTextSize, "%s", unit);
    } else {
        snprintf(text, kEpaUnitTextSize, "%c%s", kUnitPrefixes[exponent + 4], unit);
    }
}

// The current ratio of the clamp or transformer; 0.0 in the secondary marks
// the two-current connection and says nothing of the ratio, so a secondary
// that is not positive counts as 1 rather than dividing by zero.
float CurrentRatio() {
    if (gSetup.CurrentInputMode[0] == 1) return 1.0f;   // shunt
    const float secondary = gSetup.CtSecondary[0] > 0.0f ? gSetup.CtSecondary[0] : 1.0f;
    return gSetup.CtPrimary[0] / secondary * PowerOfTen(3 * (gSetup.CtPrimaryUnit[0] - gSetup.CtSecondaryUnit[0]));
}

float VoltageRatio() {
    if (gSetup.VoltageInputMode[0] != 1) return 1.0f;
    const uint8_t unit = gSetup.VtRatioUnit[0] <= 4 ? gSetup.VtRatioUnit[0] : 0;
    return gSetup.VtRatio[0] * PowerOfTen(kVtRatioExponents[unit]);
}

}  // namespace

float PowerOfTen(int n) { return static_cast<float>(std::pow(10.0, n)); }

void RoundFullScale(float& value, int8_t& unitExponent, uint8_t& decimals) {
    double x = std::isnan(value) ? 0.0 : value;
    double multiplier = 1.0;
    int exponent = 0;
    if (std::fabs(x) >= 1e-20) {
        int steps = 0;
        for (; x >= 10.0 && steps < kRoundingSteps; ++steps, ++exponent, multiplier *= 10.0) x /= 10.0;
        for (; x < 1.0 && steps < kRoundingSteps; ++steps, --exponent, multiplier /= 10.0) x *= 10.0;
        if (x >= 10.0 || x < 1.0) x = 100.0;
    }
    // A value that a float holds just above a whole digit (0.05 is
    // 0.0500000007) keeps that digit rather than rounding up past it.
    const int digit = x == 100.0 ? 100 : RoundLeadingDigit(static_cast<int>(std::ceil(x - kDigitTolerance)));
    if (exponent >= 0) {
        unitExponent = static_cast<int8_t>(exponent / 3);
        decimals = static_cast<uint8_t>(3 - exponent % 3);
    } else {
        unitExponent = static_cast<int8_t>((exponent + 1) / 3 - 1);
        const int fraction = -(exponent % 3);
        decimals = static_cast<uint8_t>(fraction == 0 ? 3 : fraction);
    }
    value = static_cast<float>(digit * multiplier / std::pow(10.0, 3 * unitExponent));
}

void ComputeEpaFullScales() {
    const float u = InUnit(gSetup.NominalVoltage[0], gSetup.NominalVoltageUnit[0]);
    const float i = InUnit(gSetup.NominalCurrent[0], gSetup.NominalCurrentUnit[0]);
    const float phases = static_cast<float>(gSetup.NetworkType + 1);
    const float phasePower = 1.3f * u * i;
    const float totalPower = 1.3f * phases * u * i;
    gEpaFullScales[kEpaScaleVoltage] = Rounded(1.3f * u);
    gEpaFullScales[kEpaScaleTotalCurrent] = Rounded(1.3f * phases * i);
    gEpaFullScales[kEpaScalePhaseCurrent] = Rounded(1.3f * i);
    gEpaFullScales[kEpaScaleTotalPower] = Rounded(totalPower);
    gEpaFullScales[kEpaScalePhasePower] = Rounded(phasePower);
    gEpaFullScales[kEpaScalePhaseEnergy] = Rounded(10.0f * phasePower);
    gEpaFullScales[kEpaScaleTotalEnergy] = Rounded(10.0f * totalPower);
    gEpaFullScales[kEpaScalePhaseEnergy].decimals += 1;
    BuildUnitText(gEpaVoltageUnit, gEpaFullScales[kEpaScaleVoltage].unitExponent, "V");
    BuildUnitText(gEpaPhaseCurrentUnit, gEpaFullScales[kEpaScalePhaseCurrent].unitExponent, "A");
    BuildUnitText(gEpaTotalCurrentUnit, gEpaFullScales[kEpaScaleTotalCurrent].unitExponent, "A");
}

void SelectEpaRanges(uint8_t& voltageRange, uint8_t& currentRange, float& voltageFullScale, float& currentFullScale) {
    ComputeEpaFullScales();
    const float vt = VoltageRatio();
    voltageRange = RangeFor(4.0f * InUnit(gSetup.NominalVoltage[0], gSetup.NominalVoltageUnit[0]) / vt);
    voltageFullScale = kEpaRangeSeries[voltageRange - 1] * vt;
    const float k = CurrentRatio();
    currentRange = RangeFor(4.0f * InUnit(gSetup.NominalCurrent[0], gSetup.NominalCurrentUnit[0]) / k);
    currentFullScale = k * kEpaRangeSeries[currentRange - 1];
}
