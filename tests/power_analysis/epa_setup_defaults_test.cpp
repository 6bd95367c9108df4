// The power-analysis block of a saved setup after a reset: a table of
// (offset, width, value) over the file's bytes, and the default item list of
// every network type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/channel_set.h"
#include "core/clock_texts.h"
#include "core/clock_time.h"
#include "core/colour_palette.h"
#include "core/device_files.h"
#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/setup_validation.h"
#include "power_analysis/epa_setup.h"
#include "support/setup_invariants.h"
#include "support/temp_root.h"

namespace {

// Red goes into the lowest byte and blue into the third, so Rgb(255, 255, 0) is 0x00FFFF. The
// shifts bind tighter than the ors, which is why no parentheses are needed.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

// Each test starts from a reset setup built on a fresh palette, clock and zeroed saved state. The
// reset comes last in SetUp because it runs on the globals prepared before it.
class EpaDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        InitColourPalette();
        GetClockTime(&gClockTime);
        UpdateClockTexts();
        gAppConfig.serialNumber = 1234;
        memset(&gSavedState, 0, sizeof gSavedState);
        ResetSetupToDefaults();
    }
    // Goes through the real save path and reads the file back, so the offsets in the tables are
    // file offsets and not offsets in the structure in memory.
    std::string SavedBytes() {
        SaveSetupFile();
        return root_.Read("FlashDisk/qes580.cnf");
    }
    // As a member it is constructed before SetUp runs and destroyed after the test body, so it is
    // there for every save and load of the test.
    TempRoot root_;
};

