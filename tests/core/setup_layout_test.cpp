// Layout of the stored records. The
// offsets are checked at compile time by the static_asserts of the headers;
// these tests write a few fields by name into zeroed records and read the
// little-endian bytes back at their offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/condition_record.h"
#include "core/display_page.h"
#include "core/saved_state.h"
#include "core/setup_record.h"

namespace {

// The result covers sizeof record bytes, padding included, so a test must memset its record to
// zero before writing fields. Otherwise leftover padding could show up as unexpected non-zero
// bytes.
template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Checks that exactly the given bytes are non-zero and hold the given values.
void ExpectOnlyBytes(const std::vector<uint8_t>& bytes, const std::vector<std::pair<size_t, uint8_t>>& expected) {
    // Starting from an all-zero image means a write that spills into a neighbouring field fails as
    // surely as a missing one. Offsets index this image unchecked, so they must be below the
    // record size. If an offset is listed twice, the later value counts.
    std::vector<uint8_t> want(bytes.size(), 0);
    for (const auto& [offset, value] : expected) want[offset] = value;
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], want[i]) << "byte " << i;
    }
}

// Array fields are written at a high or last index where possible, so a wrong element size or
// count moves the byte. The last character of ChannelName[243], for instance, lands at 24194 + 27
// * 243 + 26 = 30781.
TEST(SetupLayout, FieldsLandAtThePartsOffsetsLittleEndian) {
    // Static storage keeps this record of more than 33,000 bytes off the stack.
    static SetupRecord setup;
    std::memset(&setup, 0, sizeof setup);
    setup.FormatVersion = 50;
    setup.VariantLetter = 'E';
    // Four different byte values make the order visible: 04 03 02 01 from offset 23164 upwards.
    setup.ModbusPort = 0x01020304;
    setup.AnalysisMode = 1;
    setup.DisplayView = 3;
    // Only the upper two bytes of 1.0f are non-zero, so the expected list names just offsets +2
    // (0x80) and +3 (0x3F) of the element.
    setup.range[243] = 1.0f;                // 0x3F800000
    setup.ChannelOffset[1] = -2;            // 0xFFFE
    // Thresholds are S1 and S2 pairs of 8 bytes. S2 of entry 2 starts at 15200 + 16 + 4, and only
    // its top byte, 0xC0, is non-zero.
    setup.Thresholds[2].S2 = -2.0f;         // 0xC0000000
    setup.ThresholdEnables[243].S2Enable = 1;
    setup.func_chX[0] = 7;
    setup.func_operation[39] = 3;
    setup.ChartLayout.BandCount = 5;
    setup.ChartLayout.Band[243] = 6;
    setup.StopCondition.LogicIgnoreMask = 0xA0B0C0D0;
    setup.AlarmCondition[5].Channel = 9;
    setup.CustomPage2.ScreenScaleChannel[9] = -1;
    setup.ReadoutRows[4].MeasurementKind = 19;
    setup.ChannelName[243][26] = 'x';
    setup.ClockDisplayMode = 2;
    ExpectOnlyBytes(BytesOf(setup), {
        {0, 50}, {3, 'E'},
        {23164, 0x04}, {23165, 0x03}, {23166, 0x02}, {23167, 0x01},
        {21122, 1}, {23449, 3},
        {4540 + 4 * 243 + 2, 0x80}, {4540 + 4 * 243 + 3, 0x3F},
        {12756 + 2, 0xFE}, {12756 + 3, 0xFF},
        {15200 + 8 * 2 + 4 + 3, 0xC0},
        {17152 + 2 * 243 + 1, 1},
        {17436 + 204, 7}, {17720 + 39, 3},
        {18172, 5}, {18172 + 4 + 243, 6},
        {17944 + 156, 0xD0}, {17944 + 157, 0xC0}, {17944 + 158, 0xB0}, {17944 + 159, 0xA0},
        {19108 + 5 * 160 + 3, 9},
        {23804 + 224 + 36, 0xFF}, {23804 + 225 + 36, 0xFF}, {23804 + 226 + 36, 0xFF}, {23804 + 227 + 36, 0xFF},
        {21110 + 2 * 4 + 1, 19},
        {24194 + 27 * 243 + 26, 'x'},
        {33870, 2},
    });
}

