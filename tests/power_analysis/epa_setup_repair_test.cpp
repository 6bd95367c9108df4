// The apply step of the power-analysis set-up: repaired windows, network
// types and input modes; ranges and full scales; item validation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "acquisition/module_bus.h"
#include "core/channel_scale.h"
#include "core/channel_set.h"
#include "core/device_files.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"

namespace {

// Every ordered comparison with NaN is false, so a plain test for too low or too high would let it
// through; the cases below use it for that reason.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Works on the global setup, calibration and channel count, and puts all three back afterwards.
// Twenty installed channels are more than the four a three-phase network needs, so a test that
// wants a shortage has to lower the number itself.
class EpaApply : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gSetup;
        calibration_ = gCalibration;
        installed_ = gInstalledChannels;
        // Zeroed before the defaults are loaded, so fields the two default functions leave alone
        // are 0 and not what an earlier test left.
        memset(&gSetup, 0, sizeof gSetup);
        gInstalledChannels = 20;
        SetEpaDefaults();
        LoadDefaultEpaItems();
        // Every row gets an offset of ten times its index, so a result tells which row was read:
        // 180 can only come from row 18.
        for (int r = 0; r < kCalibrationWords; ++r) {
            gCalibration.gainWords[r] = 50000;
            gCalibration.offsetWords[r] = static_cast<int16_t>(10 * r);
        }
    }
    // Runs after a failed assertion too, so a failing test does not pass its changed globals on to
    // the next one.
    void TearDown() override {
        gSetup = saved_;
        gCalibration = calibration_;
        gInstalledChannels = installed_;
    }
    SetupRecord saved_{};
    CalibrationRecord calibration_{};
    int installed_ = 0;
};

struct WindowCase {
    float low, high;
    float repairedLow, repairedHigh;
};

class EpaWindows : public EpaApply, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(EpaWindows, AreRepairedAndWrittenBack) {
    const WindowCase& c = GetParam();
    // Slot 37 lies past the end of the default item list, so these cases also show that the repair
    // covers slots that are not in use.
    gSetup.ItemWindowLow[37] = c.low;
    gSetup.ItemWindowHigh[37] = c.high;
    ApplyEpaSetup();
    EXPECT_EQ(gSetup.ItemWindowLow[37], c.repairedLow);
    EXPECT_EQ(gSetup.ItemWindowHigh[37], c.repairedHigh);
}

// A bound that is not finite becomes the end of the scale, 0 for the low and 10000 for the high
// one. A finite high bound not above 0 becomes 1. A low bound at or above the high one goes to
// high minus 1 but not below 0: 6000 and 4000 give 3999 and 4000, while 0.7 and 0.5 would give
// -0.5 and so end at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaWindows,
    ::testing::Values(WindowCase{2500, 7500, 2500, 7500},          // a sound window stays
                      WindowCase{12000, -5, 0, 1},                 // high not above 0, then low above high
                      WindowCase{kNaN, 500, 0, 500},
                      WindowCase{300, kInf, 300, 10000},
                      WindowCase{-kInf, -kInf, 0, 10000},
                      WindowCase{-40, 20000, 0, 10000},
                      WindowCase{15000, 20000, 9999, 10000},
                      WindowCase{9999.999f, 10000, 9999, 10000},  // a low bound just below the top
                      WindowCase{9999.5f, kNaN, 9999, 10000},
                      WindowCase{6000, 4000, 3999, 4000},
                      WindowCase{5000, 5000, 4999, 5000},          // an empty window gets a span
                      WindowCase{0.7f, 0.5f, 0, 0.5f}));           // and never a negative low bound

// The input fields are followed by what the apply step must leave in the setup, and by the
// two-current flag it derives.
struct NetworkCase {
    const char* what;
    int installed;
    uint8_t networkType, variant, currentMode;
    float secondary;
    uint8_t expectedType, expectedVariant, expectedMode;
    float expectedSecondary;
    uint8_t twoCurrents;
};

class EpaNetworks : public EpaApply, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(EpaNetworks, KeepWhatTheEngineMeasures) {
    const NetworkCase& c = GetParam();
    gInstalledChannels = c.installed;
    gSetup.NetworkType = c.networkType;
    gSetup.ConnectionVariant = c.variant;
    gSetup.CurrentInputMode[0] = c.currentMode;
    // A secondary of 0 is no ratio but the marker for a three-phase network measured with two
    // currents.
    gSetup.CtSecondary[0] = c.secondary;
    // Set to 1 beforehand so that the 0 expected below proves the apply step wrote it.
    gSetup.DisplayKind = 1;
    ApplyEpaSetup();
    EXPECT_EQ(gSetup.NetworkType, c.expectedType) << c.what;
    EXPECT_EQ(gSetup.ConnectionVariant, c.expectedVariant) << c.what;
    EXPECT_EQ(gSetup.CurrentInputMode[0], c.expectedMode) << c.what;
    EXPECT_EQ(gSetup.CtSecondary[0], c.expectedSecondary) << c.what;
    EXPECT_EQ(gEpaTwoCurrents, c.twoCurrents) << c.what;
    EXPECT_EQ(gSetup.DisplayKind, 0) << c.what;
}

