/*
 * Checks the recording header at fixed byte positions, so that a change of layout cannot pass
 * unseen. A header is 96 fixed bytes, 72 for each channel descriptor, 20 for each logic name and a
 * closing block of 34008 bytes. The tests follow the program's order: the run's channels are set,
 * the header channels are built from them, a row shape is taken for them, and the header is
 * written from that shape. They share the global set-up and run descriptor, which the calls read
 * and change.
 */
#include "storage/record_format.h"

#include <gtest/gtest.h>

#include "acquisition/acq_descriptor.h"
#include "acquisition/memory_blocks.h"

#include <cstring>
#include <vector>

#include "acquisition/record_header_channels.h"
#include "acquisition/run_programming.h"
#include "storage/recording_fixture.h"

namespace {

class RecordFormatTest : public RecordingFixture {};

template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
    // Copying the bytes allows fields at odd offsets, which a cast pointer would not. Nothing
    // checks the range, so the offset plus the size of T must lie within the vector.
    T value;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(RecordFormatTest, HeaderLengthFollowsDescriptorsAndNames) {
    struct Case {
        int descriptors;
        int names;
        uint32_t length;
    };
    // Worked out for the first case: 96 + 2 x 72 + 2 x 20 + 34008 = 34288. The last case has 200
    // descriptors and 16 names, spelled out as its four parts.
    const Case cases[] = {{2, 2, 34288}, {1, 0, 34176}, {200, 16, 96 + 14400 + 320 + 34008}};
    for (const Case& c : cases) EXPECT_EQ(RecordHeaderLength(c.descriptors, c.names), c.length);
}

TEST_F(RecordFormatTest, BuiltHeaderHasItsFieldsAtTheirBytes) {
    // B3 is the second recorded channel, so its name must turn up in the second descriptor. It is
    // set before the header is built, because the names are taken from the set-up at that time.
    gSetup.ChannelName[kChannelB3][0] = 'B';
    SetRunRecordedChannels(gSetup.RecordedChannels, gSetup.LogicEnabled);
    // The buffer is sized for the largest header, so it fits whatever shape comes out; the length
    // returned tells how much of it is used.
    std::vector<uint8_t> header(RecordHeaderLength(kMaxChannelDescriptors, kMaxLogicNames));
    BuildRecordHeaderChannels();
    const RecordingRowShape shape = RecordingRowShapeFor(0);
    const uint32_t length = BuildRecordingHeader(header.data(), shape, 0);
    EXPECT_EQ(length, 34288u);
    EXPECT_EQ(At<uint16_t>(header, 0), 576);
    EXPECT_EQ(header[2], 3);
    EXPECT_EQ(header[19], 0);
    EXPECT_EQ(header[57], 1) << "logic names follow";
    EXPECT_EQ(header[58], 2);
    EXPECT_EQ(At<uint32_t>(header, 60), 0u);
    // Bytes 64 to 67 repeat the length of the whole header, which is where the data begin. The
    // four bytes before them hold the size of the marker block, still 0 here.
    EXPECT_EQ(At<uint32_t>(header, 64), 34288u);
    EXPECT_EQ(At<float>(header, 20), 200000.0f);
    EXPECT_EQ(At<uint16_t>(header, 82), SetupByteSum(gSetup));
    EXPECT_EQ(At<int64_t>(header, 88), 0);
    EXPECT_EQ(header[96 + 72 + 32], 'B') << "second descriptor's name";
    // With two descriptors the logic names start at 96 + 144 = 240. Each takes 20 bytes, so the
    // second name is at 260 and the copy of the set-up follows at 280.
    EXPECT_EQ(memcmp(header.data() + 96 + 144 + 20, "Pump", 4), 0);
    EXPECT_EQ(memcmp(header.data() + 96 + 144 + 40, &gSetup, sizeof gSetup), 0);
    EXPECT_EQ(shape.logicCount, 2);
}

// A header is built without touching the rows a writer writes: only the
// writer's start takes a shape, and then the whole of it.
TEST_F(RecordFormatTest, BuildingAHeaderLeavesTheWritersRowShape) {
    SetRunRecordedChannels(gSetup.RecordedChannels, gSetup.LogicEnabled);
    BuildRecordHeaderChannels();
    ChannelSet writing{};
    // Channel 9 with no logic differs from the shape built below, so a header build that wrote to
    // these globals would show.
    ChannelSetAdd(&writing, 9);
    gRecordedSet = writing;
    gRecordedLogicCount = 0;
    gLogicNamesInHeader = 0;
    std::vector<uint8_t> header(RecordHeaderLength(kMaxChannelDescriptors, kMaxLogicNames));
    const RecordingRowShape shape = RecordingRowShapeFor(0);
    ASSERT_EQ(shape.logicNames, 1);
    BuildRecordingHeader(header.data(), shape, 0);
    EXPECT_EQ(memcmp(&gRecordedSet, &writing, sizeof writing), 0);
    EXPECT_EQ(gRecordedLogicCount, 0);
    EXPECT_EQ(gLogicNamesInHeader, 0);
    TakeRecordingRowShape(shape);
    // Taking the shape replaces the set, the logic count and the names flag together; rows written
    // with only some of them changed would not match their header.
    EXPECT_EQ(memcmp(&gRecordedSet, &shape.set, sizeof shape.set), 0);
    EXPECT_EQ(gRecordedLogicCount, 2);
    EXPECT_EQ(gLogicNamesInHeader, 1);
}

// The header's type word of each channel is the run descriptor's: a PT100
// in three wires read in Fahrenheit, a type K thermocouple in kelvin.
TEST_F(RecordFormatTest, HeaderTypeWordsAreTheRunDescriptors) {
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gSetup.LogicEnabled = 0;
    // Both channels have a different type and unit, so words that were swapped or shared would be
    // noticed. In the expected words the low byte equals ChannelType (2 and 3) and the top two
    // bits equal temperatureUnit (1 and 2).
    gSetup.ChannelType[0] = 2;
    gSetup.ptWires[0] = 1;
    gSetup.temperatureUnit[0] = 1;
    gSetup.ChannelType[1] = 3;
    gSetup.thermocouple[1] = 1;
    gSetup.compensationSF[1] = 0;
    gSetup.temperatureUnit[1] = 2;
    SetRunRecordedChannels(gSetup.RecordedChannels, gSetup.LogicEnabled);
    std::vector<uint8_t> header(RecordHeaderLength(kMaxChannelDescriptors, kMaxLogicNames));
    // A run's descriptor is built while idle, at its start.
    gAcquisitionState = kAcqIdle;
    BuildRecordHeaderChannels();
    // The header is then written in a state other than idle, as during a recording, and must still
    // carry the words of the descriptor built before.
    gAcquisitionState = kAcqPostTrigger;
    BuildRecordingHeader(header.data(), RecordingRowShapeFor(0), 0);
    const uint16_t expected[2] = {0x4102, 0x8103};
    for (int i = 0; i < 2; ++i) {
        ChannelDescriptor d;
        memcpy(&d, header.data() + 96 + sizeof(ChannelDescriptor) * i, sizeof d);
        EXPECT_EQ(d.InputConfig, expected[i]) << i;
        EXPECT_EQ(d.InputConfig, gAcqDescriptor.ChannelConfig[i]) << i;
    }
}

TEST_F(RecordFormatTest, FunctionChannelOfKindZeroBringsItsSources) {
    gSetup.RecordedChannels.FunctionFlag = 1;
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, kFunctionChannelFirst);
    gSetup.func_chX[0] = 5;
    gSetup.func_chY[0] = 7;
    gSetup.LogicEnabled = 0;
    // CountRecordedColumns adds the source channels to the set it is given, so it works on a copy
    // and the set-up keeps its own. The result is 2, for channels 5 and 7: the function channel
    // takes no column of its own.
    ChannelSet set = gSetup.RecordedChannels;
    EXPECT_EQ(CountRecordedColumns(&set), 2);
    EXPECT_TRUE(ChannelSetHas(set, 5));
    EXPECT_TRUE(ChannelSetHas(set, 7));
}

}  // namespace
