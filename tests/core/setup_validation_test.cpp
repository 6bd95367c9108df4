/*
 * Checks the default setup and its repair by validation, working on the global gSetup and
 * gSavedState records. The fixture resets both before each of its tests, which then either save
 * the record and read the file bytes at fixed offsets, or damage the record in memory and call
 * ValidateSetup. CheckValidatedSetup returns an empty string when the result is within range, and
 * otherwise a text that shows up in the failure message. Damage comes from hand-written cases,
 * seeded random bytes, constant fills and a corpus of stored fuzz inputs. SanitiseFloat is tested
 * separately, without the fixture.
 */
#include "core/setup_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "core/colour_palette.h"
#include "core/device_files.h"
#include "core/instrument_locks.h"
#include "core/module_record.h"
#include "core/saved_state.h"
#include "core/setup_files.h"
#include "core/setup_record.h"
#include "core/clock_texts.h"
#include "support/setup_fuzz_input.h"
#include "support/setup_invariants.h"
#include "support/temp_root.h"

namespace {

// gtest builds a new fixture object for each test, so root_ exists before SetUp runs and the
// record folder created by the reset appears beneath it. The globals outlive the object, and a
// test that changes one not assigned in SetUp must put it back itself.
class SetupDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        InitColourPalette();
        // The clock is read before the reset and before any validation, because start dates are
        // compared with today's date.
        GetClockTime(&gClockTime);
        UpdateClockTexts();
        gTenChannelVariant = 0;
        // The serial number ends up in the default device name padded to five digits: 1234 gives
        // QES580_01234.
        gAppConfig.serialNumber = 1234;
        memset(&gSavedState, 0, sizeof gSavedState);
        ResetSetupToDefaults();
    }
    TempRoot root_;
};

// Reads the saved file, so that the table speaks of the bytes on the disk.
std::string SavedSetupBytes(const TempRoot& root) {
    SaveSetupFile();
    return root.Read("FlashDisk/qes580.cnf");
}

