// Measurement items: validation of descriptors and their labels, and the
// per-item scales.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "acquisition/module_bus.h"
#include "core/saved_state.h"
#include "core/setup_record.h"
#include "power_analysis/epa_item_labels.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"

namespace {

// The setup, language and channel count are process-wide, so they are copied before anything is
// overwritten and put back afterwards. Each test then starts from a zeroed setup and changes just
// the fields it needs.
class EpaItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gSetup;
        language_ = gSavedState.Language;
        installed_ = gInstalledChannels;
        memset(&gSetup, 0, sizeof gSetup);
        gSetup.AnalysisMode = 1;
        // Ten items make index 9 the last one, which the logic item cases depend on: the same
        // descriptor stays at index 9 and turns into a voltage at index 3.
        gSetup.AnalysisItemCount = 10;
        gInstalledChannels = 20;
        gSavedState.Language = 0;
    }
    void TearDown() override {
        gSetup = saved_;
        gSavedState.Language = language_;
        gInstalledChannels = installed_;
        memset(gEpaItems, 0, sizeof gEpaItems);
    }
    // The network as the apply step leaves it, without its item checks.
    void Network(uint8_t type, uint8_t variant, float secondary = 1.0f) {
        gSetup.NetworkType = type;
        gSetup.ConnectionVariant = variant;
        gSetup.CtSecondary[0] = secondary;
        // The mode is off just for the duration of the call, since the validation under test must
        // run with the analysis on.
        gSetup.AnalysisMode = 0;
        ApplyEpaSetup();
        gSetup.AnalysisMode = 1;
        gSetup.NetworkType = type;   // two-phase, which the apply step drops, is still validated
    }
    SetupRecord saved_{};
    uint8_t language_ = 0;
    int installed_ = 0;
};

struct ValidationCase {
    const char* what;
    // Type 0 is single-phase, 1 two-phase and 2 three-phase. Variant 1 is the three-wire
    // connection of a three-phase network, where powers and power factors of one phase are
    // replaced by the total.
    uint8_t networkType, variant;
    // Part of the input, not just a place to store the descriptor: the last slot admits a logic
    // item, and the two-phase power cases use different slots for P and CQ.
    int index;
    uint32_t descriptor;
    uint32_t repaired;
    const char* label;
};

class EpaItemValidation : public EpaItemsTest, public ::testing::WithParamInterface<ValidationCase> {};

// The network has to be in place before the validation, because the same descriptor is repaired
// differently under another type or variant. ValidateEpaItem corrects the table entry in place and
// also refreshes its label, so both are checked after one call.
TEST_P(EpaItemValidation, RepairsTheDescriptorAndLabelsIt) {
    const ValidationCase& c = GetParam();
    Network(c.networkType, c.variant);
    gEpaItems[c.index] = c.descriptor;
    ValidateEpaItem(c.index);
    EXPECT_EQ(gEpaItems[c.index], c.repaired) << c.what;
    EXPECT_STREQ(gEpaItemLabels[c.index], c.label) << c.what;
}

// Sources count the inputs in the order U1, I1, U2, I2, U3, I3, so 0 is U1, 3 is I2 and 5 is I3.
// Harmonic(20, 0) is 20 * 524288 + 6 = 10485766, the number written out in the table below.
constexpr uint32_t Harmonic(uint32_t rank, uint32_t source) { return MakeEpaItem(kEpaItemHarmonic, 0, 0, 0, rank, source); }
// Channels count from 0 and are shown as a letter for each group of 20 and a number from 1: 45 is
// 2 * 20 + 5, hence C6. The number shares its field with the minimum, maximum and average selector
// of the single-phase items.
constexpr uint32_t Channel(uint32_t channel) { return MakeEpaItem(kEpaItemChannel, 0, 0, channel); }

