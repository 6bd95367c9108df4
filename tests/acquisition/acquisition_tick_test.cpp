#include "acquisition/acquisition_tick.h"

#include <gtest/gtest.h>

#include "acquisition/memory_blocks.h"

#include <cstring>
#include <vector>

#include "acquisition/acq_memory.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_set.h"
#include "core/setup_record.h"

namespace {

void RecordChannel(int n) {
    ChannelSet set = RunRecordedChannels();
    ChannelSetAdd(&set, n);
    SetRunRecordedChannels(set, gAcqDescriptor.LogicRecorded);
}

constexpr uint8_t kArmed = 1;
constexpr uint8_t kPostTrigger = 3;
constexpr uint8_t kStopRequest = 4;

// A run prepared as run start does: peak tracking from the first frame, the
// first sample on the first frame, samples stored from position 0.
class AcquisitionTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&gSetup, 0, sizeof gSetup);
        std::memset(gRawFrame, 0, sizeof gRawFrame);
        std::memset(gPeakLastWasMax, 0, sizeof gPeakLastWasMax);
        std::memset(gPeakEvents, 0, sizeof gPeakEvents);
        std::memset(gPeakPrevChoice, 0, sizeof gPeakPrevChoice);
        SetRunRecordedChannels(ChannelSet{}, 0);
        ClearRunBlockWrapped();
        gAcqMemoryWords = 1024;
        AllocateAcqMemoryWindow();
        gFpgaMemoryRun = 0;
        gAcqStartPosition = 0;
        gAcqEndPosition = 1000;
        gAcqWritePosition = 0;
        gAcquisitionState = kArmed;
    }
    void TearDown() override { gAcquisitionState = 0; }

    void StartRun(uint8_t peakMode, int32_t reload) {
        gPeakMode = peakMode;
        gDecimationReload = reload;
        gDecimationCount = 1;
        gStoreSamples = 1;
        ResetPeakTracking();
    }

    // One frame of channel 0 (and the logic word) through the tick; the
    // output sample of channel 0 when the frame emitted one.
    bool Frame(uint16_t value, uint16_t logic = 0) {
        gRawFrame[0] = value;
        gRawFrame[kLogicWordIndex] = logic;
        AcquisitionTick();
        return gDecimationCount == gDecimationReload;
    }
};

TEST_F(AcquisitionTickTest, DecimatesToTheSamplingPeriod) {
    RecordChannel(0);
    StartRun(kPeakModeOff, 10);  // 10 ms period: every 10th frame
    std::vector<int> emitted;
    for (int frame = 0; frame < 31; ++frame) {
        const uint64_t before = gAcqWritePosition;
        gRawFrame[0] = static_cast<uint16_t>(frame);
        AcquisitionTick();
        if (gAcqWritePosition != before) emitted.push_back(frame);
    }
    EXPECT_EQ(emitted, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(gOutputSample[0], 30);
}

TEST_F(AcquisitionTickTest, PeakDetectionKeepsTheFirstExtremeOfEachInterval) {
    gRawFrame[0] = 100;
    StartRun(kPeakModeHysteresis, 4);
    ASSERT_TRUE(Frame(100));  // the first frame emits at once
    EXPECT_EQ(gOutputSample[0], 100);
    // 108 and 92 lie within the 8-unit hysteresis; 130 is a new maximum.
    Frame(108);
    Frame(92);
    Frame(130);
    ASSERT_TRUE(Frame(130));
    EXPECT_EQ(gOutputSample[0], 100);  // the minimum came first
    EXPECT_EQ(gPeakMin[0], 130);
    EXPECT_EQ(gPeakMax[0], 130);
    // A fall then: the maximum at the start comes out, the next starts low.
    Frame(60);
    Frame(60);
    Frame(60);
    ASSERT_TRUE(Frame(60));
    EXPECT_EQ(gOutputSample[0], 130);
    EXPECT_EQ(gPeakMax[0], 60);
}

TEST_F(AcquisitionTickTest, PeakOutputAlternatesWhenBothExtremesKeepMoving) {
    gRawFrame[0] = 1000;
    StartRun(kPeakModeHysteresis, 2);
    Frame(1000);
    std::vector<uint16_t> outputs;
    // Each interval of two frames sees a new maximum then a new minimum.
    for (int interval = 0; interval < 4; ++interval) {
        const uint16_t spread = static_cast<uint16_t>(100 * (interval + 1));
        Frame(static_cast<uint16_t>(1000 + spread));
        Frame(static_cast<uint16_t>(1000 - spread));
        outputs.push_back(gOutputSample[0]);
    }
    // Last change a minimum: the maximum goes out, unless both moved in the
    // previous interval too, when the choice alternates.
    EXPECT_EQ(outputs, (std::vector<uint16_t>{1100, 800, 1300, 600}));
}

TEST_F(AcquisitionTickTest, LogicPulseInsideAnIntervalComesOutToggled) {
    StartRun(kPeakModeHysteresis, 5);
    Frame(0, 0x0000);
    EXPECT_EQ(gOutputLogicWord, 0x0000);
    // Bit 0 pulses twice, bit 1 once, all back low before the sample.
    const uint16_t words[5] = {0x0001, 0x0000, 0x0003, 0x0000, 0x0000};
    for (uint16_t w : words) Frame(0, w);
    EXPECT_EQ(gOutputLogicWord, 0x0003);
}

TEST_F(AcquisitionTickTest, StoresRecordedChannelsThenTheLogicWord) {
    RecordChannel(2);
    RecordChannel(150);
    RecordChannel(203);
    SetRunRecordedChannels(RunRecordedChannels(), 1);
    StartRun(kPeakModeOff, 1);
    gRawFrame[2] = 222;
    gRawFrame[150] = 1500;
    gRawFrame[203] = 2030;
    gRawFrame[kLogicWordIndex] = 0xBEEF;
    AcquisitionTick();
    ASSERT_EQ(gAcqWritePosition, 4u);
    const uint16_t expected[4] = {222, 1500, 2030, 0xBEEF};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadAcqMemoryWord(i), expected[i]) << i;
}

