// The acquisition memory controller behind the status record: a run
// programmed as the program programs it, paced by a one-slot scan list of
// 1 ms (one sample per millisecond of the stopped clock), read back through
// the status words and the memory window as the program reads them.
#include <cstring>
#include <string>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "storage/end_of_recording.h"
#include "acquisition/run_control.h"
#include "acquisition/run_programming.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/setup_hooks.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "platform/fpga/fpga_input_stage.h"
#include "platform/fpga/fpga_signals.h"
#include "platform/fpga/fpga_test_support.h"

namespace {

using namespace fpga_test;

constexpr uint32_t kMemoryWords = 1024;
constexpr int32_t kFpgaSpeed = 10;  // faster than 1 ms: the controller stores

class AcqControllerTest : public FpgaFixture {
protected:
    void SetUp() override {
        setup_ = gSetup;
        std::memset(&gSetup, 0, sizeof gSetup);
        gSetup.AcquisitionModeOn = 1;
        PowerOn();
        LoadScanList({{Select(1, 0), kRangeOneVolt, 0}});
        gAcqMemoryWords = kMemoryWords;
        AllocateAcqStatusRecord();
        AllocateAcqMemoryWindow();
        gAcqControlShadow = 0;
        gAcquisitionState = kAcqIdle;
    }
    void TearDown() override {
        gSetup = setup_;
        gAcquisitionState = kAcqIdle;
        gFpgaMemoryRun = 0;
        FpgaFixture::TearDown();
    }

public:
    // Channels 0 and 2 (two words a sample) in block 1 of 2: words 512..1023,
    // 256 samples, 25 % of them before the trigger, 192 after it.
    static void ProgramBlockOne(uint8_t inhibitPretrigger) {
        ChannelSet recorded{};
        ChannelSetAdd(&recorded, 0);
        ChannelSetAdd(&recorded, 2);
        gSetup.RecordedChannels = recorded;
        gWordsPerSample = 2;
        gSpeedIndex = kFpgaSpeed;
        gPretriggerPercent = 25;
        gInhibitPretrigger = inhibitPretrigger;
        SetRunMemoryBounds(1, 1);
        gRawFrame[0] = 111;
        gRawFrame[1] = 999;  // not recorded
        gRawFrame[2] = 222;
        ProgramAcquisitionRegisters(recorded, false);
    }

protected:
    static uint16_t Flags() { return StatusWord(kStatusFlags); }
    static uint32_t WritePosition() { return StatusDword(kStatusWritePosition); }
    static uint32_t TriggerPosition() { return StatusDword(kStatusTriggerPosition); }

    static void Force() {
        gAcqControlShadow |= kControlForceTrigger;
        WriteAcqControl();
    }

