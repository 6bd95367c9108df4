// Item value texts: tables of (item descriptor, value, fill mode, text), the
// trimmed texts, the phase values and the texts of an item's window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/unit_texts.h"
#include "power_analysis/epa_item_texts.h"
#include "power_analysis/epa_items.h"
#include "power_analysis/epa_setup.h"

namespace {

// Descriptor of kind k, quantity q, phase p.
constexpr uint32_t Item(uint32_t kind, uint32_t quantity = 0, uint32_t phase = 0) {
    // Kind takes bits 0 to 3, quantity 4 to 7 and phase those from 8: quantity 2 and phase 3 add
    // 0x320. Nothing is masked, so a kind or quantity of 16 or more would spill into the next
    // field.
    return kind | quantity << 4 | phase << 8;
}

struct ValueCase {
    uint32_t descriptor;
    float value;
    // With 2, a voltage of 5 is padded to 005.0, while a frequency of 50 stays 50.000.
    uint8_t fill;
    const char* number;     // FormatEpaValue
    const char* withUnit;   // FormatEpaValueWithUnit, unit "U"
};

// Gives each test slot 60 of the item table and fixed decimals. Only the full scales are saved and
// put back, and the slot's descriptor and unit are cleared; a test that changes other globals has
// to restore them itself.
class EpaTexts : public ::testing::Test {
protected:
    void SetUp() override {
        memcpy(scales_, gEpaFullScales, sizeof(scales_));
        // Voltage, phase current and power get different counts, so that a formatter reading the
        // wrong scale changes the text.
        gEpaFullScales[kEpaScaleVoltage].decimals = 1;
        gEpaFullScales[kEpaScalePhaseCurrent].decimals = 2;
        gEpaFullScales[kEpaScaleTotalCurrent].decimals = 4;   // never used for the decimals
        gEpaFullScales[kEpaScalePhasePower].decimals = 0;
        gEpaFullScales[kEpaScalePhaseEnergy].decimals = 2;
        gSuppressUnit = 0;
    }
    void TearDown() override {
        memcpy(gEpaFullScales, scales_, sizeof(scales_));
        gEpaItems[kItem] = 0;
        gEpaItemUnit[kItem][0] = '\0';
    }
    static constexpr int kItem = 60;   // the last slot of the table
    EpaFullScale scales_[kEpaFullScaleCount]{};
};

class EpaValueTexts : public EpaTexts, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EpaValueTexts, DecimalsOfTheItemKind) {
    const ValueCase& c = GetParam();
    gEpaItems[kItem] = c.descriptor;
    strcpy(gEpaItemUnit[kItem], "U");
    char text[kValueTextSize];
    FormatEpaValue(text, kItem, c.value, c.fill);
    EXPECT_EQ(std::string(text), c.number);
    FormatEpaValueWithUnit(text, kItem, c.value, c.fill);
    EXPECT_EQ(std::string(text), c.withUnit);
}

