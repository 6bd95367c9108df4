/*
 * Checks how acquisition timing is divided down: five frames make a slow pass, and the slow pass
 * advances the phase duties and the countdowns. Frames, slow passes and hardware ticks are called
 * directly, so a test can enter at the level it is about. The state is global; the shared fixture
 * clears part of it, and globals outside that list keep their values from one test to the next.
 */
#include "runtime/hardware_tick.h"

#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/frame_chain.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "core/saved_state.h"
#include "display/ft_page_state.h"
#include "menus/backlight.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "power_analysis/epa_engine.h"
#include "remote/remote_services.h"
#include "runtime/main_loop.h"
#include "storage/recorder.h"

namespace {

class FrameChain : public ::testing::Test {
protected:
    // With -1 the backlight countdown rests, so passes run by other tests do not reload it. The
    // event is created once for the process and reset here, because a wake left by an earlier test
    // would make a quiet phase look as if it had signaled.
    void SetUp() override {
        gFrameCounter = 0;
        gSlowPassCounter = 0;
        gSlowPassPhase = 0;
        gUsageTickDivider = 0;
        gHousekeepingRequest = 0;
        gLiveTraceCheck = 0;
        gLegacy320msFlag = 0;
        gEpaViewRefresh = 0;
        gBacklightCountdown = -1;
        memset(&gSavedState, 0, sizeof gSavedState);
        if (!gMainLoopEvent) gMainLoopEvent = OsCreateEvent(false, false);
        OsResetEvent(gMainLoopEvent);
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) OnAcquisitionFrame();
    }
};

TEST_F(FrameChain, EveryFifthFrameRunsTheSlowPass) {
    RunFrames(4);
    EXPECT_EQ(gSlowPassCounter, 0u);
    RunFrames(1);
    EXPECT_EQ(gSlowPassCounter, 1u);
    RunFrames(10);
    EXPECT_EQ(gSlowPassCounter, 3u);
    EXPECT_EQ(gFrameCounter, 15u);
}

// The twenty frames fall into ticks as 1-4, 5-8, 9-12, 13-16 and 17-20. Slow passes come at frames
// 5, 10, 15 and 20, so the first tick has none and the other four have one each.
TEST_F(FrameChain, FourFramesPerTickGiveASlowPassOnFourTicksOutOfFive) {
    int ticksWithSlowPass = 0;
    for (int tick = 0; tick < 5; ++tick) {
        const uint32_t before = gSlowPassCounter;
        RunFrames(4);
        if (gSlowPassCounter != before) ++ticksWithSlowPass;
    }
    EXPECT_EQ(ticksWithSlowPass, 4);
}

// Expected effects of one slow pass that ends on phaseAfter. They nest, since a multiple of 128 is
// also one of 64, 8 and 4.
struct PhaseCase {
    uint8_t phaseAfter;
    bool wakesMainLoop;
    bool liveTraceCheck;
    bool flag320ms;
    bool flag640ms;
};

class SlowPassPhase : public FrameChain, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(SlowPassPhase, RaisesTheDutiesOfItsLowBits) {
    const PhaseCase& c = GetParam();
    // Starting one below the wanted phase lets a single pass reach it. For phaseAfter 0 the cast
    // turns -1 into 255, and the pass wraps that to 0, where all the duties fall due.
    gSlowPassPhase = static_cast<uint8_t>(c.phaseAfter - 1);
    OnTickDivider();
    EXPECT_EQ(gSlowPassPhase, c.phaseAfter);
    EXPECT_EQ(OsWaitForEvent(gMainLoopEvent, 0) == kOsWaitSignaled, c.wakesMainLoop);
    EXPECT_EQ(gHousekeepingRequest == 1, c.wakesMainLoop);
    EXPECT_EQ(gLiveTraceCheck == 1, c.liveTraceCheck);
    EXPECT_EQ(gLegacy320msFlag == 1, c.flag320ms);
    EXPECT_EQ(gEpaViewRefresh == 1, c.flag640ms);
}

INSTANTIATE_TEST_SUITE_P(Phases, SlowPassPhase,
                         ::testing::Values(PhaseCase{1, false, false, false, false},
                                           PhaseCase{3, false, false, false, false},
                                           PhaseCase{4, true, false, false, false},
                                           PhaseCase{8, true, true, false, false},
                                           PhaseCase{12, true, false, false, false},
                                           PhaseCase{16, true, true, false, false},
                                           PhaseCase{64, true, true, true, false},
                                           PhaseCase{128, true, true, true, true},
                                           PhaseCase{192, true, true, true, false},
                                           PhaseCase{0, true, true, true, true}));