// Single-phase ends in input mode 0 whatever was set, and type 1 is reduced to type 0. With only 2
// inputs installed, type 2 falls back to type 0 but keeps its variant and its secondary of 0; the
// two-current flag stays 0 because the network is no longer three-phase. Four inputs are exactly
// the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaNetworks,
    ::testing::Values(
        NetworkCase{"single-phase clamp stays", 20, 0, 0, 0, 1.0f, 0, 0, 0, 1.0f, 0},
        NetworkCase{"a transformer in single-phase becomes a clamp", 20, 0, 0, 2, 5.0f, 0, 0, 0, 5.0f, 0},
        NetworkCase{"two-phase becomes single-phase", 20, 1, 0, 2, 1.0f, 0, 0, 0, 1.0f, 0},
        NetworkCase{"three-phase three-wire with two currents stays", 20, 2, 1, 2, 0.0f, 2, 1, 2, 0.0f, 1},
        NetworkCase{"three-phase four-wire keeps its secondary", 20, 2, 0, 1, 5.0f, 2, 0, 1, 5.0f, 0},
        NetworkCase{"three-phase needs four inputs", 2, 2, 1, 0, 0.0f, 0, 1, 0, 0.0f, 0},
        NetworkCase{"four installed inputs are enough", 4, 2, 0, 0, 1.0f, 2, 0, 0, 1.0f, 0}));

// A code outside its table goes back to 0 and is not cut to the last valid code, while the valid
// voltage code 2 is kept.
TEST_F(EpaApply, UnitCodesThatIndexTablesAreKeptInRange) {
    gSetup.VtRatioUnit[0] = 9;
    gSetup.NominalCurrentUnit[0] = 4;
    gSetup.NominalVoltageUnit[0] = 2;
    ApplyEpaSetup();
    EXPECT_EQ(gSetup.VtRatioUnit[0], 0);
    EXPECT_EQ(gSetup.NominalCurrentUnit[0], 0);
    EXPECT_EQ(gSetup.NominalVoltageUnit[0], 2);
}

TEST_F(EpaApply, WhileTheAnalysisIsOffOnlyTheItemsAreCopied) {
    gSetup.ItemDescriptors[3] = 0xF;   // a kind the validation would repair
    // One more than the eight items of the default list, so the count read back must have been
    // copied from the setup.
    gSetup.AnalysisItemCount = 9;
    // With the analysis on, the apply step sets this to the item count, so an unchanged 244 shows
    // that it stopped earlier.
    gChartSlotCount = 244;
    ApplyEpaSetup();
    EXPECT_EQ(gEpaItemCount, 9);
    EXPECT_EQ(gEpaItems[3], 0xFu);
    EXPECT_EQ(gSetup.ItemDescriptors[3], 0xFu);
    EXPECT_EQ(gChartSlotCount, 244);
    EXPECT_EQ(gEpaFrequencyPeriods, 10);
    EXPECT_EQ(CountEpaInputChannels(), 0);
}

// The step reports 0 and also clears the mode in the setup, so a caller has to expect gSetup to
// change.
TEST_F(EpaApply, TheAvailabilityStepRefusesAndClearsTheMode) {
    gSetup.AnalysisMode = 1;
    EXPECT_EQ(DisableEpaMode(), 0);
    EXPECT_EQ(gSetup.AnalysisMode, 0);
}