// Crest factor, power factor and frequency have three decimals, THD, distortion and harmonics one;
// the other numbers take theirs from gEpaFullScales. Rounding works on the binary value: 3.25 is
// an exact tie and goes to the even 3.2, while 12.345f lies just above its decimal and gives
// 12.35.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaValueTexts,
    ::testing::Values(
        ValueCase{Item(kEpaItemVoltage), 230.04f, 0, "230.0", "230.0 U"},
        ValueCase{Item(kEpaItemVoltage, kEpaQuantityDc), 1.5f, 0, "1.5", "1.5 U"},      // "1.5  " loses its blanks
        ValueCase{Item(kEpaItemVoltage, kEpaQuantityPeak), -2.0f, 0, "-2.0", "-2.0 U"},
        ValueCase{Item(kEpaItemVoltage, kEpaQuantityFundamental), 5.0f, 2, "005.0", "005.0 U"},
        ValueCase{Item(kEpaItemCurrent, kEpaQuantityRms, 3), 1.5f, 0, "1.50", "1.50 U"},   // the total takes the phase decimals
        ValueCase{Item(kEpaItemCurrent, kEpaQuantityCrestFactor), 1.414f, 0, "1.414", "1.414 U"},
        ValueCase{Item(kEpaItemVoltage, kEpaQuantityThd), 75.0f, 0, "75.0", "75.0 U"},
        ValueCase{Item(kEpaItemCurrent, kEpaQuantityDistortion), 60.0f, 0, "60.0", "60.0 U"},
        ValueCase{Item(kEpaItemPower, 1), 1234.4f, 0, "1234", "1234 U"},
        ValueCase{Item(kEpaItemEnergy), 12.345f, 0, "12.35", "12.35 U"},
        ValueCase{Item(kEpaItemPowerFactor), 0.5f, 0, "0.500", "0.500 U"},
        ValueCase{Item(kEpaItemFrequency), 50.0f, 2, "50.000", "50.000 U"},
        ValueCase{Item(kEpaItemHarmonic), 3.25f, 0, "3.2", "3.2 U"},
        // No number for channels, logic inputs and unknown quantities; the
        // unit still follows.
        ValueCase{Item(kEpaItemChannel), 1.0f, 0, "", " U"},
        ValueCase{Item(kEpaItemLogic), 1.0f, 0, "", " U"},
        ValueCase{Item(kEpaItemVoltage, 7), 1.0f, 0, "", " U"},
        ValueCase{Item(kEpaItemFrequency, 9), 1.0f, 0, "", " U"}));

TEST_F(EpaTexts, UnitLeftOutOnRequest) {
    gEpaItems[kItem] = Item(kEpaItemVoltage);
    strcpy(gEpaItemUnit[kItem], "kV");
    char text[kValueTextSize];
    gSuppressUnit = 1;
    FormatEpaValueWithUnit(text, kItem, 0.4f, 0);
    gSuppressUnit = 0;
    // The blank that separates number and unit goes with the unit.
    EXPECT_STREQ(text, "0.4");
}