// Two names reach the same storage here: LogicEnabled and LogicChannelCount are bytes 109 and 110,
// which are also Pad[0] and Pad[1] of RecordedChannels. Any routine that rewrites the whole
// channel set, padding included, would therefore change the logic settings.
TEST(SetupLayout, LogicBytesArePadBytesOfRecordedChannels) {
    static SetupRecord setup;
    std::memset(&setup, 0, sizeof setup);
    setup.LogicEnabled = 1;
    setup.LogicChannelCount = 16;
    ChannelSetAdd(&setup.RecordedChannels, 0);
    // Channel n is bit n % 8 of byte n / 8, so channel 255 sets 0x80 in byte 31 of the set, at
    // offset 107.
    ChannelSetAdd(&setup.RecordedChannels, 255);
    setup.RecordedChannels.FunctionFlag = 1;
    ExpectOnlyBytes(BytesOf(setup), {{76, 0x01}, {76 + 31, 0x80}, {108, 1}, {109, 1}, {110, 16}});
    EXPECT_EQ(setup.RecordedChannels.Pad[0], 1);
    EXPECT_EQ(setup.RecordedChannels.Pad[1], 16);
    ChannelSetClear(&setup.RecordedChannels);
    EXPECT_EQ(setup.LogicEnabled, 1) << "clearing the set keeps the logic bytes";
    EXPECT_EQ(setup.LogicChannelCount, 16);
}

TEST(SetupLayout, SavedStateFields) {
    SavedState state;
    std::memset(&state, 0, sizeof state);
    state.Language = 5;
    state.AcquisitionState = 2;
    state.RecordKeyRun = 1;
    state.ChartRunState = 2;
    state.RemoteLockState = -1;
    state.MediumChoice2 = 1;
    // The top two bytes of this double are 0x3F and 0xF0, so they appear at offsets 31 and 30, the
    // end of the field.
    state.ReviewStart = 1.0;                // 0x3FF0000000000000
    state.ReviewLength = -2.0;              // 0xC000000000000000
    state.LoadedSetupMarker = kLoadedSetupMarkerValue;
    state.BacklightLevel = 31;
    state.LoadedSetupName[0] = 'w';
    state.MarkText[123] = 'z';
    state.RecordFolderCopy[11] = '\\';
    ExpectOnlyBytes(BytesOf(state), {
        {0, 5}, {2, 2}, {3, 1}, {4, 2}, {6, 0xFF}, {7, 0xFF}, {14, 1},
        {30, 0xF0}, {31, 0x3F}, {39, 0xC0},
        {40, 0x34}, {41, 0x12}, {42, 31}, {44, 'w'}, {642 + 123, 'z'}, {1403 + 11, '\\'},
    });
}

TEST(SetupLayout, ConditionRecordAndDisplayPage) {
    ConditionRecord condition;
    std::memset(&condition, 0, sizeof condition);
    condition.IsLogic = 1;
    condition.AnyLogicInput = 1;
    ChannelSetAdd(&condition.S1Channels, 0);
    // Channel 33 falls in byte 4, bit 1, hence 0x02 at 44 + 4. The four sets start 36 bytes apart,
    // at 8, 44, 80 and 116, with FunctionFlag at byte 32 of each.
    ChannelSetAdd(&condition.S2Channels, 33);
    ChannelSetAdd(&condition.S1BelowChannels, 255);
    condition.S2BelowChannels.FunctionFlag = 1;
    condition.LogicLevels = 0x8001;
    ExpectOnlyBytes(BytesOf(condition),
                    {{0, 1}, {7, 1}, {8, 0x01}, {44 + 4, 0x02}, {80 + 31, 0x80}, {116 + 32, 1}, {152, 0x01}, {153, 0x80}});

    DisplayPage page;
    std::memset(&page, 0, sizeof page);
    page.PageNumber = 12;
    // The last of the 24 slot channels, 4 bytes each, begins at 4 + 92, and the shown flags follow
    // at 100.
    page.SlotChannel[23] = 0x0102;
    page.SlotShown[0] = 1;
    page.PageFlag = 1;
    page.SlotScreen[0] = -1;
    ExpectOnlyBytes(BytesOf(page), {{0, 12}, {4 + 92, 0x02}, {4 + 93, 0x01}, {100, 1}, {124, 1},
                                    {128, 0xFF}, {129, 0xFF}, {130, 0xFF}, {131, 0xFF}});
}

TEST(SetupLayout, GlobalsStartZeroed) {
    // gSetup and gSavedState are zero-initialised at load (tests of other
    // suites may have written them since; check a byte nobody writes).
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&gSetup)[33871 + 136], 0);
    EXPECT_EQ(gSavedState.Reserved1415[504], 0);
}

}  // namespace