// With the analysis on: 240 V nominal needs 960 V, range 19; 100 A through
// a 1:1 clamp needs 400 A, range 18 (500).
TEST_F(EpaApply, InputScalesAndZerosFollowTheRanges) {
    gSetup.AnalysisMode = 1;
    gSetup.NetworkType = 2;
    gSetup.NominalVoltageUnit[0] = 1;
    gSetup.NominalCurrentUnit[0] = 1;
    // Range numbers start at 1 and calibration rows at 0: range 19 reads row 18 and range 18 reads
    // row 17. The two gains differ so that swapped rows would be noticed.
    gCalibration.gainWords[18] = 40000;
    gCalibration.gainWords[17] = 50000;
    // Adds inputs 0 to 3, which is 0xF; the apply step must take input 3 out again and leave 0x7.
    for (int n = 0; n < 4; ++n) ChannelSetAdd(&gSetup.AnalysisInputs, n);
    ApplyEpaSetup();
    EXPECT_EQ(gEpaVoltageRange, 19);
    EXPECT_EQ(gEpaCurrentRange, 18);
    // Inputs are interleaved, voltage at 2 * p and current at 2 * p + 1. The voltage scale is 1000
    // / 40000 = 0.025 per code and the current scale 500 / 50000 = 0.01. The offsets are the rows'
    // 180 and 170, shifted by 32768, the middle of a 16-bit code.
    for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(gEpaInputScale[2 * p], 1000.0f / 40000) << p;
        EXPECT_FLOAT_EQ(gEpaInputScale[2 * p + 1], 500.0f / 50000) << p;
        EXPECT_EQ(gCodeOffset[2 * p], 180.0f + 32768) << p;
        EXPECT_EQ(gCodeOffset[2 * p + 1], 170.0f + 32768) << p;
    }
    EXPECT_EQ(gChartSlotCount, gSetup.AnalysisItemCount);
    EXPECT_EQ(gSetup.AnalysisInputs.Words[0], 0x7u) << "input 3 is never drawn";
}

TEST_F(EpaApply, AMissingGainGivesNoScaleRatherThanInfinity) {
    gSetup.AnalysisMode = 1;
    gSetup.NominalVoltageUnit[0] = 1;
    // 240 V selects range 19, whose gain is in row 18; dividing the full scale by this 0 would
    // give infinity.
    gCalibration.gainWords[18] = 0;
    ApplyEpaSetup();
    EXPECT_EQ(gEpaInputScale[0], 0.0f);
}

TEST_F(EpaApply, ThreePhaseWithTwoCurrentsMeasuresFiveInputs) {
    gSetup.AnalysisMode = 1;
    gSetup.NetworkType = 2;
    gSetup.CtSecondary[0] = 0.0f;
    ApplyEpaSetup();
    EXPECT_EQ(gEpaTwoCurrents, 1);
    // Three voltages and two currents make the five inputs.
    EXPECT_EQ(CountEpaInputChannels(), 5);
}

// The input value with the three results RoundFullScale hands back through its reference
// parameters.
struct RoundCase {
    float value;
    float rounded;
    int exponent;
    int decimals;
};

class EpaRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(EpaRounding, GivesValueUnitAndDecimals) {
    const RoundCase& c = GetParam();
    float value = c.value;
    // No case expects 99, so an output the function leaves unwritten fails the check.
    int8_t exponent = 99;
    uint8_t decimals = 99;
    RoundFullScale(value, exponent, decimals);
    EXPECT_FLOAT_EQ(value, c.rounded) << c.value;
    EXPECT_EQ(exponent, c.exponent) << c.value;
    EXPECT_EQ(decimals, c.decimals) << c.value;
}

// The value is brought to a unit in steps of a thousand and then rounded up to a round figure:
// 31200 becomes 31.2 with exponent 1 and then 40. Not every digit is a step, since 6.2 goes to 8.
// Larger figures get fewer decimals, 3 for 8, 2 for 40 and 1 for 400. Zero and NaN give a full
// scale of 1, so a later division by it stays possible, and infinity stops at 1000 with exponent
// 3.
INSTANTIATE_TEST_SUITE_P(Cases, EpaRounding,
                         ::testing::Values(RoundCase{312, 400, 0, 1}, RoundCase{0.05f, 50, -1, 2},
                                           RoundCase{9.1f, 10, 0, 3}, RoundCase{0, 1, 0, 3},
                                           RoundCase{1.3f, 2, 0, 3}, RoundCase{6200, 8, 1, 3},
                                           RoundCase{31200, 40, 1, 2}, RoundCase{0.0031f, 4, -1, 3},
                                           RoundCase{kInf, 1000, 3, 2}, RoundCase{kNaN, 1, 0, 3}));

// Nominal values, units and transformer data go in; the range numbers and the full scales on the
// primary side come out.
struct RangeCase {
    const char* what;
    float nominalVoltage;
    uint8_t voltageUnit;
    uint8_t voltageMode, vtUnit;
    float vtRatio;
    float nominalCurrent;
    uint8_t currentUnit, currentMode;
    float primary, secondary;
    uint8_t voltageRange, currentRange;
    float voltageFullScale, currentFullScale;
};