// Plain numbers read best in hex: the lowest digit is the kind, the next the quantity, then the
// phase from 0, with 3 for the total. So 802 is 0x322, the total S, and 2096 is 0x830, whose
// quantity 3 is dropped in single-phase while its maximum selector 0x800 stays. A repair touches
// the faulty field and keeps the others where it can: quantity 9 of I3 becomes I3 rms, and ranks 0
// and 63 move to the limits 2 and 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaItemValidation,
    ::testing::Values(
        ValidationCase{"three-phase U1 rms", 2, 0, 0, 0, 0, "U1rms"},
        ValidationCase{"I3 rms", 2, 0, 1, 513, 513, "I3rms"},
        ValidationCase{"U1 crest factor", 2, 0, 2, 48, 48, "U1CF"},
        ValidationCase{"I2 THD", 2, 0, 2, 321, 321, "I2THD"},
        ValidationCase{"I1 dc loses its blank", 2, 0, 2, 17, 17, "I1dc"},
        ValidationCase{"U2 distortion factor", 2, 0, 2, MakeEpaItem(0, 5, 1), MakeEpaItem(0, 5, 1), "U2 DF"},
        ValidationCase{"P of phase 1", 2, 0, 2, 2, 2, "P 1"},
        ValidationCase{"total P", 2, 0, 2, 770, 770, "P T"},
        ValidationCase{"total S", 2, 0, 2, 802, 802, "S T"},
        ValidationCase{"total power factor", 2, 0, 2, 772, 772, "P.FT"},
        ValidationCase{"energy of phase 2", 2, 0, 2, MakeEpaItem(3, 0, 1), MakeEpaItem(3, 0, 1), "E 2"},
        ValidationCase{"frequency", 2, 0, 2, 5, 5, "Freq"},
        ValidationCase{"harmonic 20 of U1", 2, 0, 2, 10485766, 10485766, "U1.Harm.20"},
        ValidationCase{"harmonic 12 of I2", 2, 0, 2, Harmonic(12, 3), Harmonic(12, 3), "I2.Harm.12"},
        ValidationCase{"rank 0 becomes 2", 2, 0, 2, Harmonic(0, 0), Harmonic(2, 0), "U1.Harm.2"},
        ValidationCase{"rank 63 becomes 50", 2, 0, 2, Harmonic(63, 0), Harmonic(50, 0), "U1.Harm.50"},
        ValidationCase{"a source past the inputs becomes U1", 2, 0, 2, Harmonic(5, 6), Harmonic(5, 0), "U1.Harm.5"},
        ValidationCase{"I3 is a source in three-phase", 2, 0, 2, Harmonic(5, 5), Harmonic(5, 5), "I3.Harm.5"},
        ValidationCase{"a kind above 8 becomes a voltage", 2, 0, 2, 0xC, 0, "U1rms"},
        ValidationCase{"Qc is not admitted", 2, 0, 2, MakeEpaItem(2, 3, 1), MakeEpaItem(2, 0, 1), "P 2"},
        ValidationCase{"a quantity above 6 becomes rms", 2, 0, 2, MakeEpaItem(1, 9, 2), 513, "I3rms"},
        ValidationCase{"a total THD takes phase 1", 2, 0, 2, MakeEpaItem(0, 4, 3), 64, "U1THD"},
        ValidationCase{"a total frequency takes phase 1", 2, 0, 2, MakeEpaItem(5, 0, 3), 5, "Freq"},
        ValidationCase{"a total rms current stays", 2, 0, 2, MakeEpaItem(1, 0, 3), MakeEpaItem(1, 0, 3), "ITrms"},
        ValidationCase{"three-wire P of phase 1 is the total", 2, 1, 2, 2, 770, "P T"},
        ValidationCase{"three-wire power factor of phase 2", 2, 1, 2, MakeEpaItem(4, 0, 1), 772, "P.FT"},
        ValidationCase{"bits outside the fields are cleared", 2, 0, 2, 0xF0060000u | 0, 0, "U1rms"},
        ValidationCase{"a logic item as last item stays", 2, 0, 9, 8, 8, "V.Log"},
        ValidationCase{"a logic item elsewhere becomes a voltage", 2, 0, 3, 8, 0, "U1rms"},
        ValidationCase{"a plain channel keeps its whole number", 2, 0, 2, Channel(45), Channel(45), "Voie C6"},
        ValidationCase{"a plain channel on an analysis input moves past them", 2, 0, 2, Channel(1), Channel(6),
                       "Voie A7"},
        ValidationCase{"two-phase leaves phase 3 out", 1, 0, 0, MakeEpaItem(0, 0, 2), 0, "U1rms"},
        ValidationCase{"two-phase powers: P", 1, 0, 2, 2, 2, "P"},
        ValidationCase{"two-phase powers from item 3 on: CQ", 1, 0, 4, MakeEpaItem(2, 1), MakeEpaItem(2, 1), "CQ"},
        ValidationCase{"single-phase has no quantity", 0, 0, 2, 2096, 2048, "U1"},
        ValidationCase{"single-phase: the frequency becomes P", 0, 0, 2, 5, 2, "P 1"},
        ValidationCase{"single-phase: the power factor becomes a channel", 0, 0, 2, 4, Channel(2), "Voie A3"},
        ValidationCase{"single-phase: the phase becomes 0", 0, 0, 2, MakeEpaItem(1, 0, 2), 1, "I1"}));