TEST_F(EpaTexts, IndexOutsideTheTableGivesAnEmptyText) {
    char text[kValueTextSize] = "x";
    // Slot 60 is the last, so 61 and -1 are the nearest indexes outside. The x put in beforehand
    // tells an emptied text from an untouched one.
    FormatEpaValue(text, 61, 1.0f, 0);
    EXPECT_STREQ(text, "");
    strcpy(text, "x");
    FormatEpaValueWithUnit(text, -1, 1.0f, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(EpaTexts, HugeValuesStayInsideTheBuffer) {
    gEpaItems[kItem] = Item(kEpaItemPowerFactor);
    strcpy(gEpaItemUnit[kItem], "VAR");
    // Eight spare x bytes behind the limit show an overrun. 3e38 alone prints 39 digits before the
    // point, and the length expected below leaves the last byte within the limit to the
    // terminator.
    char text[kValueTextSize + 8];
    memset(text, 'x', sizeof(text));
    FormatEpaValueWithUnit(text, kItem, 3e38f, 0);
    EXPECT_EQ(strlen(text), kValueTextSize - 1);
    EXPECT_EQ(text[kValueTextSize], 'x');
}

}  // namespace

namespace {

struct TrimCase {
    uint32_t descriptor;
    float value;
    uint8_t omitUnit;
    const char* text;
};

class EpaTrimmedTexts : public EpaTexts, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(EpaTrimmedTexts, LoseTrailingZerosOfTheirDecimalsOnly) {
    const TrimCase& c = GetParam();
    gEpaItems[kItem] = c.descriptor;
    strcpy(gEpaItemUnit[kItem], "V");
    gSuppressUnit = c.omitUnit;
    char text[kValueTextSize];
    FormatEpaValueTrimmed(text, kItem, c.value, 0);
    gSuppressUnit = 0;
    EXPECT_STREQ(text, c.text);
}

// 12.500 loses two zeros and 0.000 loses its point as well, whereas the zeros of 230 and 1230
// stand before the point and stay. A channel has no number text, yet reads 0 here.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpaTrimmedTexts,
    ::testing::Values(TrimCase{Item(kEpaItemPowerFactor), 12.5f, 0, "12.5 V"},
                      TrimCase{Item(kEpaItemPowerFactor), 0.0f, 0, "0 V"},
                      TrimCase{Item(kEpaItemVoltage), 230.0f, 1, "230"},
                      TrimCase{Item(kEpaItemPower), 1230.0f, 0, "1230 V"},    // no decimals: nothing to cut
                      TrimCase{Item(kEpaItemFrequency), 50.25f, 0, "50.25 V"},
                      TrimCase{Item(kEpaItemChannel), 3.0f, 0, "0 V"}));

TEST_F(EpaTexts, PhaseValuesTakeTheVoltageOrCurrentUnit) {
    gEpaFullScales[kEpaScaleVoltage].unitExponent = 0;
    gEpaFullScales[kEpaScalePhaseCurrent].unitExponent = -1;
    float inputScales[kEpaInputCount];
    memcpy(inputScales, gEpaInputScale, sizeof inputScales);
    gEpaInputScale[2] = 0.01f;
    gEpaInputScale[3] = 0.0005f;
    strcpy(gEpaVoltageUnit, "V");
    strcpy(gEpaPhaseCurrentUnit, "mA");
    char text[kValueTextSize];
    // Input 2 takes the voltage scale: 23000 * 0.01 = 230.0. Input 3 takes the current scale: 1000
    // * 0.0005 = 0.5, and the unit exponent of -1 makes it 500.00 in mA.
    FormatEpaPhaseValue(text, 2, 23000.0f, 1);
    EXPECT_STREQ(text, "230.0 V");
    FormatEpaPhaseValue(text, 3, 1000.0f, 1);
    EXPECT_STREQ(text, "500.00 mA");
    FormatEpaPhaseValue(text, 2, 100.0f, 0);
    EXPECT_STREQ(text, "1.0   ");
    FormatEpaPhaseValue(text, 8, 100.0f, 1);
    EXPECT_STREQ(text, "");
    memcpy(gEpaInputScale, inputScales, sizeof inputScales);
}

// Analysis on, an item of range -40..40 shown over the window 2500..7500.
TEST_F(EpaTexts, BoundsAndScaledValuesOfAnItem) {
    const uint8_t mode = gSetup.AnalysisMode;
    const float low = gSetup.ItemWindowLow[kItem];
    const float high = gSetup.ItemWindowHigh[kItem];
    gSetup.AnalysisMode = 1;
    gSetup.ItemWindowLow[kItem] = 2500.0f;
    gSetup.ItemWindowHigh[kItem] = 7500.0f;
    gEpaItems[kItem] = Item(kEpaItemPower);
    gEpaItemBottom[kItem] = -40.0f;
    gEpaItemTop[kItem] = 40.0f;
    strcpy(gEpaItemUnit[kItem], "kW");
    char lower[kValueTextSize];
    char upper[kValueTextSize];
    // Window positions run over 0 to 10000 of the range: -40 + 80 * 2500 / 10000 = -20 and, at
    // 7500, 20. The last argument drops the unit of the lower bound alone.
    FormatEpaItemBounds(lower, upper, kItem, 1);
    EXPECT_STREQ(lower, "-20");
    EXPECT_STREQ(upper, "20 kW");
    EXPECT_EQ(gSuppressUnit, 0);
    // Scaled values ignore the window: 10000 is the top of the range, 40, and 0 the bottom, -40.
    FormatEpaScaledValue(lower, 10000, kItem, 0);
    EXPECT_STREQ(lower, "40 kW");
    FormatEpaScaledValue(lower, 0, kItem, 1);
    EXPECT_STREQ(lower, "-40");
    EXPECT_EQ(gSuppressUnit, 0) << "the unit comes back for the next caller";
    gEpaItems[kItem] = Item(kEpaItemLogic);
    // A logic item has no bounds, so both texts must be emptied; the x would otherwise remain.
    strcpy(lower, "x");
    strcpy(upper, "x");
    FormatEpaItemBounds(lower, upper, kItem, 0);
    EXPECT_STREQ(lower, "");
    EXPECT_STREQ(upper, "");
    gSetup.AnalysisMode = mode;
    gSetup.ItemWindowLow[kItem] = low;
    gSetup.ItemWindowHigh[kItem] = high;
    gEpaItemBottom[kItem] = gEpaItemTop[kItem] = 0.0f;
}

}  // namespace