// At 5 ms a slow pass, 200 passes make one second: the 199th leaves 199 and the 200th restarts the
// count at 0.
TEST_F(FrameChain, UsageDividerCountsOneSecondAndRestarts) {
    for (int i = 0; i < 199; ++i) OnTickDivider();
    EXPECT_EQ(gUsageTickDivider, 199);
    OnTickDivider();
    EXPECT_EQ(gUsageTickDivider, 0);
    OnTickDivider();
    EXPECT_EQ(gUsageTickDivider, 1);
}

// Two passes take 2 to 0 and 3 to 1, while 1 reaches 0 on the first pass and must stay there on
// the second.
TEST_F(FrameChain, CountdownsStopAtZero) {
    gFtRefreshCountdown = 2;
    gTemperatureCountdown = 1;
    gSetupUploadCountdown = 3;
    gRecordingOpenCountdown = 0;
    gRecordingStatusCountdown = 2;
    OnTickDivider();
    OnTickDivider();
    EXPECT_EQ(gFtRefreshCountdown, 0);
    EXPECT_EQ(gTemperatureCountdown, 0);
    EXPECT_EQ(gSetupUploadCountdown, 1);
    EXPECT_EQ(gRecordingOpenCountdown, 0);
    EXPECT_EQ(gRecordingStatusCountdown, 0u);
}

TEST_F(FrameChain, HardwareTickCountdownFollowsTicksNotFrames) {
    gHardwareTickCountdown = 2;
    RunFrames(10);
    EXPECT_EQ(gHardwareTickCountdown, 2);
    OnHardwareTick();
    OnHardwareTick();
    OnHardwareTick();
    EXPECT_EQ(gHardwareTickCountdown, 0);
    gHardwareTickCountdown = -3;  // a negative load still runs down to 0
    OnHardwareTick();
    EXPECT_EQ(gHardwareTickCountdown, -4);
    // SetUp does not clear this countdown, so it is put back here for later tests.
    gHardwareTickCountdown = 0;
}

// The countdown before and after one slow pass. -1, -2 and 0 rest unchanged; -3, and a value still
// above 360,000 after the decrement, are replaced by the auto-dim time.
struct BacklightCase {
    int32_t before;
    int32_t after;
};

class BacklightCountdown : public FrameChain, public ::testing::WithParamInterface<BacklightCase> {};

// With auto-dim set to 3 minutes: 36,000 slow passes. The countdown is
// decremented before it is checked, so 360,001 becomes 360,000 and stays.
TEST_P(BacklightCountdown, IsReloadedWhenOutOfRange) {
    gSavedState.AutoDimMinutes = 3;
    gBacklightCountdown = GetParam().before;
    OnTickDivider();
    EXPECT_EQ(gBacklightCountdown, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Values, BacklightCountdown,
                         ::testing::Values(BacklightCase{360002, 36000}, BacklightCase{360001, 360000},
                                           BacklightCase{-3, 36000},
                                           BacklightCase{-1, -1}, BacklightCase{-2, -2},
                                           BacklightCase{0, 0}, BacklightCase{1, 0},
                                           BacklightCase{360000, 359999}));

TEST_F(FrameChain, ExtremesKeepTheLargestAndSmallestRawValues) {
    ResetChannelExtremes();
    // Channels 0 and 203 are the two ends of the tracked range. One falls from 100 to 50 and the
    // other rises from 7 to 9, so both directions are covered.
    gRawFrame[0] = 100;
    gRawFrame[203] = 7;
    UpdateChannelExtremes();
    gRawFrame[0] = 50;
    gRawFrame[203] = 9;
    UpdateChannelExtremes();
    EXPECT_EQ(gChannelMaxima[0], 100);
    EXPECT_EQ(gChannelMinima[0], 50);
    EXPECT_EQ(gChannelMaxima[203], 9);
    EXPECT_EQ(gChannelMinima[203], 7);
    EXPECT_EQ(gChannelMinima[204], 0xFFFF) << "only the 204 analog channels are tracked";
    memset(gRawFrame, 0, sizeof gRawFrame);
}

TEST_F(FrameChain, NoFrameIsProcessedBeforeTheSetupIsApplied) {
    gSetupApplied = 0;
    gDemoMode = 1;
    for (int i = 0; i < 10; ++i) OnHardwareTick();
    EXPECT_EQ(gFrameCounter, 0u);
}

}  // namespace