// A plain channel must lie past the analysis inputs, and with two channels installed the
// single-phase network leaves none. The item falls back to a voltage, and the low two bits of the
// channel number remain in the shared field: 9 & 3 is 1, the minimum selector.
TEST_F(EpaItemsTest, WithoutFreeChannelsAPlainChannelBecomesAVoltage) {
    gInstalledChannels = 2;
    Network(0, 0);
    gEpaItems[4] = Channel(9);
    ValidateEpaItem(4);
    EXPECT_EQ(gEpaItems[4], MakeEpaItem(kEpaItemVoltage, 0, 0, 9 & 3));
}

struct LabelCase {
    const char* what;
    uint8_t networkType;
    uint32_t descriptor;
    // Nonzero asks for the .min, .max or .ave suffix, which is added only in single-phase and not
    // to a logic item.
    int flag;
    const char* label;
};

class EpaItemLabels : public EpaItemsTest, public ::testing::WithParamInterface<LabelCase> {};

// The descriptor goes to the formatter without validation, so the table can hold kinds, quantities
// and sources that ValidateEpaItem would have replaced. The text is returned in the caller's
// buffer and also kept in the label table, and the two must agree.
TEST_P(EpaItemLabels, AreBuiltFromTheDescriptor) {
    const LabelCase& c = GetParam();
    gSetup.NetworkType = c.networkType;
    gEpaItems[6] = c.descriptor;
    char text[kEpaItemLabelSize];
    FormatEpaItemLabel(text, 6, c.flag);
    EXPECT_STREQ(text, c.label) << c.what;
    EXPECT_STREQ(gEpaItemLabels[6], c.label) << c.what;
}

// Selector 1 is the minimum, 2 the maximum and 3 the average, so 2048 (2 * 1024) is the maximum of
// U1. The longest case would read I4.Harm.63.ave, 14 characters, and loses its last letter. Source
// 7 is named I4 by counting on from the six real inputs.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaItemLabels,
    ::testing::Values(LabelCase{"single-phase maximum", 0, 2048, 1, "U1.max"},
                      LabelCase{"single-phase minimum", 0, MakeEpaItem(1, 0, 0, 1), 1, "I1.min"},
                      LabelCase{"single-phase average of P", 0, MakeEpaItem(2, 0, 0, 3), 1, "P 1.ave"},
                      LabelCase{"no suffix without the flag", 0, 2048, 0, "U1"},
                      LabelCase{"no suffix outside single-phase", 2, MakeEpaItem(0, 0, 0, 2), 1, "U1rms"},
                      LabelCase{"no suffix on a logic item", 0, MakeEpaItem(8, 0, 0, 2), 1, "V.Log"},
                      LabelCase{"single-phase letters: phase 3", 0, MakeEpaItem(0, 0, 2), 0, "UT"},
                      LabelCase{"single-phase letters: total", 0, MakeEpaItem(0, 0, 3), 0, "Um"},
                      LabelCase{"Qc of phase 2", 2, MakeEpaItem(2, 3, 1), 0, "Qc2"},
                      LabelCase{"Q total", 2, MakeEpaItem(2, 1, 3), 0, "Q T"},
                      LabelCase{"cut at 13 characters", 0, MakeEpaItem(6, 0, 0, 3, 63, 7), 1, "I4.Harm.63.av"},
                      LabelCase{"an unknown quantity adds nothing", 2, MakeEpaItem(0, 12), 0, "U1"},
                      LabelCase{"an unknown power quantity gives nothing", 2, MakeEpaItem(2, 9), 0, ""},
                      LabelCase{"an unknown kind gives nothing", 2, 0xB, 0, ""}));

