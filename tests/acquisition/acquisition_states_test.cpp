// The run's state machine: a table of (state, event) -> (state, effects),
// driven through the calls the key, the remote commands and the slow pass
// make, without threads.
#include <gtest/gtest.h>

#include "acquisition/memory_blocks.h"

#include <cstring>
#include <functional>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "storage/end_of_recording.h"
#include "storage/event_markers.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/run_control.h"
#include "acquisition/status_banner.h"
#include "acquisition/run_programming.h"
#include "acquisition/setup_hooks.h"
#include "acquisition/trace_ring.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "acquisition/frame_records.h"
#include "support/temp_root.h"
#include "core/remote_status.h"
#include "core/melody_request.h"

namespace {

constexpr uint32_t kMemoryWords = 1024;
// One block of 1,024 words, one word per sample: 1,024 samples, 30 % before
// the trigger leaves 716 after it (1,024 x 70 / 100, truncated).
constexpr int64_t kPostTrigger30 = 716;
constexpr int64_t kFillTarget30 = 307;   // 1,024 x 1 x 30 / 100 words
constexpr int32_t kSoftwareSpeed = 20;   // slower than 1 ms: stored by the tick
constexpr int32_t kFpgaSpeed = 10;       // stored by the memory controller

enum class From { Idle, Armed, Running, PostTrigger, StopRequest };

struct Expect {
    uint8_t state;
    int64_t postTriggerCount;   // -1: not checked
    uint8_t triggered;
    uint8_t userStopped;
    uint8_t stoppedBeforeTrigger;
    uint8_t forcedTriggerAtStop;
    uint8_t runEnded;
    bool runEnable;             // the controller's run-enable bit
};

struct TransitionCase {
    const char* name;
    std::function<void()> setup;   // settings applied before the run starts
    From from;
    std::function<void()> event;
    Expect expect;
};

void SlowPass() { RunAcquisitionStateMachine(); }
void Key() { StartStopAcquisition(); }

// The smallest instrument state of a memory run: one block of the whole
// memory, channel 0 recorded.
class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        std::memset(&gSetup, 0, sizeof gSetup);
        gSetup.AcquisitionModeOn = 1;
        gSetup.PreTriggerPercent = 30;
        gSetup.StartTriggerKind = 1;
        gSetup.SamplingSpeedIndex = kSoftwareSpeed;
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        gAcqMemoryWords = kMemoryWords;
        AllocateAcqStatusRecord();
        AllocateAcqMemoryWindow();
        gAcquisitionState = kAcqIdle;
        gAcqControlShadow = 0;
        gEndOfRecordingStep = gUserStopped = gStoppedBeforeTrigger = gForcedTriggerAtStop = 0;
        gAcquisitionTriggered = 0;
        gMemoryScreenPending = 0;
        gMelodyRequest = 0;
        gSpeedLimitIndex = 19;
    }
    void TearDown() override {
        gSetup = setup_;
        gAcquisitionState = kAcqIdle;
    }

    void Reach(From from) {
        if (from == From::Idle) return;
        StartAcquisition();
        ASSERT_EQ(gAcquisitionState, kAcqArmed);
        if (from == From::Armed) return;
        EnterRunningState();
        if (from == From::Running) return;
        OnTrigger();
        if (from == From::PostTrigger) return;
        gAcquisitionState = kAcqStopRequest;
    }

    SetupRecord setup_{};
};

class AcquisitionStatesTest : public RunFixture, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AcquisitionStatesTest, Transition) {
    const TransitionCase& c = GetParam();
    if (c.setup) c.setup();
    Reach(c.from);
    gMelodyRequest = 0;
    c.event();
    const Expect& e = c.expect;
    EXPECT_EQ(gAcquisitionState, e.state);
    if (e.postTriggerCount >= 0) {
        EXPECT_EQ(gPostTriggerCount, e.postTriggerCount);
    }
    EXPECT_EQ(gAcquisitionTriggered, e.triggered);
    EXPECT_EQ(gUserStopped, e.userStopped);
    EXPECT_EQ(gStoppedBeforeTrigger, e.stoppedBeforeTrigger);
    EXPECT_EQ(gForcedTriggerAtStop, e.forcedTriggerAtStop);
    EXPECT_EQ(gEndOfRecordingStep, e.runEnded);
    EXPECT_EQ((StatusWord(kStatusControl) & kControlRunEnable) != 0, e.runEnable);
}