// Builds the value from the highest byte down: bytes 32 00 with width 2 give 0, then 0 << 8 | 0x32
// = 50. The cast to uint8_t matters where char is signed, since a byte such as 0x9C would
// otherwise be sign-extended and fill the upper bits with ones. Width may be at most 4, and offset
// + width must stay inside the string.
uint32_t Le(const std::string& bytes, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

float LeFloat(const std::string& bytes, size_t offset) {
    const uint32_t bits = Le(bytes, offset, 4);
    float value;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules that a
    // pointer cast would violate.
    memcpy(&value, &bits, sizeof value);
    return value;
}

// One row of the table of defaults. Values are compared unsigned, so a negative default is written
// as its two's complement at the given width: -100 in one byte is 0x9C, and -1 in four bytes is
// 0xFFFFFFFF.
struct DefaultByte {
    const char* field;
    size_t offset;
    int width;
    uint32_t expected;
};

TEST_F(SetupDefaults, SavedFileHoldsTheDefaultsAtTheirOffsets) {
    const std::string bytes = SavedSetupBytes(root_);
    // The size is asserted first because the reads below index the string without bounds checks,
    // and a short file must stop the test here.
    ASSERT_EQ(bytes.size(), kSetupRecordSize);
    // Channel sets are read through their first four bytes, so {3} appears as 1 << 3 = 8 and only
    // channels 0 to 31 are covered by such a row. Within a condition record the S1 set starts 8
    // bytes in, which explains the + 8. Colours hold red in the lowest byte, so cyan reads
    // 0xFFFF00 and yellow 0x00FFFF.
    const DefaultByte kTable[] = {
        {"FormatVersion", 0, 2, 50},
        {"VariantLetter", 3, 1, 'E'},
        {"AcquisitionModeOn", 69, 1, 1},
        {"RecordToFile", 70, 1, 1},
        {"TemplateMode", 67, 1, 0},
        {"RecordedChannels {0}", 76, 4, 1},
        {"LogicChannelCount", 110, 1, 4},
        {"ChannelType[0]", 256, 1, 0},
        {"ChannelType[200]", 256 + 200, 1, 4},
        {"ChannelType[201]", 256 + 201, 1, 6},
        {"ChannelType[202]", 256 + 202, 1, 6},
        {"ChannelType[203]", 256 + 203, 1, 4},
        {"VerticalSensitivity[7]", 664 + 7, 1, 9},
        {"positionEcran[200]", 10396 + 200, 1, 0x9C},
        {"thickness[243]", 10640 + 243, 1, 1},
        {"color[17] cyan", 10884 + 4 * 17, 4, 0xFFFF00},
        {"color[8] two-thirds green", 10884 + 4 * 8, 4, 0xFFAA00},
        {"StartTriggerKind", 17760, 1, 3},
        {"SlopePeriodIndex", 17764, 4, 22},
        {"StartCondition S1 {0}", 17768 + 8, 4, 1},
        {"StopTriggerCount", 17938, 1, 1},
        {"StopCondition S1 {1}", 17944 + 8, 4, 2},
        {"FileSizeMode", 18132, 1, 1},
        {"FileSizeUnit", 18133, 1, 1},
        {"ChartSpeedIndex", 18136, 4, 13},
        {"SamplingPeriodIndex", 18140, 4, 12},
        {"SpeedIndex", 18148, 4, 28},
        {"SamplingSpeedIndex", 18152, 4, 19},
        {"MemoryBlocks", 18160, 1, 0},
        {"PreTriggerPercent", 18161, 1, 10},
        {"PaperMode", 18166, 1, 1},
        {"XChannel", 18169, 1, 1},
        {"GridPattern", 18170, 1, 2},
        {"ChartLayout count", 18172, 1, 1},
        {"ChartLayout band of channel 5", 18176 + 5, 1, 1},
        {"AnnotationSpacing", 18912, 1, 20},
        {"AnnotateChannelNumbers", 18913, 1, 1},
        {"DisplayTimeBaseIndex", 18920, 4, 25},
        {"ShowBoundary", 18925, 1, 1},
        {"LogicTraceHeight", 18934, 2, 50},
        {"ChartStartMode", 18937, 1, 2},
        {"ChartCondition S1 {2}", 18940 + 8, 4, 4},
        {"AlarmCondition[3] S1 {3}", 19108 + 3 * 160 + 8, 4, 8},
        {"AlarmCondition[3] LevelMode", 19108 + 3 * 160 + 6, 1, 1},
        {"CursorMenuMode", 20097, 1, 1},
        {"NumericTimeBaseIndex", 20104, 4, 17},
        {"PulsesPerMm", 20108, 2, 160},
        {"DisableTrigger", 20110, 1, 1},
        {"DisplayedChannels {0}", 20124, 4, 1},
        {"LogicColour[2] yellow", 20160 + 8, 4, 0x00FFFF},
        {"ChartBandOption", 20288, 1, 1},
        {"LogicBandOption", 20289, 1, 0},
        {"ChartChannels {0}", 20292, 4, 1},
        {"HarmonicExportOn", 20334, 1, 1},
        {"ReadoutRows[3]", 21110 + 6, 2, 0x0303},
        {"HarmonicRank", 21136, 1, 2},
        {"ModbusPort", 23164, 4, 502},
        {"SetupSlot", 23448, 1, 1},
        {"CustomPage1 PageNumber", 23540, 4, 0},
        {"CustomPage1 SlotChannel[0]", 23544, 4, 0xFFFFFFFF},
        {"CustomPage1 SlotShown[23]", 23640 + 23, 1, 1},
        {"CustomPage1 PageFlag", 23664, 4, 1},
        {"CustomPage2 PageNumber", 23804, 4, 1},
        {"TitleEnd", 24192, 1, 0},
        {"RecordFilePrefix end", 33220, 1, 0},
        {"RecordFilePrefix character 13", 33221, 1, 12},
    };
    for (const DefaultByte& row : kTable) {
        EXPECT_EQ(Le(bytes, row.offset, row.width), row.expected) << row.field << " at " << row.offset;
    }
}

TEST_F(SetupDefaults, SavedFileHoldsTheDefaultFloatsAndTexts) {
    const std::string bytes = SavedSetupBytes(root_);
    // These defaults are exactly representable as floats, so plain equality is enough. S1 and S2
    // alternate in 8-byte pairs, which puts S1[4] at 15200 + 32 and S2[4] four bytes later.
    const struct { const char* field; size_t offset; float expected; } kFloats[] = {
        {"filter[0]", 3520, 1.0f},       {"range[243]", 4540 + 4 * 243, 10.0f},
        {"coeffFoncA[9]", 6492 + 36, 1.0f}, {"coeffFoncD[9]", 9420 + 36, 1.0f},
        {"S1[4]", 15200 + 32, 0.5f},     {"S2[4]", 15204 + 32, -0.5f},
        {"NominalVoltage", 20384, 240.0f}, {"NominalCurrent", 20400, 100.0f},
        {"ItemWindowHigh[60]", 21632 + 240, 10000.0f},
    };
    for (const auto& row : kFloats) EXPECT_EQ(LeFloat(bytes, row.offset), row.expected) << row.field;

    // Channel names are 27 bytes apart. Inputs run twenty to a letter, so index 21 is B2 and 203
    // is K4. Functions start at 204 and run four to a letter, so 243 is 39 places on and reads J4.
    const struct { const char* field; size_t offset; const char* expected; } kTexts[] = {
        {"DeviceName", 4, "QES580_01234"},
        {"FirmwareVersion", 35, " 2.9(HW2.4)"},
        {"ChannelName[0]", 24194, "Voie A1                    "},
        {"ChannelName[21]", 24194 + 27 * 21, "Voie B2 "},
        {"ChannelName[203]", 24194 + 27 * 203, "Voie K4 "},
        {"ChannelName[204]", 24194 + 27 * 204, "Funct A1 "},
        {"ChannelName[243]", 24194 + 27 * 243, "Funct J4 "},
        {"UnitText[0]", 30782, "A      "},
        {"LogicName[0]", 32490, "Vlog  1"},
        {"LogicName[15]", 32490 + 20 * 15, "Vlog 16"},
        {"RecordFilePrefix", 33208, "File_Record_"},
        {"RecordFolder", 33358, "\\FolderREC\\"},
        {"Title", 24068, "                "},
    };
    for (const auto& row : kTexts) {
        // Only as many characters as the expected text has are compared, so whatever follows in
        // the field goes unchecked unless the row spells out the padding.
        EXPECT_EQ(bytes.substr(row.offset, strlen(row.expected)), row.expected) << row.field;
    }
    EXPECT_TRUE(root_.Exists("SD card/FolderREC")) << "the reset creates the record folder";
    EXPECT_EQ(CheckValidatedSetup(), "");
}

// Validation rewrites the device name and model flag from gTenChannelVariant, so a record made on
// one model takes the identity of the one it is validated on.
TEST_F(SetupDefaults, TheTenChannelModelNamesItself) {
    gTenChannelVariant = 1;
    ValidateSetup();
    EXPECT_STREQ(gSetup.DeviceName, "QES560_01234");
    EXPECT_EQ(gSetup.TenChannelModel, 1);
    gTenChannelVariant = 0;
}

// Zero is kept where it is a legal value and replaced where it is not. The outcome therefore
// differs from the factory reset: AcquisitionModeOn and RecordToFile stay 0 although the reset
// sets them to 1, and LogicChannelCount rises to 1, not to the default 4.
TEST_F(SetupDefaults, AllZeroRecordComesOutValid) {
    memset(&gSetup, 0, sizeof gSetup);
    EXPECT_EQ(ValidateSetup(), 0);
    EXPECT_EQ(gSetup.FormatVersion, 50);
    EXPECT_EQ(gSetup.VariantLetter, 'E');
    EXPECT_EQ(gSetup.AcquisitionModeOn, 0) << "direct mode is a valid mode and stays";
    EXPECT_EQ(gSetup.RecordToFile, 0);
    EXPECT_EQ(gSetup.LogicChannelCount, 1);
    EXPECT_EQ(gSetup.DisplayTimeBaseIndex, 25u);
    EXPECT_EQ(gSetup.SpeedIndex, 28u);
    EXPECT_EQ(gSetup.filter[77], 1.0f);
    EXPECT_EQ(gSetup.thickness[100], 1);
    EXPECT_EQ(gSetup.StartDateTime[kDateTimeDay], gClockDate.day) << "a date before today is raised to today";
    // The year is stored as an offset from 2000, so 2030 would be held as 30.
    EXPECT_EQ(gSetup.StartDateTime[kDateTimeYear], gClockDate.year - 2000);
    EXPECT_EQ(CheckValidatedSetup(), "");
}

// One damaged field and the test for its repair. Both are plain function pointers, so the lambdas
// cannot capture anything and must reach the record through gSetup.
struct RepairCase {
    const char* what;
    void (*corrupt)();
    bool (*repaired)();
};

// Repairs do not follow one single pattern. Some fields go to the nearest limit when slightly out
// and to a fallback when far out: CursorChannel 244 becomes 243 but 250 becomes 0, and
// ptResistance 5000 becomes 3000 but 200000 becomes 0. A function may only read inputs and
// functions before it, so the highest source for function 5 is 203 + 5 = 208. FilePreTriggerLength
// 0x10005 would pass as 5 if only its low 16 bits were checked.
const RepairCase kRepairs[] = {
    {"CursorChannel 250 becomes 0", [] { gSetup.CursorChannel = 250; }, [] { return gSetup.CursorChannel == 0; }},
    {"CursorChannel 244 becomes 243", [] { gSetup.CursorChannel = 244; }, [] { return gSetup.CursorChannel == 243; }},
    {"DisplayTriggerChannel 220 becomes 203", [] { gSetup.DisplayTriggerChannel = 220; },
     [] { return gSetup.DisplayTriggerChannel == 203; }},
    {"PulsesPerMm 100 takes the default", [] { gSetup.PulsesPerMm = 100; }, [] { return gSetup.PulsesPerMm == 160; }},
    {"PulsesPerMm 60000 takes the default", [] { gSetup.PulsesPerMm = 60000; }, [] { return gSetup.PulsesPerMm == 160; }},
    {"FilePreTriggerLength checked as 32 bits", [] { gSetup.FilePreTriggerLength = 0x10005; },
     [] { return gSetup.FilePreTriggerLength == 0; }},
    {"ChannelOffset -1000 becomes -999", [] { gSetup.ChannelOffset[3] = -1000; }, [] { return gSetup.ChannelOffset[3] == -999; }},
    {"positionEcran -128 becomes -100", [] { gSetup.positionEcran[3] = -128; }, [] { return gSetup.positionEcran[3] == -100; }},
    {"ptResistance 200000 becomes 0", [] { gSetup.ptResistance[3] = 200000.0f; }, [] { return gSetup.ptResistance[3] == 0.0f; }},
    {"ptResistance 5000 becomes 3000", [] { gSetup.ptResistance[3] = 5000.0f; }, [] { return gSetup.ptResistance[3] == 3000.0f; }},
    {"a special type on an analog input becomes voltage", [] { gSetup.ChannelType[5] = 6; },
     [] { return gSetup.ChannelType[5] == 0; }},
    {"a voltage type on a special input becomes frequency", [] { gSetup.ChannelType[202] = 0; },
     [] { return gSetup.ChannelType[202] == 4; }},
    {"filter 0.001 becomes 1", [] { gSetup.filter[3] = 0.001f; }, [] { return gSetup.filter[3] == 1.0f; }},
    {"filter 50 becomes 10", [] { gSetup.filter[3] = 50.0f; }, [] { return gSetup.filter[3] == 10.0f; }},
    {"function 0 source 210 becomes 203", [] { gSetup.func_chX[0] = 210; }, [] { return gSetup.func_chX[0] == 203; }},
    {"function 5 source 230 becomes 208", [] { gSetup.func_chY[5] = 230; }, [] { return gSetup.func_chY[5] == 208; }},
    {"function 5 source 100 stays", [] { gSetup.func_chY[5] = 100; }, [] { return gSetup.func_chY[5] == 100; }},
    {"layout of 11 bands becomes 1 with every band 1", [] {
         // The band count and one channel's band are damaged together, since the repair has to
         // leave them consistent: no channel may sit in a band beyond the count.
         gSetup.ChartLayout.BandCount = 11;
         gSetup.ChartLayout.Band[4] = 11;
     },
     [] { return gSetup.ChartLayout.BandCount == 1 && gSetup.ChartLayout.Band[4] == 1; }},
    {"network type 2 (three-phase) stays", [] { gSetup.NetworkType = 2; }, [] { return gSetup.NetworkType == 2; }},
    {"network type 3 comes back within 0 to 2", [] { gSetup.NetworkType = 3; }, [] { return gSetup.NetworkType <= 2; }},
    {"ReadoutCount 6 becomes 0", [] { gSetup.ReadoutCount = 6; }, [] { return gSetup.ReadoutCount == 0; }},
    {"PreTriggerPercent -100 becomes 0", [] { gSetup.PreTriggerPercent = -100; }, [] { return gSetup.PreTriggerPercent == 0; }},
    {"index upper bytes cleared", [] { gSetup.SpeedIndex = 0x01020320; }, [] { return gSetup.SpeedIndex == 0x20; }},
    {"alarm combination keeps only bit 0", [] { gSetup.AlarmCondition[2].Combination = 2; },
     [] { return gSetup.AlarmCondition[2].Combination == 0; }},
    {"a condition on a missing module drops it", [] { ChannelSetAdd(&gSetup.StartCondition.S1Channels, 150); },
     [] { return ChannelSetHasBit(gSetup.StartCondition.S1Channels, 150) == 0; }},
    {"a nominal voltage out of range takes the float default", [] { gSetup.NominalVoltage[0] = 5000.0f; },
     [] { return gSetup.NominalVoltage[0] == 240.0f; }},
    {"a nominal voltage in range stays as it is", [] { gSetup.NominalVoltage[0] = 230.5f; },
     [] { return gSetup.NominalVoltage[0] == 230.5f; }},
    {"a colour over the Modbus port gives back 502", [] { gSetup.ModbusPort = 0x00FFAA00; },
     [] { return gSetup.ModbusPort == 502; }},
    {"a usable Modbus port stays", [] { gSetup.ModbusPort = 1502; }, [] { return gSetup.ModbusPort == 1502; }},
    {"a threshold that is not a number becomes 1", [] { gSetup.Thresholds[9].S2 = std::nanf(""); },
     [] { return gSetup.Thresholds[9].S2 == 1.0f; }},
    {"a span that is not a number becomes finite", [] { gSetup.range[9] = std::numeric_limits<float>::infinity(); },
     [] { return std::isfinite(gSetup.range[9]); }},
};

// Joins the defaults fixture with a case parameter, so each case starts from a freshly reset
// record and cannot be affected by the damage of the one before.
class SetupRepair : public SetupDefaults, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(SetupRepair, IsRepairedInPlace) {
    // With two modules fitted, channel 150 counts as belonging to a missing one, which the
    // dropped-condition case depends on.
    gModuleCount = 2;
    GetParam().corrupt();
    ValidateSetup();
    EXPECT_TRUE(GetParam().repaired()) << GetParam().what;
    EXPECT_EQ(CheckValidatedSetup(), "");
    // SetUp does not assign the module count, so it is put back by hand. The checks above are
    // EXPECT and not ASSERT, so this line is reached even when a case fails.
    gModuleCount = 1;
}

// Each row becomes a separate test numbered by its position, so inserting a row in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, SetupRepair, ::testing::ValuesIn(kRepairs));

// The value is changed in place and the result tells whether the input was finite, not whether it
// was altered: 1e20 is cut to 1e15 and still returns true. NaN and both infinities become 1, and a
// tiny value such as 1e-20 becomes 0.
TEST(SetupSanitiseFloat, CleansEveryKindOfValue) {
    const struct { float in; float out; bool finite; } kCases[] = {
        {std::nanf(""), 1.0f, false},      {std::numeric_limits<float>::infinity(), 1.0f, false},
        {-std::numeric_limits<float>::infinity(), 1.0f, false},
        {1e20f, 1e15f, true},              {-1e20f, -1e15f, true},
        {1e-20f, 0.0f, true},              {-3.5f, -3.5f, true},
        {0.0f, 0.0f, true},
    };
    for (const auto& c : kCases) {
        float value = c.in;
        EXPECT_EQ(SanitiseFloat(&value), c.finite) << c.in;
        EXPECT_EQ(value, c.out) << c.in;
    }
}

// Any record, however corrupt, comes out inside every range.
TEST_F(SetupDefaults, RandomRecordsComeOutInsideEveryRange) {
    // Fixed seeds make a failure repeatable, as the mt19937 sequence is laid down by the C++
    // standard. The seed is printed so that the failing record can be rebuilt.
    for (uint32_t seed : {1u, 2u, 3u, 42u, 0xC0FFEEu}) {
        std::mt19937 random(seed);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&gSetup);
        // One draw is spent per byte and only its low 8 bits are kept. The saved state is filled
        // from the same generator afterwards, so swapping the two loops would change the records
        // each seed produces.
        for (size_t i = 0; i < sizeof gSetup; ++i) bytes[i] = static_cast<uint8_t>(random());
        uint8_t* state = reinterpret_cast<uint8_t*>(&gSavedState);
        for (size_t i = 0; i < sizeof gSavedState; ++i) state[i] = static_cast<uint8_t>(random());
        ValidateSetup();
        EXPECT_EQ(CheckValidatedSetup(), "") << "seed " << seed;
    }
    // Constant fills reach extremes that random bytes seldom hit. As a float, four 0xFF bytes are
    // NaN, 0x7F7F7F7F is about 3.4e38 and 0x80808080 is a tiny negative number; as signed bytes,
    // 0x7F and 0x80 are 127 and -128. gSavedState is not refilled here and keeps what the last
    // random round left.
    for (uint8_t fill : {0x00, 0xFF, 0x7F, 0x80}) {
        memset(&gSetup, fill, sizeof gSetup);
        ValidateSetup();
        EXPECT_EQ(CheckValidatedSetup(), "") << "every byte " << int(fill);
    }
}

// Each input the setup-loader fuzz target once stopped at, loaded as it
// loads them: one validation leaves every field in range and a second
// changes nothing.
TEST_F(SetupDefaults, FuzzCorpusInputsAreRepairedInOnePass) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QES_SETUP_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream buffer iterators take the bytes raw, without skipping whitespace, and the binary
        // mode above prevents newline translation. The extra parentheses stop the line from being
        // parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(LoadSetupFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << name;
        ++inputs;
        ValidateSetup();
        EXPECT_EQ(CheckValidatedSetup(), "") << name;
        // Both records are copied after the first validation, so the comparison shows only what
        // the second pass alters. A difference means that one repair broke a rule checked earlier
        // in the same pass.
        const SetupRecord setup = gSetup;
        const SavedState state = gSavedState;
        ValidateSetup();
        EXPECT_EQ(ChangeBySecondValidation(setup, state), "") << name;
    }
    // Without this check an empty corpus directory would let the test pass having loaded nothing.
    EXPECT_GT(inputs, 0) << "no corpus in " << QES_SETUP_FUZZ_CORPUS;
}

}  // namespace