// Channel 20 is the first of the second group of 20, hence B1. The language is read when the label
// is built, so a label already in the table needs formatting again after a change.
TEST_F(EpaItemsTest, LabelsFollowTheLanguage) {
    gSavedState.Language = 1;
    gEpaItems[0] = Channel(20);
    gEpaItems[1] = 8;
    char text[kEpaItemLabelSize];
    FormatEpaItemLabel(text, 0, 0);
    EXPECT_STREQ(text, "Channel B1");
    FormatEpaItemLabel(text, 1, 0);
    EXPECT_STREQ(text, "Log.Chan");
}

TEST_F(EpaItemsTest, AnIndexOutsideTheTableGivesAnEmptyLabel) {
    // Starts non-empty so that the check fails if the formatter returns without touching the
    // buffer. The index used is the first one past the table.
    char text[kEpaItemLabelSize] = "x";
    FormatEpaItemLabel(text, kAnalysisItemSlots, 1);
    EXPECT_STREQ(text, "");
}

// Three-phase, 240 V and 100 A nominal: voltage full scale 400 V (0
// exponent), phase current 200 A, total current 400 A, phase power 40 kW,
// total power 100 kW, phase energy 400 kWh, total energy 1000 kWh.
class EpaItemScales : public EpaItemsTest {
protected:
    void SetUp() override {
        // Has to come first, because it zeroes the setup and would wipe the nominal values set
        // below.
        EpaItemsTest::SetUp();
        gSetup.NetworkType = 2;
        gSetup.NominalVoltage[0] = 240.0f;
        gSetup.NominalVoltageUnit[0] = 1;
        gSetup.NominalCurrent[0] = 100.0f;
        gSetup.NominalCurrentUnit[0] = 1;
        // Works from the nominal values, so it follows them; the item ranges are later derived
        // from these full scales.
        ComputeEpaFullScales();
        // Even inputs are voltages at 0.02 V a step, odd ones currents at 0.01 A a step.
        for (int n = 0; n < kEpaInputCount; ++n) gEpaInputScale[n] = n % 2 == 0 ? 0.02f : 0.01f;
        // Window limits are in ten-thousandths of the item's range, so 0 to 10000 shows all of it
        // and the expected bottom and top are the range itself.
        for (int i = 0; i < kAnalysisItemSlots; ++i) {
            gSetup.ItemWindowLow[i] = 0.0f;
            gSetup.ItemWindowHigh[i] = 10000.0f;
        }
    }
};

struct ScaleCase {
    const char* what;
    uint32_t descriptor;
    float scale, bottom, top;
    const char* unit;
};

class EpaItemScaleTable : public EpaItemScales, public ::testing::WithParamInterface<ScaleCase> {};

// UpdateEpaItemScales takes the descriptor as it stands, so it must be stored first. Scale, range
// and unit are derived together from the same descriptor and are checked together.
TEST_P(EpaItemScaleTable, GivesScaleRangeAndUnit) {
    const ScaleCase& c = GetParam();
    gEpaItems[3] = c.descriptor;
    UpdateEpaItemScales();
    EXPECT_FLOAT_EQ(gEpaItemScale[3], c.scale) << c.what;
    EXPECT_FLOAT_EQ(gEpaItemBottom[3], c.bottom) << c.what;
    EXPECT_FLOAT_EQ(gEpaItemTop[3], c.top) << c.what;
    EXPECT_STREQ(gEpaItemUnit[3], c.unit) << c.what;
}