// The run's descriptor says what a sample is, from the run's start to its
// end: the logic word switched on or off in the setup meanwhile changes
// nothing that the run stores.
TEST_F(AcquisitionTickTest, TheLogicWordStoredIsTheRunsOwnWhateverTheSetupSaysNow) {
    struct Case {
        uint8_t runLogic;
        uint8_t setupLogic;
        uint32_t wordsPerSample;
    };
    for (const Case c : {Case{0, 1, 1}, Case{1, 0, 2}, Case{0, 0, 1}, Case{1, 1, 2}}) {
        SetUp();
        RecordChannel(1);
        SetRunRecordedChannels(RunRecordedChannels(), c.runLogic);
        StartRun(kPeakModeOff, 1);
        gRawFrame[1] = 1111;
        gRawFrame[kLogicWordIndex] = 0x5A5A;
        for (int sample = 0; sample < 3; ++sample) {
            if (sample == 1) gSetup.LogicEnabled = c.setupLogic;
            AcquisitionTick();
        }
        ASSERT_EQ(gAcqWritePosition, 3 * c.wordsPerSample) << int{c.runLogic} << int{c.setupLogic};
        for (uint32_t i = 0; i < gAcqWritePosition; ++i) {
            const uint16_t expected = i % c.wordsPerSample == 0 ? 1111 : 0x5A5A;
            EXPECT_EQ(ReadAcqMemoryWord(i), expected) << i << ", run logic " << int{c.runLogic};
        }
        TearDown();
    }
}

TEST_F(AcquisitionTickTest, WriteReachingTheEndWrapsToTheStart) {
    RecordChannel(0);
    gAcqStartPosition = 100;
    gAcqEndPosition = 103;
    gAcqWritePosition = 101;
    StartRun(kPeakModeOff, 1);
    Frame(1);
    EXPECT_EQ(gAcqWritePosition, 102u);
    EXPECT_EQ(RunBlockWrapped(), 0);
    Frame(2);  // reaches the end exactly
    EXPECT_EQ(gAcqWritePosition, 100u);
    EXPECT_EQ(RunBlockWrapped(), 1);
    Frame(3);
    EXPECT_EQ(ReadAcqMemoryWord(100), 3);
}

TEST_F(AcquisitionTickTest, PostTriggerEndsAtTheNextSample) {
    for (int64_t count : {int64_t{1}, int64_t{0}}) {
        SCOPED_TRACE(count);
        gAcquisitionState = kArmed;
        StartRun(kPeakModeOff, 3);
        Frame(0);
        gAcquisitionState = kPostTrigger;
        gPostTriggerCount = count;
        Frame(0);
        Frame(0);
        EXPECT_EQ(gAcquisitionState, kPostTrigger);
        Frame(0);
        EXPECT_EQ(gAcquisitionState, kStopRequest);
    }
}

TEST_F(AcquisitionTickTest, DoesNothingOutsideASoftwareRun) {
    RecordChannel(0);
    struct Case {
        const char* name;
        uint8_t state;
        uint8_t fpgaRun;
        uint8_t toFile;
    };
    const Case cases[] = {
        {"idle", 0, 0, 0}, {"stop request", kStopRequest, 0, 0}, {"fpga run", kArmed, 1, 0}, {"to file", kArmed, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun(kPeakModeOff, 1);
        gAcquisitionState = c.state;
        gFpgaMemoryRun = c.fpgaRun;
        gSetup.RecordToFile = c.toFile;
        AcquisitionTick();
        EXPECT_EQ(gAcqWritePosition, 0u);
        EXPECT_EQ(gDecimationCount, 1);
    }
}

}  // namespace