    SetupRecord setup_{};
};

TEST_F(AcqControllerTest, StoresTheRecordedChannelsOfEveryScanFromTheBlockStart) {
    ProgramBlockOne(1);
    EXPECT_EQ(Flags(), kFlagRunning);
    EXPECT_EQ(WritePosition(), 512u);
    AdvanceMs(2);
    WriteStatusWord(kStatusFrameMirror + 0, 333);  // the program publishes a new frame
    AdvanceMs(1);
    EXPECT_EQ(WritePosition(), 518u);
    EXPECT_EQ(Flags(), kFlagRunning);
    const uint16_t expected[] = {111, 222, 111, 222, 333, 222, 0};
    SetAcqMemoryReadIndex(512);
    for (uint16_t word : expected) EXPECT_EQ(ReadAcqMemoryData(), word);
    EXPECT_EQ(ReadStoredWordConfirmed(516), 333);
}

TEST_F(AcqControllerTest, ScansBeforeTheRunAreNotStored) {
    AdvanceMs(50);
    ProgramBlockOne(1);
    AdvanceMs(1);
    EXPECT_EQ(WritePosition(), 514u);
}

// 250 samples before the trigger leave 6 to the block's end: the post-trigger
// part wraps to the block start and the run stops after its 192 samples.
TEST_F(AcqControllerTest, ForcedTriggerEndsTheRunAfterThePostTriggerSamples) {
    ProgramBlockOne(1);
    AdvanceMs(250);
    EXPECT_EQ(WritePosition(), 1012u);
    Force();
    EXPECT_EQ(Flags(), kFlagRunning | kFlagTriggered);
    EXPECT_EQ(TriggerPosition(), 1012u);
    AdvanceMs(191);
    EXPECT_EQ(Flags(), kFlagRunning | kFlagTriggered | kFlagMemoryFull);
    EXPECT_EQ(WritePosition(), 512u + 370u);
    AdvanceMs(1);
    EXPECT_EQ(Flags(), kFlagTriggered | kFlagMemoryFull);
    EXPECT_EQ(WritePosition(), 884u);
    AdvanceMs(10);
    EXPECT_EQ(WritePosition(), 884u);
    EXPECT_EQ(ReadAcqMemoryWord(1022), 111);
    EXPECT_EQ(ReadAcqMemoryWord(512), 111);
    EXPECT_EQ(ReadAcqMemoryWord(511), 0);  // block 0 untouched
}

TEST_F(AcqControllerTest, ClearingRunEnableStopsStoring) {
    ProgramBlockOne(1);
    AdvanceMs(4);
    gAcqControlShadow = 0;
    WriteAcqControl();
    AdvanceMs(4);
    EXPECT_EQ(Flags() & kFlagRunning, 0);
    EXPECT_EQ(WritePosition(), 520u);
}

// Row 0 on channel 0 above S1; the level as the program converts it.
uint16_t ProgramRowZero(uint8_t levelMode) {
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition.LevelMode = levelMode;
    gSetup.Thresholds[0].S1 = 0.5f;
    const float scale = gCodeScale[0];
    const float offset = gCodeOffset[0];
    gCodeScale[0] = 0.001f;  // 0.5 -> 1,500 counts
    gCodeOffset[0] = 1000.0f;
    AcqControllerTest::ProgramBlockOne(0);
    gCodeScale[0] = scale;
    gCodeOffset[0] = offset;
    return StatusWord(kStatusTriggerLevels);
}

// An edge row: a channel already above its level when the run starts must
// first fall to it.
TEST_F(AcqControllerTest, EdgeRowFiresOnTheCrossingOfItsLevel) {
    const uint16_t level = ProgramRowZero(0);
    ASSERT_EQ(level, 1500);
    ASSERT_EQ(StatusWord(kStatusTriggerRowControl) & 1, 1);
    WriteStatusWord(kStatusFrameMirror, static_cast<uint16_t>(level + 1));
    AdvanceMs(3);
    EXPECT_EQ(Flags(), kFlagRunning);
    WriteStatusWord(kStatusFrameMirror, level);
    AdvanceMs(2);
    EXPECT_EQ(Flags(), kFlagRunning);
    WriteStatusWord(kStatusFrameMirror, static_cast<uint16_t>(level + 1));
    AdvanceMs(1);
    EXPECT_EQ(Flags(), kFlagRunning | kFlagTriggered);
    EXPECT_EQ(TriggerPosition(), 522u);
    EXPECT_EQ(WritePosition(), 524u);
}

TEST_F(AcqControllerTest, LevelRowFiresWhileBeyondItsLevel) {
    const uint16_t level = ProgramRowZero(1);
    WriteStatusWord(kStatusFrameMirror, static_cast<uint16_t>(level + 1));
    AdvanceMs(1);
    EXPECT_EQ(Flags(), kFlagRunning | kFlagTriggered);
    EXPECT_EQ(TriggerPosition(), 512u);
}

// Row 0 on the logic inputs: inputs 1 and 3 wanted high, every other input
// ignored. Each case starts with the inputs at `before`, then sets `after`;
// the row is an edge row, so only a change into the condition fires it.
TEST_F(AcqControllerTest, LogicRowFollowsTheInputsAsTheScanSamplesThem) {
    struct Case {
        uint8_t anyInput;
        const char* before;
        const char* after;
        bool fires;
    };
    const Case cases[] = {
        {0, "0", "5", true},     // all: 1 and 3 high
        {0, "0", "7", true},     // input 2 is ignored
        {0, "0", "1", false},    // input 3 still low
        {0, "5", "5", false},    // already true at the start: no edge
        {0, "1", "4093", true},  // the ignored inputs do not matter
        {1, "0", "4", true},     // any: input 3 alone
        {1, "0", "1", true},     // any: input 1 alone
        {1, "0", "2", false},    // any: an ignored input alone
        {1, "5", "0", false},    // any: inputs going low is no condition
    };
    for (const Case& c : cases) {
        std::string answer;
        ASSERT_TRUE(FpgaSetSignal({"logic", "word", c.before}, &answer)) << answer;
        gSetup.StartTriggerKind = 1;
        gSetup.StartCondition = ConditionRecord{};
        gSetup.StartCondition.IsLogic = 1;
        gSetup.StartCondition.AnyLogicInput = c.anyInput;
        gSetup.StartCondition.LogicLevels = 0b101;
        gSetup.StartCondition.LogicIgnoreMask = 0x0FFF & ~0b101u;
        ProgramBlockOne(0);
        ASSERT_EQ(StatusWord(kStatusTriggerRowControl) & 0x07, c.anyInput ? 0x07 : 0x05);
        AdvanceMs(2);
        // Reading the flags brings the controller up to the clock with the
        // inputs as they were.
        ASSERT_EQ(Flags() & kFlagTriggered, 0) << c.before;
        ASSERT_TRUE(FpgaSetSignal({"logic", "word", c.after}, &answer)) << answer;
        AdvanceMs(2);
        EXPECT_EQ((Flags() & kFlagTriggered) != 0, c.fires)
            << "any=" << int(c.anyInput) << " " << c.before << " -> " << c.after;
    }
    std::string answer;
    FpgaSetSignal({"logic", "word", "0"}, &answer);
}

// The whole run as the state machine drives it: armed until the pre-trigger
// part is full, forced by the key, ended by the controller.
TEST_F(AcqControllerTest, StateMachineReachesIdleAfterAForcedTrigger) {
    gSetup.PreTriggerPercent = 30;
    gSetup.StartTriggerKind = 1;
    gSetup.SamplingSpeedIndex = kFpgaSpeed;
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gSpeedLimitIndex = 19;
    gEndOfRecordingStep = 0;
    StartAcquisition();
    ASSERT_EQ(gFpgaMemoryRun, 1);
    ASSERT_EQ(gAcquisitionState, kAcqArmed);
    // 1,024 samples of one word: 307 fill the pre-trigger part; the
    // controller is programmed for the other 717.
    AdvanceMs(307);
    RunAcquisitionStateMachine();
    ASSERT_EQ(gAcquisitionState, kAcqRunning);
    StartStopAcquisition();
    ASSERT_EQ(gAcquisitionState, kAcqPostTrigger);
    AdvanceMs(716);
    RunAcquisitionStateMachine();
    EXPECT_EQ(gAcquisitionState, kAcqPostTrigger);
    EXPECT_EQ(gAcqWritePosition, 307u + 716u);
    AdvanceMs(1);
    RunAcquisitionStateMachine();
    EXPECT_EQ(gAcquisitionState, kAcqIdle);
    EXPECT_EQ(gEndOfRecordingStep, 1);
}

// A whole run triggered by its start condition on a simulated input: logic
// input 1 going high fires the controller's start row, the state machine
// follows it into the post-trigger part and back to Idle when the
// controller has stored the rest.
TEST_F(AcqControllerTest, StartConditionOnALogicInputTriggersTheRun) {
    std::string answer;
    ASSERT_TRUE(FpgaSetSignal({"logic", "word", "0"}, &answer)) << answer;
    gSetup.PreTriggerPercent = 30;
    gSetup.StartTriggerKind = 1;
    gSetup.StartCondition = ConditionRecord{};
    gSetup.StartCondition.IsLogic = 1;
    gSetup.StartCondition.LogicLevels = 0b1;
    gSetup.StartCondition.LogicIgnoreMask = 0x0FFE;
    gSetup.SamplingSpeedIndex = kFpgaSpeed;
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gSpeedLimitIndex = 19;
    gEndOfRecordingStep = 0;
    StartAcquisition();
    ASSERT_EQ(gAcquisitionState, kAcqArmed);
    AdvanceMs(307);
    RunAcquisitionStateMachine();
    ASSERT_EQ(gAcquisitionState, kAcqRunning);
    AdvanceMs(100);
    RunAcquisitionStateMachine();
    ASSERT_EQ(gAcquisitionState, kAcqRunning) << "no trigger while the input stays low";

    ASSERT_TRUE(FpgaSetSignal({"logic", "word", "1"}, &answer)) << answer;
    AdvanceMs(1);
    RunAcquisitionStateMachine();
    EXPECT_EQ(gAcquisitionState, kAcqPostTrigger);
    EXPECT_EQ(TriggerPosition(), 407u) << "the trigger is the first sample with the input high";
    AdvanceMs(800);
    RunAcquisitionStateMachine();
    EXPECT_EQ(gAcquisitionState, kAcqIdle);
    EXPECT_EQ(gEndOfRecordingStep, 1);
    FpgaSetSignal({"logic", "word", "0"}, &answer);
}

// A file run at 100 us: the scan list's inputs (programmed out of channel
// order) in channel order, then the logic word, each sample taken at its own
// instant; the run goes on through the end of its block.
class FileRunRowsTest : public AcqControllerTest {
protected:
    static constexpr int32_t kHundredMicroseconds = 16;