// A power scale is the product of both input scales times 16384, the divisor of the power code,
// over 1000 for kilo: 0.02 * 0.01 * 16384 / 1000 = 0.0032768 kW a code. Totals are kept as a third
// of the sum, hence the factor 3 on total S and on the total current, 3 * 0.01 = 0.03. An energy
// scale spreads the larger window limit over 32768 codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaItemScaleTable,
    ::testing::Values(ScaleCase{"U2 rms", MakeEpaItem(0, 0, 1), 0.02f, 0, 400, "V"},
                      ScaleCase{"I1 rms", 1, 0.01f, 0, 200, "A"},
                      ScaleCase{"total current rms", MakeEpaItem(1, 0, 3), 0.03f, 0, 400, "A"},
                      ScaleCase{"U1 dc", 16, 0.02f, -40, 40, "V"},
                      ScaleCase{"I1 peak", 33, 0.01f, 0, 400, "A"},
                      ScaleCase{"U1 crest factor", 48, 0.001f, 0, 10, ""},
                      ScaleCase{"U1 THD", 64, 0.1f, 0, 600, "%"},
                      ScaleCase{"I1 distortion factor", 81, 0.1f, 0, 100, "%"},
                      ScaleCase{"P of phase 1", 2, 0.02f * 0.01f * 16384 / 1000, -40, 40, "kW"},
                      ScaleCase{"Q of phase 2", MakeEpaItem(2, 1, 1), 0.02f * 0.01f * 16384 / 1000, -40, 40, "kVAR"},
                      ScaleCase{"total S", 802, 3 * 0.02f * 0.01f * 16384 / 1000, -100, 100, "kVA"},
                      ScaleCase{"energy of phase 1", 3, 400.0f / 32768, -400, 400, "kWh"},
                      ScaleCase{"total energy", MakeEpaItem(3, 0, 3), 1000.0f / 32768, -1000, 1000, "kWh"},
                      ScaleCase{"power factor", 4, 0.0004f, -1, 1, ""},
                      ScaleCase{"frequency", 5, 0.005f, 10, 500, "Hz"},
                      ScaleCase{"harmonic", 10485766, 0.1f, 0, 600, "%"}));

// On the range of -400 to 400 kWh, 2500 is -400 + 0.25 * 800 = -200 and 6000 is 80. The limit
// farther from zero sets the scale, so 200 and not 80 is divided by 32768.
TEST_F(EpaItemScales, AnEnergyScaleFollowsItsWindow) {
    gEpaItems[3] = 3;
    gSetup.ItemWindowLow[3] = 2500.0f;   // -200 kWh
    gSetup.ItemWindowHigh[3] = 6000.0f;  // 80 kWh
    SetEpaItemScale(3);
    EXPECT_FLOAT_EQ(gEpaItemScale[3], 200.0f / 32768);
    // 18000000 is 5000 passes a second times 3600 seconds, which turns a sum of raw power products
    // into Wh. Phase 2 is checked although the item is an energy of phase 1, as the factors do not
    // depend on the item's phase.
    EXPECT_FLOAT_EQ(gEpaEnergyFactor[1], 0.02f * 0.01f / 18000000);
}

// 7 and "x" are markers that no scale computation yields, so finding them again shows that the
// update skipped the slot. Descriptor 1 would get 0.01 in three-phase; single-phase leaves it
// alone.
TEST_F(EpaItemScales, PlainChannelsAndSinglePhaseKeepTheirScales) {
    gEpaItems[3] = Channel(30);
    gEpaItemScale[3] = 7.0f;
    strcpy(gEpaItemUnit[3], "x");
    UpdateEpaItemScales();
    EXPECT_EQ(gEpaItemScale[3], 7.0f);
    EXPECT_STREQ(gEpaItemUnit[3], "x");
    gSetup.NetworkType = 0;
    gEpaItems[3] = 1;
    UpdateEpaItemScales();
    EXPECT_EQ(gEpaItemScale[3], 7.0f);
}

}  // namespace
