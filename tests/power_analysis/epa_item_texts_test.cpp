// Item value texts: a table of (item descriptor, value, fill mode, text).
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
    return kind | quantity << 4 | phase << 8;
}

struct ValueCase {
    uint32_t descriptor;
    float value;
    uint8_t fill;
    const char* number;     // FormatEpaValue
    const char* withUnit;   // FormatEpaValueWithUnit, unit "U"
};

class EpaValueTexts : public ::testing::TestWithParam<ValueCase> {
protected:
    void SetUp() override {
        memcpy(scales_, gEpaFullScales, sizeof(scales_));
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

TEST_F(EpaValueTexts, UnitLeftOutOnRequest) {
    gEpaItems[kItem] = Item(kEpaItemVoltage);
    strcpy(gEpaItemUnit[kItem], "kV");
    char text[kValueTextSize];
    gSuppressUnit = 1;
    FormatEpaValueWithUnit(text, kItem, 0.4f, 0);
    gSuppressUnit = 0;
    EXPECT_STREQ(text, "0.4");
}

TEST_F(EpaValueTexts, IndexOutsideTheTableGivesAnEmptyText) {
    char text[kValueTextSize] = "x";
    FormatEpaValue(text, 61, 1.0f, 0);
    EXPECT_STREQ(text, "");
    strcpy(text, "x");
    FormatEpaValueWithUnit(text, -1, 1.0f, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(EpaValueTexts, HugeValuesStayInsideTheBuffer) {
    gEpaItems[kItem] = Item(kEpaItemPowerFactor);
    strcpy(gEpaItemUnit[kItem], "VAR");
    char text[kValueTextSize + 8];
    memset(text, 'x', sizeof(text));
    FormatEpaValueWithUnit(text, kItem, 3e38f, 0);
    EXPECT_EQ(strlen(text), kValueTextSize - 1);
    EXPECT_EQ(text[kValueTextSize], 'x');
}

}  // namespace