// Builds a little-endian value from its highest byte down: F6 01 00 00 gives 0x1F6, which is 502.
// The cast to uint8_t keeps a byte above 7F from being sign-extended into the upper bits. Nothing
// checks the range, so offset plus width must lie inside the bytes.
uint32_t Le(const std::string& bytes, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Lets the table hold floats as integers and compare them bit for bit; 1.0f becomes 0x3F800000.
uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct DefaultField {
    const char* field;
    size_t offset;
    int width;
    uint32_t expected;
};

// The item arrays have 61 entries of four bytes, so the lows start at 21144 + 244 = 21388 and the
// highs at 21388 + 244 = 21632, and item 60 at +240 is the last. The colour of item n lies at
// 23164 + 4 * n. The place for item 0 holds the Modbus port, so item 7 is found at 23168 + 24.
// Eight items in use give the shown set 0xFF.
const DefaultField kDefaults[] = {
    {"VoltageInputMode", 20340, 1, 0},
    {"CurrentInputMode", 20344, 1, 0},
    {"VtRatioUnit", 20348, 1, 0},
    {"NominalVoltageUnit: volts", 20352, 1, 1},
    {"NominalCurrentUnit: amperes", 20356, 1, 1},
    {"CtPrimaryUnit: amperes", 20360, 1, 1},
    {"CtSecondaryUnit: amperes or volts", 20364, 1, 1},
    {"VtRatio", 20368, 4, FloatBits(1.0f)},
    {"NominalVoltage", 20384, 4, FloatBits(240.0f)},
    {"NominalCurrent", 20400, 4, FloatBits(100.0f)},
    {"CtPrimary", 20416, 4, FloatBits(1.0f)},
    {"CtSecondary kept by the apply step", 20432, 4, FloatBits(1.0f)},
    {"SpareRatio", 20448, 4, FloatBits(1.0f)},
    {"AnalysisOn", 21122, 1, 0},
    {"NetworkType single-phase", 21124, 1, 0},
    {"ConnectionVariant", 21125, 1, 0},
    {"ItemCount of the single-phase list", 21126, 1, 8},
    {"NominalFrequency", 21128, 1, 50},
    {"PeriodsPerWindow", 21129, 1, 2},
    {"item 0 U1 rms", 21144, 4, 0},
    {"item 1 I1 rms", 21144 + 4, 4, 1},
    {"item 2 P 1", 21144 + 8, 4, 2},
    {"item 3 power factor", 21144 + 12, 4, 4},
    {"item 4 U1 crest factor", 21144 + 16, 4, 48},
    {"item 5 I1 THD", 21144 + 20, 4, 65},
    {"item 6 I1 dc", 21144 + 24, 4, 17},
    {"item 7 frequency", 21144 + 28, 4, 5},
    {"item 8 past the list", 21144 + 32, 4, 0},
    {"window low of item 0", 21388, 4, FloatBits(0.0f)},
    {"window low of item 60", 21388 + 240, 4, FloatBits(0.0f)},
    {"window high of item 0", 21632, 4, FloatBits(10000.0f)},
    {"window high of item 60", 21632 + 240, 4, FloatBits(10000.0f)},
    {"U1 colour", 22912, 4, Rgb(255, 255, 255)},
    {"I1 colour", 22912 + 4, 4, Rgb(170, 170, 170)},
    {"U2 colour", 22912 + 8, 4, Rgb(0, 255, 255)},
    {"I2 colour", 22912 + 12, 4, Rgb(127, 255, 255)},
    {"U3 colour", 22912 + 16, 4, Rgb(0, 255, 0)},
    {"I3 colour", 22912 + 20, 4, Rgb(127, 255, 127)},
    {"seventh colour", 22912 + 24, 4, Rgb(255, 255, 255)},
    {"ShownItems 0..7", 23056, 4, 0xFF},
    {"AnalysisInputs {0, 1}", 23092, 4, 0x03},
    {"item colour 0 is the Modbus port", 23164, 4, 502},
    {"item 1 colour: I1", 23168, 4, Rgb(170, 170, 170)},
    {"item 2 colour: palette 0", 23168 + 4, 4, Rgb(255, 255, 255)},
    {"item 3 colour: palette 1", 23168 + 8, 4, Rgb(0, 255, 255)},
    {"item 4 colour: U1", 23168 + 12, 4, Rgb(255, 255, 255)},
    {"item 7 colour: palette 2", 23168 + 24, 4, Rgb(255, 255, 0)},
};

TEST_F(EpaDefaults, ResetSetupHoldsTheBlockAtItsOffsets) {
    const std::string bytes = SavedBytes();
    // Fatal on purpose: Le does not check its offsets, and a short file would make the loop read
    // past the end of the string.
    ASSERT_EQ(bytes.size(), kSetupRecordSize);
    for (const DefaultField& row : kDefaults) {
        EXPECT_EQ(Le(bytes, row.offset, row.width), row.expected) << row.field << " at " << row.offset;
    }
    EXPECT_EQ(CheckValidatedSetup(), "");
}

TEST_F(EpaDefaults, ALoadedSetupKeepsTheBlock) {
    const std::string saved = SavedBytes();
    // Wiped so that the values found after the load can only have come from the file.
    memset(&gSetup, 0, sizeof gSetup);
    ASSERT_EQ(LoadSetupFile("\\FlashDisk\\qes580.cnf"), 0);
    const std::string again = SavedBytes();
    for (const DefaultField& row : kDefaults) {
        EXPECT_EQ(Le(again, row.offset, row.width), row.expected) << row.field << " at " << row.offset;
    }
}

// One network type with the list it must get. The shown set has one bit per item, so 8, 11, 12 and
// 16 items give 0xFF, 0x7FF, 0xFFF and 0xFFFF.
struct ItemListCase {
    uint8_t networkType;
    uint8_t variant;
    std::vector<uint32_t> items;
    uint32_t shownItems;
    uint32_t inputs;   // AnalysisInputs after SetEpaDefaults
};

// WithParamInterface adds only the parameter, so the set-up of EpaDefaults is reused without a
// second test base class.
class EpaDefaultItems : public EpaDefaults, public ::testing::WithParamInterface<ItemListCase> {};

TEST_P(EpaDefaultItems, FillTheItemsWindowsAndShownSet) {
    const ItemListCase& c = GetParam();
    // Fills every slot with values that differ from the defaults 0 and 10000, so both a slot left
    // out and a slot written past the list show up.
    for (int i = 0; i < kAnalysisItemSlots; ++i) {
        gSetup.ItemDescriptors[i] = 0xEEEE;
        gSetup.ItemWindowLow[i] = 17.0f;
        gSetup.ItemWindowHigh[i] = 18.0f;
    }
    // The list is chosen by type and variant, so both must be set before the two calls below.
    gSetup.NetworkType = c.networkType;
    gSetup.ConnectionVariant = c.variant;
    SetEpaDefaults();
    LoadDefaultEpaItems();
    const size_t n = c.items.size();
    // Fatal, because the loop and the check of slot n below rely on the list having this length.
    ASSERT_EQ(gSetup.AnalysisItemCount, n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(gSetup.ItemDescriptors[i], c.items[i]) << i;
        EXPECT_EQ(gSetup.ItemWindowLow[i], 0.0f) << i;
        EXPECT_EQ(gSetup.ItemWindowHigh[i], 10000.0f) << i;
    }
    EXPECT_EQ(gSetup.ItemDescriptors[n], 0xEEEEu) << "entries past the list stay";
    EXPECT_EQ(gSetup.ItemWindowHigh[n], 18.0f);
    EXPECT_EQ(gSetup.ShownItems.Words[0], c.shownItems);
    EXPECT_EQ(gSetup.ShownItems.Words[1], 0u);
    EXPECT_EQ(gSetup.AnalysisInputs.Words[0], c.inputs);
    // The port sits directly before the colour of item 1, so a colour written one place too low
    // would overwrite it.
    EXPECT_EQ(gSetup.ModbusPort, 502u);
}

// Adding 256 moves a quantity to the next phase: 0, 256 and 512 are the rms voltages of U1, U2 and
// U3, and 65, 321 and 577 the THD of I1, I2 and I3.
INSTANTIATE_TEST_SUITE_P(
    NetworkTypes, EpaDefaultItems,
    ::testing::Values(ItemListCase{0, 0, {0, 1, 2, 4, 48, 65, 17, 5}, 0xFF, 0x3},
                      ItemListCase{1, 0, {0, 256, 1, 257, 48, 65, 321, 2, 258, 770, 772, 5}, 0xFFF, 0xF},
                      ItemListCase{2, 0, {0, 256, 512, 1, 257, 513, 48, 65, 321, 577, 2, 258, 514, 770, 772, 5},
                                   0xFFFF, 0xF},
                      ItemListCase{2, 1, {0, 256, 512, 1, 257, 513, 5, 770, 786, 802, 4}, 0x7FF, 0xF}));

// Three-phase four-wire: U2 and I3 take their phase's colour, the other
// items the palette in turn.
TEST_F(EpaDefaults, ItemColoursFollowThePhases) {
    gSetup.NetworkType = 2;
    gSetup.ConnectionVariant = 0;
    SetEpaDefaults();
    LoadDefaultEpaItems();
    // The colour array begins with item 1, hence the index written as item number minus 1.
    EXPECT_EQ(gSetup.AnalysisItemColour[1 - 1], Rgb(0, 255, 255)) << "U2";
    EXPECT_EQ(gSetup.AnalysisItemColour[5 - 1], Rgb(127, 255, 127)) << "I3";
    EXPECT_EQ(gSetup.AnalysisItemColour[6 - 1], Rgb(255, 255, 255)) << "U1 crest factor";
    EXPECT_EQ(gSetup.AnalysisItemColour[7 - 1], Rgb(170, 170, 170)) << "I1 THD";
    // Items 10 to 15 belong to no single voltage or current, so they take palette entries 0 to 5
    // in order.
    EXPECT_EQ(gSetup.AnalysisItemColour[10 - 1], gDefaultTraceColours[0]) << "P 1, the first other item";
    EXPECT_EQ(gSetup.AnalysisItemColour[15 - 1], gDefaultTraceColours[5]) << "the frequency, the sixth";
}

}  // namespace
