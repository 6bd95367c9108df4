// The display sweep capture: trigger settings, the software trigger's
// states, the analysis-mode stretch and the hardware sweep's read-back.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/acq_memory.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "power_analysis/epa_measurements.h"

namespace {

// The fixture makes this the trace source, so a test drives the trigger by writing word 0. It is
// not cleared between tests, so a test that depends on the code writes it before stepping.
uint16_t sFrame[kTraceRowWords] = {};

class SweepCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        std::memset(&gSetup, 0, sizeof gSetup);
        gTraceLength = 1000;
        gDisplaySpeedIndex = 25;  // software sweep
        gTraceClockMode = 0;
        gMemoryViewOn = 1;
        gSweepMode = 1;
        gTraceSource = sFrame;
        gScaleBottom[0] = -10.0f;
        gScaleTop[0] = 10.0f;
    }
    void TearDown() override {
        gSetup = setup_;
        gTraceSource = gRawFrame;
        gSweepMode = 0;
    }
    SetupRecord setup_{};
};

TEST_F(SweepCaptureTest, TriggerPositionSplitsTheScreen) {
    // The position counts tenths of the screen before the trigger: 3 of 1,000 rows gives 300
    // before and 700 after. Position 10 would leave no row after it, so one post row is kept and
    // the pre part is 999.
    const struct { uint8_t position; int16_t post; uint16_t pre; } cases[] = {{0, 1000, 0}, {10, 1, 999}, {3, 700, 300}};
    for (const auto& c : cases) {
        gSetup.DisplayTriggerPosition = c.position;
        ArmDisplayTrigger();
        EXPECT_EQ(gSweepPostRows, c.post) << int(c.position);
        EXPECT_EQ(gSweepPreCountdown, c.pre) << int(c.position);
        EXPECT_EQ(gHwSweepActive, 0);
    }
}

TEST_F(SweepCaptureTest, LevelMinus99PercentIsNearTheBottom) {
    gSetup.DisplayTriggerLevel = -99;
    ArmDisplayTrigger();
    // The level is a percentage of the half span around the middle of the scale: -99 % of 10 is
    // -9.9.
    EXPECT_EQ(gDisplayTriggerRaw, PhysicalToRaw(0, -9.9f));
}

TEST_F(SweepCaptureTest, ARisingTriggerAlwaysAboveTheLevelIsTakenAtTheTimeOut) {
    gSetup.DisplayTriggerPosition = 5;
    ArmDisplayTrigger();
    // The code is above the level from the first row, so no rising edge can occur and only the
    // time-out ends the wait.
    sFrame[0] = 0xFFFF;
    for (int row = 0; row < 500; ++row) StepSoftwareSweepTrigger();  // the pre part
    for (int row = 0; row < 999; ++row) StepSoftwareSweepTrigger();
    EXPECT_EQ(gSweepState, kSweepArmed);
    StepSoftwareSweepTrigger();
    EXPECT_EQ(gSweepState, kSweepPostTrigger);
    // Position 5 gives 500 post rows. The row that took the trigger was the first of them, so 499
    // complete the sweep.
    for (int row = 0; row < 499; ++row) StepSoftwareSweepTrigger();
    EXPECT_EQ(gSweepCaptured, 1);
    EXPECT_EQ(gSweepState, kSweepComplete);
    EXPECT_TRUE(SweepHoldsRing());
}

TEST_F(SweepCaptureTest, ARisingEdgeTriggersFromTheReadyState) {
    gSetup.DisplayTriggerPosition = 10;
    ArmDisplayTrigger();
    sFrame[0] = 0;
    // These rows use up the pre countdown of 999. By the next row the code, being below the level,
    // has made the state ready, and a rise then counts as an edge.
    for (int row = 0; row < 999; ++row) StepSoftwareSweepTrigger();
    StepSoftwareSweepTrigger();
    EXPECT_EQ(gSweepState, kSweepReady);
    sFrame[0] = 0xFFFF;
    StepSoftwareSweepTrigger();  // the trigger row is the one post row
    EXPECT_EQ(gSweepState, kSweepComplete);
}

TEST_F(SweepCaptureTest, AnalysisModeStretchesTheSweepAt50Hz) {
    gSetup.AnalysisMode = 1;
    gEpaFrequency = 50.0f;
    gSweepCaptured = 1;
    gHwSweepActive = 0;
    gTraceRingWrapped = 0;
    // From row 656 on the product passes 65,535 and the cast wraps it. The stretch by five needs
    // only rows 0 to 200, up to 20,000, so the expected values are not affected.
    for (int r = 0; r < kTraceRingRows; ++r) gTraceRing[r][3] = static_cast<uint16_t>(100 * r);
    LoadCapturedSweep();
    // Row 5i + j is row i plus j/5 of the step to row i + 1.
    EXPECT_EQ(gTraceRing[0][3], 0);
    // Row 7 is 5 * 1 + 2, two fifths of the way from 100 to 200, which is 140.
    EXPECT_EQ(gTraceRing[7][3], 100 + 2 * 100 / 5);
    EXPECT_EQ(gTraceRing[999][3], 19900 + 4 * 100 / 5);
    EXPECT_EQ(gSweepState, kSweepArmed);  // the next sweep is armed at once
}

TEST_F(SweepCaptureTest, TheHardwareLoadStartsItsReadBack) {
    gAcqMemoryWords = 1024;
    AllocateAcqStatusRecord();
    AllocateAcqMemoryWindow();
    gDisplaySpeedIndex = 20;
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    ChannelSetAdd(&gSetup.RecordedChannels, 2);
    ArmDisplayTrigger();
    ASSERT_EQ(gHwSweepActive, 1);
    EXPECT_EQ(gSweepChannelCount, 3);
    EXPECT_EQ(gSweepChannelMask, 0x7);
    EXPECT_EQ(StatusWord(kStatusLastPage), 11);
    EXPECT_EQ(StatusWord(kStatusMode), 3);
    // The controller has finished its sweep: the memory holds each word's
    // own index. Words 1,500 - 3,009 + 6,144 = 4,635 on are read back.
    gAcqControlShadow = 0;
    WriteAcqControl();
    for (uint32_t i = 0; i < 3 * 2048; ++i) {
        gAcqWritePosition = i;
        WriteAcqMemoryWord(static_cast<uint16_t>(i));
    }
    gAcqControllerStatus.WritePosition = 1500;
    gSweepCaptured = 1;
    LoadCapturedSweep();
    // 4,635 is a multiple of three, so the read-back starts on a word of channel 0 and the row's
    // other channels follow it.
    EXPECT_EQ(gTraceRing[0][0], 4635);
    EXPECT_EQ(gTraceRing[0][2], 4637);
    // Row 503 starts at 4,635 + 3 * 503 = 6,144, one past the last word, and so at word 0 again.
    EXPECT_EQ(gTraceRing[503][0], 0) << "the read-back wraps at 2,048 samples";
    EXPECT_EQ(gTraceRingCopy[0][1], 4636);
}

TEST_F(SweepCaptureTest, TheSingleSweepFreezesAfterOneScreen) {
    gSetup.AcquisitionView = 1;
    ArmSingleDisplayTrigger();
    EXPECT_EQ(gSingleSweepPostRows, 1000);
    // The post part is the whole trace length, so the first step already counts and no edge is
    // waited for.
    for (int row = 0; row < 1000; ++row) StepSoftwareSweepTrigger();
    EXPECT_EQ(gSingleSweepState, kSweepComplete);
    EXPECT_EQ(gSingleSweepCaptured, 1);
    EXPECT_TRUE(SweepHoldsRing());
}

}  // namespace