void Inhibit() { gSetup.DisableTrigger = 1; }
void AutomaticStart() { gSetup.StartTriggerKind = 3; }
void FpgaRun() { gSetup.SamplingSpeedIndex = kFpgaSpeed; }

INSTANTIATE_TEST_SUITE_P(
    Table, AcquisitionStatesTest,
    ::testing::Values(
        // Without the inhibit the fill target is the block start: 0.
        TransitionCase{"IdleKeyArms", nullptr, From::Idle, Key, {kAcqArmed, 0, 0, 0, 0, 0, 0, false}},
        TransitionCase{"IdleKeyArmsWithFillTarget", Inhibit, From::Idle, Key,
                       {kAcqArmed, kFillTarget30, 0, 0, 0, 0, 0, false}},
        TransitionCase{"FpgaRunArmsAndEnablesTheController", FpgaRun, From::Idle, Key,
                       {kAcqArmed, 0, 0, 0, 0, 0, 0, true}},
        TransitionCase{"AnalysisRunIsTriggeredAtOnce", [] { gSetup.AnalysisMode = 1; gSetup.AnalysisItemCount = 1; },
                       From::Idle, Key, {kAcqPostTrigger, kPostTrigger30, 1, 0, 0, 0, 0, false}},
        TransitionCase{"ArmedSlowPassRuns", nullptr, From::Armed, SlowPass,
                       {kAcqRunning, kPostTrigger30, 0, 0, 0, 0, 0, false}},
        TransitionCase{"InhibitedArmedWaitsForThePretrigger", Inhibit, From::Armed, SlowPass,
                       {kAcqArmed, kFillTarget30, 0, 0, 0, 0, 0, false}},
        TransitionCase{"InhibitedArmedRunsWhenFull", Inhibit, From::Armed,
                       [] { gAcqWritePosition = kFillTarget30; SlowPass(); },
                       {kAcqRunning, kPostTrigger30, 0, 0, 0, 0, 0, false}},
        TransitionCase{"InhibitedArmedRunsWhenWrapped", Inhibit, From::Armed,
                       [] { MarkRunBlockWrapped(); SlowPass(); },
                       {kAcqRunning, kPostTrigger30, 0, 0, 0, 0, 0, false}},
        TransitionCase{"ArmedTrigger", nullptr, From::Armed, OnTrigger,
                       {kAcqPostTrigger, kPostTrigger30, 1, 0, 0, 0, 0, false}},
        TransitionCase{"AutomaticStartKeepsNoPretrigger", AutomaticStart, From::Armed, OnTrigger,
                       {kAcqPostTrigger, 1024, 1, 0, 0, 0, 0, false}},
        TransitionCase{"RunningKeyForcesTheTrigger", nullptr, From::Running, Key,
                       {kAcqPostTrigger, kPostTrigger30, 1, 0, 0, 0, 0, false}},
        TransitionCase{"RunningTrigger", nullptr, From::Running, OnTrigger,
                       {kAcqPostTrigger, kPostTrigger30, 1, 0, 0, 0, 0, false}},
        TransitionCase{"ArmedKeyStopsAfterForcing", nullptr, From::Armed, Key,
                       {kAcqStopRequest, kPostTrigger30, 1, 1, 1, 1, 0, false}},
        TransitionCase{"FpgaArmedKeyStopsTheController", FpgaRun, From::Armed, Key,
                       {kAcqStopRequest, kPostTrigger30, 1, 1, 1, 1, 0, false}},
        TransitionCase{"RunningStopForcesFirst", nullptr, From::Running, StopAcquisition,
                       {kAcqStopRequest, kPostTrigger30, 1, 1, 1, 1, 0, false}},
        TransitionCase{"PostTriggerKeyStops", nullptr, From::PostTrigger, Key,
                       {kAcqStopRequest, kPostTrigger30, 1, 1, 0, 0, 0, false}},
        TransitionCase{"StopRequestKeyStaysStopping", nullptr, From::StopRequest, Key,
                       {kAcqStopRequest, -1, 1, 1, 0, 0, 0, false}},
        TransitionCase{"StopRequestSlowPassEndsTheRun", nullptr, From::StopRequest, SlowPass,
                       {kAcqIdle, -1, 1, 0, 0, 0, 1, false}},
        TransitionCase{"IdleStopOnlyMarksTheUser", nullptr, From::Idle, StopAcquisition,
                       {kAcqIdle, -1, 0, 1, 1, 0, 0, false}},
        TransitionCase{"PendingRunEndIsCompletedFirst", nullptr, From::Idle,
                       [] { gEndOfRecordingStep = 1; Key(); }, {kAcqArmed, 0, 0, 0, 0, 0, 0, false}},
        TransitionCase{"StartDuringARunChangesNothing", nullptr, From::Running, StartAcquisition,
                       {kAcqRunning, kPostTrigger30, 0, 0, 0, 0, 0, false}},
        // 10 ms per sample: 1,024 samples make 10.24 ms per trace point, slow
        // enough to follow live; the key then shows the run instead.
        TransitionCase{"KeyOnALiveRunShowsIt", [] { gSetup.SamplingSpeedIndex = 22; }, From::Armed, Key,
                       {kAcqArmed, 0, 0, 0, 0, 0, 0, false}},
        TransitionCase{"KeyWithMemoryScreenPendingShowsIt", nullptr, From::Armed,
                       [] { gMemoryScreenPending = 1; Key(); }, {kAcqArmed, 0, 0, 0, 0, 0, 0, false}},
        // The controller stopping on its own ends an FPGA run in the same
        // slow pass; the program's run-enable bit is still set.
        TransitionCase{"FpgaControllerStopEndsTheRun", FpgaRun, From::Running,
                       [] { gAcqControllerStatus.Flags = 0; SlowPass(); },
                       {kAcqIdle, -1, 0, 0, 0, 0, 1, true}},
        TransitionCase{"FpgaTriggeredBitTriggers", FpgaRun, From::Running,
                       [] {
                           gAcqControllerStatus.Flags = kFlagRunning | kFlagTriggered;
                           gAcqControllerStatus.WritePosition = 500;
                           gAcqControllerStatus.TriggerPosition = 480;
                           SlowPass();
                       },
                       {kAcqPostTrigger, kPostTrigger30, 1, 0, 0, 0, 0, true}},
        // 100 samples written since the trigger at word 200.
        TransitionCase{"FpgaPostTriggerCountsDown", FpgaRun, From::PostTrigger,
                       [] {
                           gTriggerPosition = 200;
                           gAcqControllerStatus.Flags = kFlagRunning | kFlagTriggered;
                           gAcqControllerStatus.WritePosition = 300;
                           SlowPass();
                       },
                       {kAcqPostTrigger, kPostTrigger30 - 100, 1, 0, 0, 0, 0, true}},
        // The write position wrapped behind the trigger: a whole block is added.
        TransitionCase{"FpgaPostTriggerCountsAcrossTheWrap", FpgaRun, From::PostTrigger,
                       [] {
                           gTriggerPosition = 1000;
                           gAcqControllerStatus.Flags = kFlagRunning | kFlagTriggered;
                           gAcqControllerStatus.WritePosition = 100;
                           SlowPass();
                       },
                       {kAcqPostTrigger, kPostTrigger30 - 124, 1, 0, 0, 0, 0, true}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

struct SetUpCase {
    int32_t speed;
    uint8_t external;
    uint8_t recordToFile;
    int32_t reload;          // frames per output sample
    float pointUs;           // gSamplePeriodUs
    uint8_t liveTrace;
    uint8_t liveAtTrigger;
    uint8_t fpgaRun;
};

class RunSetUpTest : public RunFixture, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(RunSetUpTest, TraceAndStorage) {
    const SetUpCase& c = GetParam();
    TempRoot root;  // where a file run makes its file
    gSetup.SamplingSpeedIndex = static_cast<uint32_t>(c.speed);
    gSetup.ExternalClock = c.external;
    gSetup.RecordToFile = c.recordToFile;
    // A file run has no block: its length is the recorder's.
    gAcqSampleCount = kMemoryWords;
    ResetRemoteStatus();
    StartAcquisition();
    EXPECT_EQ(gAcquisitionState, kAcqArmed);
    EXPECT_EQ(ReadRemoteStatus().instrumentEvents, 32u);   // run started
    EXPECT_EQ(gDecimationReload, c.reload);
    EXPECT_FLOAT_EQ(gSamplePeriodUs, c.pointUs);
    EXPECT_EQ(gLiveTraceRun, c.liveTrace);
    EXPECT_EQ(gLiveTraceAtTrigger, c.liveAtTrigger);
    EXPECT_EQ(gFpgaMemoryRun, c.fpgaRun);
    EXPECT_EQ(gStoreSamples, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunSetUpTest,
    ::testing::Values(
        // 2 ms: 2,048 us per point, too fast to follow live.
        SetUpCase{20, 0, 0, 2, 2048.0f, 0, 0, 0},
        SetUpCase{22, 0, 0, 10, 10240.0f, 1, 0, 0},
        // A file run is followed from its trigger on.
        SetUpCase{22, 0, 1, 10, 10240.0f, 0, 1, 0},
        // Faster than 1 ms: the controller stores; points raised to 1,000 us.
        SetUpCase{10, 0, 0, 0, 1000.0f, 0, 0, 1},
        // The external clock: 5 ms per point and a controller run.
        SetUpCase{25, 1, 0, 100, 5000.0f, 0, 0, 1}));

// The trigger asks the status banner to show it.
TEST_F(RunFixture, TheTriggerAsksForTheBanner) {
    Reach(From::Running);
    gBannerRequest = 0;
    OnTrigger();
    EXPECT_EQ(gBannerRequest, kBannerTriggered);
    gBannerRequest = 0;
}

// A memory run's stored words are drawn and read with the conversion
// factors in force when it began: the start takes copies of them, and a
// factor changed during the run leaves the copies alone.
TEST_F(RunFixture, ARunKeepsTheConversionFactorsItBeganWith) {
    const float offset = gCodeOffset[0];
    const float scale = gCodeScale[0];
    gCodeOffset[0] = 32768.0f;
    gCodeScale[0] = 0.00019f;
    gRecordedCodeOffset[0] = 0.0f;
    gRecordedCodeScale[0] = 0.0f;
    Reach(From::Armed);
    EXPECT_FLOAT_EQ(gRecordedCodeOffset[0], 32768.0f);
    EXPECT_FLOAT_EQ(gRecordedCodeScale[0], 0.00019f);
    gCodeScale[0] = 0.0005f;
    OnTrigger();
    EXPECT_FLOAT_EQ(gRecordedCodeScale[0], 0.00019f);
    gCodeOffset[0] = offset;
    gCodeScale[0] = scale;
}

TEST_F(RunFixture, ARunStartsWithoutTheMarkersOfTheRunBefore) {
    AddMarker();
    AddMarker();
    ASSERT_EQ(gMarkerCount, 2);
    SetUpAcquisitionRun(1);
    EXPECT_EQ(gMarkerCount, 0);
    EXPECT_EQ(gMarkers, nullptr);
}

TEST_F(RunFixture, ARunSetUpKeepsItsChannelsPerSample) {
    // Three channels and the logic word.
    gSetup.AnalysisMode = 0;
    gSetup.RecordedChannels = ChannelSet{};
    for (int c : {0, 3, 7}) ChannelSetAdd(&gSetup.RecordedChannels, c);
    gSetup.LogicEnabled = 1;
    gRunChannelCount = 0;
    SetUpAcquisitionRun(1);
    EXPECT_EQ(gRunChannelCount, 4);
    EXPECT_EQ(gWordsPerSample, 4);
}

// An edge on channel 0 as the start condition, looked for only once the
// pre-trigger part is full: the level the channel has when the run enters
// the running state counts as the one before the edge.
struct StartEdgeCase {
    const char* name;
    uint16_t atEntry;   // channel 0 on the pass that enters the running state
    uint16_t after;     // and on the next pass
    uint8_t state;
};

void PrintTo(const StartEdgeCase& c, std::ostream* os) { *os << c.name; }

class StartEdgeTest : public RunFixture, public ::testing::WithParamInterface<StartEdgeCase> {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        memcpy(thresholds_, gThresholdsRaw, sizeof thresholds_);
        value_ = gChannelValues[0];
        gSetup.DisableTrigger = 1;
        gSetup.StartCondition = ConditionRecord{};
        gSetup.StartCondition.Channel = 0;
        gThresholdsRaw[0][0] = kThreshold;
    }
    void TearDown() override {
        memcpy(gThresholdsRaw, thresholds_, sizeof thresholds_);
        gChannelValues[0] = value_;
        RunFixture::TearDown();
    }
    static constexpr uint16_t kThreshold = 30000;
    uint16_t thresholds_[245][2] = {};
    uint16_t value_ = 0;
};

TEST_P(StartEdgeTest, TheLevelAtEntryIsTheOneBeforeTheEdge) {
    const StartEdgeCase& c = GetParam();
    StartAcquisition();
    ASSERT_EQ(gAcquisitionState, kAcqArmed);
    gAcqWritePosition = static_cast<uint64_t>(gPostTriggerCount);  // the pre-trigger part is full
    gChannelValues[0] = c.atEntry;
    SlowPass();
    ASSERT_EQ(gAcquisitionState, kAcqRunning);
    gChannelValues[0] = c.after;
    SlowPass();
    EXPECT_EQ(gAcquisitionState, c.state);
    EXPECT_EQ(gAcquisitionTriggered, c.state == kAcqPostTrigger ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartEdgeTest,
    ::testing::Values(StartEdgeCase{"RisesRightAfterEntry", 1000, 40000, kAcqPostTrigger},
                      StartEdgeCase{"HighFromBeforeEntry", 40000, 40000, kAcqRunning},
                      StartEdgeCase{"StaysLow", 1000, 1000, kAcqRunning}),
    [](const ::testing::TestParamInfo<StartEdgeCase>& info) { return info.param.name; });

TEST(AcquisitionStates, FpgaTriggerKeepsTheControllerOffset) {
    gAcqMemoryWords = kMemoryWords;
    AllocateAcqStatusRecord();
    gFpgaMemoryRun = 1;
    gWordsPerSample = 1;
    gAcquisitionState = kAcqRunning;
    gAcqControllerStatus.Flags = kFlagRunning | kFlagTriggered;
    gAcqControllerStatus.WritePosition = 500;
    gAcqControllerStatus.TriggerPosition = 480;
    PollMemoryModeState();
    EXPECT_EQ(gHwTriggerOffset, 20u);
    EXPECT_EQ(gTriggerPosition, 500u);
    EXPECT_EQ(gAcqWritePosition, 500u);
    gAcquisitionState = kAcqIdle;
    gFpgaMemoryRun = 0;
}

TEST(AcquisitionStates, EnteringRunningSoundsTheRunStart) {
    gAcqSampleCount = 10000;
    gPretriggerPercent = 30;
    gMelodyRequest = 0;
    EnterRunningState();
    EXPECT_EQ(gAcquisitionState, kAcqRunning);
    EXPECT_EQ(gPostTriggerCount, 7000);
    EXPECT_EQ(gMelodyRequest, 1);
    gAcqSampleCount = 0;
    EnterRunningState();
    EXPECT_EQ(gPostTriggerCount, 0);
    gAcquisitionState = kAcqIdle;
}

}  // namespace
