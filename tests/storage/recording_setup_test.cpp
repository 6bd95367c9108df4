// A recording opened for review brings its channel settings into the setup:
// types, sub-kinds and display scales from a real file, and every index and
// count of a file's header bounded to what the file described.
#include "core/module_record.h"
#include "storage/recording_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/memory_blocks.h"
#include "core/setup_validation.h"
#include "storage/record_format.h"
#include "storage/recording_fixture.h"

namespace {

constexpr int kChannelA2 = 1;
constexpr int kChannelA3 = 2;
constexpr int kFunctionF1 = 204;

class RecordingSetupTest : public RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        modules_ = gModuleCount;
        gModuleCount = 10;
        gReviewHeader = RecordHeaderStart{};
        gReviewDescriptorCount = 0;
        memset(gReviewDescriptors, 0, sizeof gReviewDescriptors);
        gReviewAnalysisBlock = RecordAnalysisBlock{};
    }
    void TearDown() override {
        gReviewDescriptorCount = 0;
        gModuleCount = modules_;
        RecordingFixture::TearDown();
    }
    // Descriptor `index` of the loaded header: span, position, zero offset.
    static void Describe(int index, uint16_t config, float span, float position, int8_t zero) {
        gReviewDescriptors[index].InputConfig = config;
        gReviewDescriptors[index].Span = span;
        gReviewDescriptors[index].Position = position;
        gReviewDescriptors[index].ZeroOffset = zero;
    }
    uint8_t modules_ = 1;
};

// A thermocouple and a voltage channel recorded, the setup changed, the file
// loaded with the option that applies its settings: they come back.
TEST_F(RecordingSetupTest, LoadedFileBringsBackItsChannelSettings) {
    gSetup.ChannelType[kChannelA1] = 3;
    gSetup.thermocouple[kChannelA1] = 1;      // K
    gSetup.temperatureUnit[kChannelA1] = 2;   // kelvin
    gSetup.range[kChannelA1] = 400.0f;
    gSetup.zeroPosition[kChannelA1] = 300.0f;
    gSetup.positionEcran[kChannelA1] = -20;
    gSetup.range[kChannelB3] = 5.0f;
    gSetup.zeroPosition[kChannelB3] = 1.0f;
    ApplySetup();
    const SetupRecord recorded = gSetup;
    StartRecording();
    for (uint16_t n = 0; n < 10; ++n) BufferRow(n);
    Flush();
    StopRecordingWriter();

    gSetup.ChannelType[kChannelA1] = 0;
    gSetup.temperatureUnit[kChannelA1] = 0;
    gSetup.range[kChannelA1] = 10.0f;
    gSetup.zeroPosition[kChannelA1] = 0.0f;
    gSetup.positionEcran[kChannelA1] = 0;
    gSetup.range[kChannelB3] = 20.0f;
    ChannelSetClear(&gSetup.RecordedChannels);
    ChannelSetAdd(&gSetup.RecordedChannels, 5);
    gSetup.LogicEnabled = 0;
    gSavedState.OpenFileOption = 1;
    gRecordingStatus = 0;
    LoadRecordingForReview();
    ASSERT_EQ(gRecordingStatus, 0);

    EXPECT_EQ(gSetup.ChannelType[kChannelA1], 3);
    EXPECT_EQ(gSetup.thermocouple[kChannelA1], 1);
    EXPECT_EQ(gSetup.temperatureUnit[kChannelA1], 2);
    EXPECT_FLOAT_EQ(gSetup.range[kChannelA1], recorded.range[kChannelA1]);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[kChannelA1], recorded.zeroPosition[kChannelA1]);
    EXPECT_EQ(gSetup.positionEcran[kChannelA1], recorded.positionEcran[kChannelA1]);
    EXPECT_FLOAT_EQ(gSetup.range[kChannelB3], recorded.range[kChannelB3]);
    EXPECT_EQ(memcmp(gSetup.RecordedChannels.Words, recorded.RecordedChannels.Words, 32), 0);
    EXPECT_EQ(gSetup.LogicEnabled, 1);
}

// Without the option the file is loaded for review and the setup stays.
TEST_F(RecordingSetupTest, WithoutTheOptionTheSetupStays) {
    StartRecording();
    BufferRow(1);
    Flush();
    StopRecordingWriter();
    gSetup.range[kChannelA1] = 12.0f;
    gSavedState.OpenFileOption = 0;
    LoadRecordingForReview();
    ASSERT_EQ(gRecordingStatus, 0);
    EXPECT_FLOAT_EQ(gSetup.range[kChannelA1], 12.0f);
}

// The header's set claims more channels than the file described, and bits
// past the function channels: only described channels are taken, and the
// recorded set keeps channels 0..243 only.
TEST_F(RecordingSetupTest, HeaderClaimsAreBoundedToTheDescriptorsRead) {
    ChannelSet set{};
    for (int c = 0; c < 10; ++c) ChannelSetAdd(&set, c);
    ChannelSetAdd(&set, 250);
    gReviewHeader.Channels = set;
    Describe(0, 0, 2.0f, 0.5f, 10);
    Describe(1, 0, 4.0f, 1.5f, -10);
    gReviewDescriptorCount = 2;
    gSetup.range[kChannelA3] = 8.0f;
    ApplyRecordingChannelSetup();
    EXPECT_FLOAT_EQ(gSetup.range[kChannelA1], 2.0f);
    EXPECT_FLOAT_EQ(gSetup.range[kChannelA2], 4.0f);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[kChannelA2], 1.5f);
    EXPECT_EQ(gSetup.positionEcran[kChannelA2], -10);
    EXPECT_FLOAT_EQ(gSetup.range[kChannelA3], 8.0f) << "not described: unchanged";
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 9), 1);
    EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, 250), 0);
    EXPECT_EQ(gSetup.LogicEnabled, 0);
}