class EpaRanges : public EpaApply, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(EpaRanges, AreTheSmallestThatHoldFourTimesTheNominal) {
    const RangeCase& c = GetParam();
    gSetup.NominalVoltage[0] = c.nominalVoltage;
    gSetup.NominalVoltageUnit[0] = c.voltageUnit;
    gSetup.VoltageInputMode[0] = c.voltageMode;
    gSetup.VtRatioUnit[0] = c.vtUnit;
    gSetup.VtRatio[0] = c.vtRatio;
    gSetup.NominalCurrent[0] = c.nominalCurrent;
    gSetup.NominalCurrentUnit[0] = c.currentUnit;
    gSetup.CurrentInputMode[0] = c.currentMode;
    gSetup.CtPrimary[0] = c.primary;
    gSetup.CtSecondary[0] = c.secondary;
    uint8_t voltageRange = 0, currentRange = 0;
    float voltageFullScale = 0, currentFullScale = 0;
    SelectEpaRanges(voltageRange, currentRange, voltageFullScale, currentFullScale);
    EXPECT_EQ(voltageRange, c.voltageRange) << c.what;
    EXPECT_EQ(currentRange, c.currentRange) << c.what;
    EXPECT_FLOAT_EQ(voltageFullScale, c.voltageFullScale) << c.what;
    EXPECT_FLOAT_EQ(currentFullScale, c.currentFullScale) << c.what;
}

// The need is four times the nominal value divided by the transformer ratio. For 400 A through
// 1000:5 that is 1600 / 200 = 8 A, which takes the 10 A range 13, and the full scale returns to
// the primary side as 10 * 200 = 2000 A. The 20 kV line needs 80000 / 100 = 800 V, so range 19
// gives 1000 * 100. Mode 1 leaves the ratio out, and a secondary of 0 is not used as a divisor.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaRanges,
    ::testing::Values(
        RangeCase{"240 V", 240, 1, 0, 0, 1, 100, 1, 0, 1, 1, 19, 18, 1000, 500},
        RangeCase{"240 mV, 100 mA", 240, 0, 0, 0, 1, 100, 0, 0, 1, 1, 10, 9, 1, 0.5f},
        RangeCase{"a 20 kV line through a 100:1 transformer", 20, 2, 1, 3, 10, 1, 1, 1, 1, 1, 19, 12, 100000, 5},
        RangeCase{"beyond the series takes range 19", 1000, 2, 0, 0, 1, 1, 1, 1, 1, 1, 19, 12, 1000, 5},
        RangeCase{"a 1000:5 transformer", 240, 1, 0, 0, 1, 400, 1, 2, 1000, 5, 19, 13, 1000, 2000},
        RangeCase{"a shunt ignores the ratio", 240, 1, 0, 0, 1, 2, 1, 1, 1000, 5, 19, 13, 1000, 10},
        RangeCase{"the two-current marker divides by nothing", 240, 1, 0, 0, 1, 100, 1, 0, 1, 0, 19, 18, 1000, 500},
        RangeCase{"a ratio unit past the table counts as 10^-3", 240, 1, 1, 7, 1000, 100, 1, 0, 1, 1, 19, 18, 1000, 500}));

TEST_F(EpaApply, FullScalesAndUnitTextsFollowTheNominalValues) {
    gSetup.NetworkType = 2;
    gSetup.NominalVoltageUnit[0] = 0;   // 240 mV
    gSetup.NominalCurrentUnit[0] = 1;   // 100 A
    ComputeEpaFullScales();
    // The figures start from 1.3 times the nominal value: 0.24 V * 1.3 = 0.312 V and 100 A * 1.3 =
    // 130 A. Power takes the factor once, 0.24 * 100 * 1.3 = 31.2 W. Totals are three times the
    // phase value and energies ten times the power. Each figure is then rounded up, so 130 A gives
    // 200.
    const struct { EpaFullScaleEntry entry; float fullScale; int exponent; int decimals; } kScales[] = {
        {kEpaScaleVoltage, 400, -1, 1},      // 0.312 V
        {kEpaScalePhaseCurrent, 200, 0, 1},  // 130 A
        {kEpaScaleTotalCurrent, 400, 0, 1},  // 390 A
        {kEpaScalePhasePower, 40, 0, 2},     // 31.2 W
        {kEpaScaleTotalPower, 100, 0, 2},    // 93.6 W
        {kEpaScalePhaseEnergy, 400, 0, 2},   // 312 Wh, one decimal more
        {kEpaScaleTotalEnergy, 1000, 0, 1},  // 936 Wh
    };
    for (const auto& row : kScales) {
        EXPECT_FLOAT_EQ(gEpaFullScales[row.entry].fullScale, row.fullScale) << row.entry;
        EXPECT_EQ(gEpaFullScales[row.entry].unitExponent, row.exponent) << row.entry;
        EXPECT_EQ(gEpaFullScales[row.entry].decimals, row.decimals) << row.entry;
    }
    // The unit text follows the exponent of the rounded scale: -1 gives mV, 0 gives A.
    EXPECT_STREQ(gEpaVoltageUnit, "mV");
    EXPECT_STREQ(gEpaPhaseCurrentUnit, "A");
    EXPECT_STREQ(gEpaTotalCurrentUnit, "A");
}

}  // namespace
