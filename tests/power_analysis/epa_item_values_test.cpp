// Display codes of the items from the measurement results, and read-outs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "acquisition/sample_fifo.h"
#include "core/setup_record.h"
#include "power_analysis/epa_item_values.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_measurements.h"
#include "power_analysis/epa_setup.h"

namespace {

constexpr int kItem = 12;

// The item tables and the measurement results are globals, so the teardown empties the slot used
// here and resets the results. A test that changes labels, units or full scales puts them back
// itself.
class EpaItemCodes : public ::testing::Test {
protected:
    void TearDown() override {
        gEpaItems[kItem] = 0;
        gEpaItemScale[kItem] = 0.0f;
        ResetEpaMeasurements();
    }
};

struct CodeCase {
    const char* what;
    uint32_t descriptor;
    float scale;
    // Writes the raw result when the case runs rather than when the table is built, so the value
    // lands after the teardown of the case before it.
    std::function<void()> measure;
    int16_t code;
};

class EpaItemCodeTable : public EpaItemCodes, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(EpaItemCodeTable, ComeFromTheMeasurements) {
    const CodeCase& c = GetParam();
    gEpaItems[kItem] = c.descriptor;
    gEpaItemScale[kItem] = c.scale;
    c.measure();
    // 77 is no case's expected code, so a case that expects 0 passes only if the computation
    // really wrote 0 to both tables.
    gEpaItemValue[kItem] = gEpaItemRecordValue[kItem] = 77;
    ComputeEpaItemValue(kItem);
    EXPECT_EQ(gEpaItemValue[kItem], c.code) << c.what;
    EXPECT_EQ(gEpaItemRecordValue[kItem], c.code) << c.what;
}

// At scale 1 a power code is the raw product over 16384: 1000000 gives 61, and -600000000 would
// give -36621, which stops at -32000. Raw THD counts tenths of a percent, so 750 is 0.75 and the
// distortion factor is 0.75 / sqrt(1 + 0.75 * 0.75) = 0.6, or 60 %, which is 600 at scale 0.1.
// Harmonic rank 5 sits in column 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaItemCodeTable,
    ::testing::Values(
        CodeCase{"active power", 2, 1, [] { gEpaActivePower[0] = 1000000.0f; }, 61},
        CodeCase{"a large negative power is clamped", 2, 1, [] { gEpaActivePower[0] = -600000000.0f; }, -32000},
        CodeCase{"Qc has no code", MakeEpaItem(2, 3), 1, [] { gEpaActivePower[0] = 1000000.0f; }, 0},
        CodeCase{"crest factor", 48, 0.001f, [] { gEpaPeak[0] = 1414; gEpaRms[0] = 1000; }, 1414},
        CodeCase{"crest factor without rms", 48, 0.001f, [] { gEpaPeak[0] = 1414; }, 0},
        CodeCase{"distortion factor of a 75 % THD", MakeEpaItem(1, 5, 1), 0.1f, [] { gEpaThd[3] = 750; }, 600},
        CodeCase{"rms of I2", 257, 1, [] { gEpaRms[3] = 4321; }, 4321},
        CodeCase{"rms of the total current", MakeEpaItem(1, 0, 3), 1, [] { gEpaTotalCurrent = 99; }, 99},
        CodeCase{"frequency", 5, 0.005f, [] { gEpaFrequency = 50.0f; }, 10000},
        CodeCase{"500 Hz is kept inside the code range", 5, 0.005f, [] { gEpaFrequency = 500.0f; }, 32000},
        CodeCase{"no scale, no code", 5, 0, [] { gEpaFrequency = 50.0f; }, 0},
        CodeCase{"energy in its unit", 3, 0.5f, [] { gEpaEnergy[0] = 10.0f; }, 20},
        CodeCase{"harmonic 5 of I2", MakeEpaItem(6, 0, 0, 0, 5, 3), 0.1f, [] { gEpaHarmonics[3][4] = 200; }, 200},
        CodeCase{"U3 has no harmonic row", MakeEpaItem(6, 0, 0, 0, 5, 4), 0.1f, [] { gEpaHarmonics[3][4] = 200; }, 0},
        CodeCase{"the logic word", 8, 1, [] { *gLogicWordPointer = 0x0005; }, 5}));

// The accumulator holds Wh while the scale is per displayed unit: exponent 1 turns 5000 into 5,
// and 5 / 0.01 gives 500. EXPECT does not leave the test on a failure, so the full scale is still
// restored.
TEST_F(EpaItemCodes, EnergyOfTheKiloUnit) {
    const EpaFullScale saved = gEpaFullScales[kEpaScalePhaseEnergy];
    gEpaFullScales[kEpaScalePhaseEnergy].unitExponent = 1;
    gEpaItems[kItem] = 3;
    gEpaItemScale[kItem] = 0.01f;
    gEpaEnergy[0] = 5000.0f;   // 5 kWh
    ComputeEpaItemValue(kItem);
    EXPECT_EQ(gEpaItemValue[kItem], 500);
    gEpaFullScales[kEpaScalePhaseEnergy] = saved;
}

TEST_F(EpaItemCodes, ReadoutsOfAnItemAndOfTheLogicInputs) {
    const EpaFullScale saved = gEpaFullScales[kEpaScaleVoltage];
    gEpaFullScales[kEpaScaleVoltage].decimals = 1;
    gEpaItems[kItem] = 0;
    gEpaItemScale[kItem] = 0.1f;
    // Raw steps: 2301 times the item scale 0.1 is 230.1, printed with the one decimal set above.
    gEpaRms[0] = 2301;
    strcpy(gEpaItemLabels[kItem], "U1rms");
    strcpy(gEpaItemUnit[kItem], "V");
    char text[kEpaReadoutTextSize];
    FormatEpaReadout(text, kItem);
    EXPECT_STREQ(text, "U1rms= 230.1 V");
    gEpaItems[kItem] = 8;
    *gLogicWordPointer = 0x0005;
    FormatEpaReadout(text, kItem);
    // One digit per input with bit 0 first, so 0x0005 sets the first and third of the 16 digits.
    // Label and unit play no part for a logic item.
    EXPECT_STREQ(text, "1010000000000000");
    gEpaFullScales[kEpaScaleVoltage] = saved;
    *gLogicWordPointer = 0;
    gEpaItemLabels[kItem][0] = gEpaItemUnit[kItem][0] = '\0';
}

}  // namespace