// A review load under way when the header's settings are taken is ended
// first, whatever stage it had reached.
TEST_F(RecordingSetupTest, AReviewLoadUnderWayEndsBeforeTheSettingsAreTaken) {
    ChannelSet set{};
    ChannelSetAdd(&set, kChannelA1);
    gReviewHeader.Channels = set;
    Describe(0, 0, 2.0f, 0.5f, 10);
    gReviewDescriptorCount = 1;
    for (uint8_t state : {1, 2, 4, 5, 6}) {
        gReviewLoadState = state;
        ApplyRecordingChannelSetup();
        EXPECT_EQ(gReviewLoadState, 0) << int(state);
        EXPECT_FLOAT_EQ(gSetup.range[kChannelA1], 2.0f) << int(state);
    }
}

// A function channel takes its display span and positions but no type; the
// type words of the analog channels give type and sub-settings.
TEST_F(RecordingSetupTest, FunctionChannelTakesNoType) {
    ChannelSet set{};
    ChannelSetAdd(&set, kChannelA1);
    ChannelSetAdd(&set, kChannelA2);
    ChannelSetAdd(&set, kFunctionF1);
    set.FunctionFlag = 1;
    gReviewHeader.Channels = set;
    Describe(0, 0x4102, 100.0f, 50.0f, 0);   // PT100, three wires, Fahrenheit
    Describe(1, 0x8103, 400.0f, 300.0f, 0);  // thermocouple K, kelvin
    Describe(2, 0x0003, 7.0f, 2.0f, 30);     // a type word on a function channel means nothing
    gReviewDescriptorCount = 3;
    const SetupRecord before = gSetup;
    ApplyRecordingChannelSetup();
    EXPECT_EQ(gSetup.ChannelType[kChannelA1], 2);
    EXPECT_EQ(gSetup.ptWires[kChannelA1], 1);
    EXPECT_EQ(gSetup.temperatureUnit[kChannelA1], 1);
    EXPECT_EQ(gSetup.ChannelType[kChannelA2], 3);
    EXPECT_EQ(gSetup.thermocouple[kChannelA2], 1);
    EXPECT_EQ(gSetup.temperatureUnit[kChannelA2], 2);
    EXPECT_FLOAT_EQ(gSetup.range[kFunctionF1], 7.0f);
    EXPECT_FLOAT_EQ(gSetup.zeroPosition[kFunctionF1], 2.0f);
    EXPECT_EQ(gSetup.positionEcran[kFunctionF1], 30);
    for (int c = kChannelA3; c < 200; ++c) ASSERT_EQ(gSetup.ChannelType[c], before.ChannelType[c]) << c;
}

TEST_F(RecordingSetupTest, AnalysisBlockIsTakenOnlyInPowerAnalysis) {
    gReviewAnalysisBlock.NetworkType = 2;
    gReviewAnalysisBlock.ItemCount = 200;
    gReviewAnalysisBlock.Items[60].Descriptor = 0x1234;
    gSetup.NetworkType = 1;
    gSetup.AnalysisMode = 0;
    ApplyRecordingAnalysisSetup();
    EXPECT_EQ(gSetup.NetworkType, 1);
    EXPECT_EQ(gSetup.AnalysisItemCount, 0);
}

// An analysis file's descriptors: texts, scaling and function settings,
// logic names and the function-channel flag, bounded to what was read.
TEST_F(RecordingSetupTest, DescriptorsOfAnAnalysisFile) {
    ChannelSet set{};
    ChannelSetAdd(&set, kChannelA1);
    ChannelSetAdd(&set, kFunctionF1 + 1);
    set.FunctionFlag = 1;
    set.Pad[0] = 1;   // logic recorded
    set.Pad[1] = 40;  // more names than the header can hold
    gReviewHeader.Channels = set;
    ChannelDescriptor& a1 = gReviewDescriptors[0];
    memcpy(a1.Name, "Boiler", 6);
    memcpy(a1.Unit, "degC  ", 6);
    a1.LawOrKind = 1;
    a1.Coefficients[0] = 2.0f;
    ChannelDescriptor& f2 = gReviewDescriptors[1];
    f2.LawOrKind = 0;
    f2.Operator = 2;
    f2.FirstSource = 0;
    f2.SecondSource = 22;
    gReviewDescriptorCount = 2;
    memcpy(gReviewLogicNames[15], "Valve", 5);
    gSetup.RecordedChannels.FunctionFlag = 0;
    ApplyRecordingChannelDescriptors();
    EXPECT_EQ(memcmp(gSetup.ChannelName[kChannelA1], "Boiler", 6), 0);
    EXPECT_EQ(memcmp(gSetup.UnitText[kChannelA1], "degC  ", 6), 0);
    EXPECT_EQ(gSetup.function[kChannelA1], 1);
    EXPECT_FLOAT_EQ(gSetup.coeffFoncA[kChannelA1], 2.0f);
    EXPECT_EQ(gSetup.func_operation[1], 2);
    EXPECT_EQ(gSetup.func_chY[1], 22);
    EXPECT_EQ(gSetup.RecordedChannels.FunctionFlag, 1);
    EXPECT_EQ(gSetup.LogicEnabled, 1);
    EXPECT_EQ(gSetup.LogicChannelCount, 16);
    EXPECT_EQ(memcmp(gSetup.LogicName[15], "Valve", 5), 0);
}

}  // namespace
