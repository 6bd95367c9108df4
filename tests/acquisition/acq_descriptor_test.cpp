// The acquisition descriptor: the channel configuration words, the sampling
// period and the logic flag a run records.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acq_descriptor.h"
#include "acquisition/record_header_channels.h"
#include "acquisition/record_start_time.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "core/channel_set.h"
#include "core/setup_record.h"

namespace {

class AcqDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        memset(&gSetup, 0, sizeof gSetup);
    }
    void TearDown() override { gSetup = setup_; }
    SetupRecord setup_{};
};

TEST_F(AcqDescriptorTest, ConfigurationWordPacksTheTypeFields) {
    struct Case {
        uint8_t type, wires, thermocouple, coldJunction, subKind, unit;
        uint16_t word;
    };
    const Case cases[] = {
        {2, 1, 0, 0, 0, 1, 0x4102},  // PT100, three wires, Fahrenheit
        {3, 0, 1, 0, 0, 2, 0x8103},  // thermocouple K, cold junction 0, Kelvin
        {3, 0, 2, 1, 0, 0, 0x0A03},  // thermocouple, cold junction 1
        {1, 1, 0, 0, 3, 2, 0x1801},  // current: its sub-kind, no wiring, no unit
        {8, 1, 1, 1, 1, 1, 0x0000},  // resistance: the type's low 3 bits only
    };
    for (const Case& c : cases) {
        gSetup.ChannelType[5] = c.type;
        gSetup.ptWires[5] = c.wires;
        gSetup.thermocouple[5] = c.thermocouple;
        gSetup.compensationSF[5] = c.coldJunction;
        gSetup.SubKind[5] = c.subKind;
        gSetup.temperatureUnit[5] = c.unit;
        EXPECT_EQ(PackChannelConfig(5), c.word) << int(c.type);
    }
}

TEST_F(AcqDescriptorTest, ExternalClockRecordsNoPeriod) {
    gSpeedIndex = 19;
    gSetup.ExternalClock = 1;
    BuildAcquisitionDescriptor();
    EXPECT_EQ(gAcqDescriptor.SamplePeriodUs, 0.0f);
    gSetup.ExternalClock = 0;
    BuildAcquisitionDescriptor();
    EXPECT_EQ(gAcqDescriptor.SamplePeriodUs, 1000.0f);
}

// With the logic inputs on, the rows end with the logic word, except beside
// exactly 16 channels below 204; function channels count by their sources,
// channels from 204 on not at all.
TEST_F(AcqDescriptorTest, LogicIsRecordedExceptBesideExactlySixteenChannels) {
    struct Case {
        int channels;       // 0 .. channels - 1
        int functions;      // function channels 204 .. on top
        uint8_t logic;
    };
    const Case cases[] = {{1, 0, 1}, {15, 0, 1}, {16, 0, 0}, {17, 0, 1}, {16, 3, 0}, {15, 1, 1}};
    for (const Case& c : cases) {
        gSetup.RecordedChannels = ChannelSet{};
        for (int channel = 0; channel < c.channels; ++channel) ChannelSetAdd(&gSetup.RecordedChannels, channel);
        for (int f = 0; f < c.functions; ++f) ChannelSetAdd(&gSetup.RecordedChannels, 204 + f);
        // Their sources (channel 0, the zeroed setup's) are recorded already.
        gSetup.RecordedChannels.FunctionFlag = c.functions > 0 ? 1 : 0;
        gSetup.LogicEnabled = 1;
        BuildRecordHeaderChannels();
        EXPECT_EQ(gRunRecordsLogicWord, c.logic) << c.channels << " + " << c.functions;
        EXPECT_EQ(gAcqDescriptor.LogicRecorded, c.logic) << c.channels << " + " << c.functions;
        ChannelSet stored{};
        EXPECT_EQ(CountRecordedChannels(&stored), c.channels + c.logic) << "words a sample";
        gSetup.LogicEnabled = 0;
        BuildRecordHeaderChannels();
        EXPECT_EQ(gRunRecordsLogicWord, 0) << c.channels;
    }
}

// A setup applied during a run (a page, RECAll, SENDSETup over the link)
// leaves the run's descriptor as the run began: the change is for the next
// run, which builds its own.
TEST_F(AcqDescriptorTest, ADescriptorStaysAsItsRunBeganUntilTheRunEnds) {
    gSpeedIndex = 19;
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gAcquisitionState = 0;
    BuildAcquisitionDescriptor();
    const AcqDescriptor atStart = gAcqDescriptor;
    for (uint8_t state : {1, 2, 3, 4}) {
        gAcquisitionState = state;
        gSetup.LogicEnabled = 1;
        ChannelSetAdd(&gSetup.RecordedChannels, 7);
        gSpeedIndex = 25;
        BuildAcquisitionDescriptor();
        EXPECT_EQ(memcmp(&gAcqDescriptor, &atStart, sizeof atStart), 0) << "state " << int{state};
    }
    gAcquisitionState = 0;
    BuildAcquisitionDescriptor();
    EXPECT_EQ(gAcqDescriptor.LogicRecorded, 1) << "the next run takes the change";
    EXPECT_EQ(gAcqDescriptor.RecordedChannels.Words[0], (1u << 1) | (1u << 7));
}

TEST_F(AcqDescriptorTest, StartTimeReadsAsTimeThenDate) {
    const uint8_t start[6] = {5, 4, 13, 27, 11, 26};  // 13:04:05 on 27 December 2026
    memcpy(gAcqDescriptor.StartTime, start, sizeof start);
    char text[64];
    FormatRecordStartTime(text, sizeof text, 1);
    char timeText[32];
    char dateText[32];
    ASSERT_EQ(sscanf(text, "%31s %31s", timeText, dateText), 2) << text;
    EXPECT_STREQ(timeText, "13:04:05") << text;
    EXPECT_NE(strstr(dateText, "2026"), nullptr) << text;
}

}  // namespace