    void SetUp() override {
        AcqControllerTest::SetUp();
        LoadScanList({{Select(2, 5), kRangeOneVolt, 0}, {Select(1, 0), kRangeOneVolt, 0}, {Select(1, 2), kRangeOneVolt, 0}});
        std::string answer;
        ASSERT_TRUE(FpgaSetSignal({"A1", "ramp", "-0.4", "0.4", "1"}, &answer)) << answer;
        ASSERT_TRUE(FpgaSetSignal({"A3", "dc", "0.25"}, &answer)) << answer;
        ASSERT_TRUE(FpgaSetSignal({"B6", "dc", "-0.25"}, &answer)) << answer;
        ASSERT_TRUE(FpgaSetSignal({"logic", "word", "5"}, &answer)) << answer;
        gSetup.RecordToFile = 1;
        ChannelSet recorded{};
        for (int channel : {0, 2, 25}) ChannelSetAdd(&recorded, channel);
        gSetup.RecordedChannels = recorded;
        gWordsPerSample = 4;
        gSpeedIndex = kHundredMicroseconds;
        gPretriggerPercent = 0;
        gInhibitPretrigger = 1;
        SetRunMemoryBounds(0, 0);  // 256 samples of 4 words
        ProgramAcquisitionRegisters(recorded, true);
    }
    void TearDown() override {
        std::string answer;
        FpgaSetSignal({"logic", "word", "0"}, &answer);
        AcqControllerTest::TearDown();
    }
};

TEST_F(FileRunRowsTest, EachSampleHoldsTheScannedInputsInChannelOrderAndTheLogicWord) {
    AdvanceMs(10);
    ASSERT_EQ(WritePosition(), 400u);
    const uint16_t a3 = FpgaInputCode(kRangeOneVolt, 0.25);
    const uint16_t b6 = FpgaInputCode(kRangeOneVolt, -0.25);
    SetAcqMemoryReadIndex(0);
    uint16_t previousRamp = 0;
    for (int sample = 0; sample < 100; ++sample) {
        const uint16_t ramp = ReadAcqMemoryData();
        EXPECT_EQ(ReadAcqMemoryData(), a3) << sample;
        EXPECT_EQ(ReadAcqMemoryData(), b6) << sample;
        EXPECT_EQ(ReadAcqMemoryData(), 5) << sample;
        // 0.8 V a second on a 1 V calibre: 4.19 codes every 100 us.
        if (sample > 0) {
            EXPECT_GE(ramp - previousRamp, 4) << sample;
            EXPECT_LE(ramp - previousRamp, 5) << sample;
        }
        previousRamp = ramp;
    }
}

TEST_F(FileRunRowsTest, TheBlockIsARingThatTheTriggerDoesNotEnd) {
    Force();
    AdvanceMs(20);
    ASSERT_EQ(WritePosition(), 800u);
    AdvanceMs(10);
    EXPECT_EQ(Flags(), kFlagRunning | kFlagTriggered | kFlagMemoryFull);
    EXPECT_EQ(WritePosition(), (300u - 256u) * 4u);
}

TEST_F(FileRunRowsTest, AMemoryRunIsStillPacedByTheScanList) {
    gSetup.RecordToFile = 0;
    ChannelSet recorded = gSetup.RecordedChannels;
    ProgramAcquisitionRegisters(recorded, true);
    AdvanceMs(9);
    EXPECT_EQ(WritePosition(), 4u * 3u);
}

}  // namespace
