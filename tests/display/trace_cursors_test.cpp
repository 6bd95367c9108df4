// Cursors, the review window and its zooms, from the examples of their
// behaviour: windows in review units (1e9 the whole run), cursors in
// thousandths.
#include <gtest/gtest.h>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acq_memory.h"
#include "acquisition/run_control.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "core/value_format.h"
#include "display/display_pages.h"
#include "display/trace_cursors.h"
#include "display/trace_zoom.h"
#include "platform/os/os_sync.h"
#include "core/instrument_locks.h"

namespace {

class ReviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        mutex_ = gDataMutex;
        gDataMutex = OsCreateMutex();
        gReviewScale = 1e9;
        gRecordDuration = 1e9;
        gReviewWindowStart = 0;
        gReviewWindowLength = 1e9;
        gMemoryViewOn = 1;
        gAcqSampleCount = 1000;
        gAcqDescriptor.SamplePeriodUs = 1000.0f;
        gTraceLength = 1000;
        gActiveCursor = 0;
        for (int i = 0; i < 4; ++i) gCursorPositions[i] = kCursorPositionsDefault[i];
        gReviewLoadState = 0;
    }
    void TearDown() override {
        OsDestroyMutex(gDataMutex);
        gDataMutex = mutex_;
    }
    // The window after zooming a screen of spanSeconds one step.
    double ZoomedLength(double spanSeconds, int direction) {
        gSamplePeriodUs = static_cast<float>(spanSeconds * 1e6 / gTraceLength);
        gReviewWindowLength = 1e9;
        ZoomTimeWindow(direction);
        return gReviewWindowLength;
    }
    OsMutex* mutex_ = nullptr;
};

TEST_F(ReviewWindow, IsCutToTheRecordAndAsksForAReload) {
    gReviewWindowStart = 0.8e9;
    gReviewWindowLength = 0.5e9;
    SetReviewWindow(-1);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 0.8e9);
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 0.2e9);
    EXPECT_EQ(gReviewLoadState, 1);

    gRecordDuration = 0.6e9;
    gReviewWindowStart = 0.7e9;
    SetReviewWindow(-1);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 0);
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 0.6e9);
}

TEST_F(ReviewWindow, APositionInsideTheWindowCarriesTheActiveTimeCursor) {
    gActiveCursor = 3;  // level cursor 2: its pair's time cursor is T2
    gReviewWindowStart = 1e8;
    gReviewWindowLength = 2e8;
    SetReviewWindow(2e8);
    EXPECT_EQ(gCursorPositions[1], 500);
    SetReviewWindow(3e8);  // at the window's end: 1000 thousandths, left alone
    EXPECT_EQ(gCursorPositions[1], 500);
    SetReviewWindow(5e7);  // before the window
    EXPECT_EQ(gCursorPositions[1], 500);
    EXPECT_EQ(gCursorPositions[0], 100);
}

TEST_F(ReviewWindow, AWindowBelowOneUnitPlacesNoCursor) {
    gReviewWindowStart = 10;
    gReviewWindowLength = 0.5;
    SetReviewWindow(10);
    EXPECT_EQ(gCursorPositions[0], 100);
    gReviewWindowLength = 0;
    SetReviewWindow(11);
    EXPECT_EQ(gCursorPositions[0], 100);
}

TEST_F(ReviewWindow, WholeRecord) {
    gReviewWindowStart = 3e8;
    gReviewWindowLength = 1e8;
    ShowWholeRecord();
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 0);
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 1e9);
    EXPECT_DOUBLE_EQ(gRecordDuration, 1e9);
}

TEST(CursorChannel, SearchFromTheLastChannelTowardsTheCursorChannel) {
    ChannelSet set{};
    EXPECT_STREQ(SelectNextCursorChannel(244, set), "A1");
    EXPECT_EQ(gCursorChannel, 0);

    gCursorChannel = 150;
    gLastCursorChannel = 10;
    ChannelSetAdd(&set, 160);
    SelectNextCursorChannel(244, set);
    EXPECT_EQ(gCursorChannel, 160) << "down from 10 past 0, again from 150, up to 160";
    EXPECT_EQ(gLastCursorChannel, 160);
    EXPECT_EQ(gActiveChannel, 160);

    // More than 100 steps away: channel 0.
    ChannelSet far{};
    ChannelSetAdd(&far, 5);
    gCursorChannel = 120;
    gLastCursorChannel = 120;
    SelectNextCursorChannel(244, far);
    EXPECT_EQ(gCursorChannel, 0);
}

TEST_F(ReviewWindow, TimeZoomWalksTheLadder) {
    gAcqSampleCount = 1000000;  // 1000 s at 1 ms
    // 500 ms: out 1000 ms (1000 samples), in 200 ms.
    EXPECT_DOUBLE_EQ(ZoomedLength(0.5, 1), 1000 * 1e9 / 1e6);
    EXPECT_DOUBLE_EQ(ZoomedLength(0.5, 0), 200 * 1e9 / 1e6);
    // 700 ms leads to 1000 ms; one further step is 0.1 s of the next unit.
    EXPECT_NEAR(ZoomedLength(0.7, 1), 100 * 1e9 / 1e6, 0.01) << "the ladder holds 0.1 as a float";
    // 1 h: out 2 h.
    gAcqDescriptor.SamplePeriodUs = 1e6f;
    gAcqSampleCount = 100000;
    gRecordDuration = 1e9;
    EXPECT_DOUBLE_EQ(ZoomedLength(3600, 1), 7200 * 1e9 / 1e5);
}

TEST_F(ReviewWindow, TimeZoomKeepsTenSamplesAndDividesByNothing) {
    EXPECT_DOUBLE_EQ(ZoomedLength(0.005, 0), 10 * 1e9 / 1000) << "2 ms of 1 ms samples is 10 samples";
    EXPECT_DOUBLE_EQ(ZoomedLength(1e-9, 0), 10 * 1e9 / 1000) << "below a microsecond: the ladder's first step";
    EXPECT_DOUBLE_EQ(ZoomedLength(1e12, 1), 1e9) << "past the ladder: the whole record";
    gAcqDescriptor.SamplePeriodUs = 0.0f;
    EXPECT_DOUBLE_EQ(ZoomedLength(0.5, 0), 1e9) << "external clock: the whole record";
    gAcqDescriptor.SamplePeriodUs = 1000.0f;
    gAcqSampleCount = 0;
    EXPECT_DOUBLE_EQ(ZoomedLength(0.5, 0), 1e9) << "no samples: the whole record";
}

TEST_F(ReviewWindow, TimeZoomCentresOnTheActiveCursor) {
    gAcqSampleCount = 1000000;
    gSamplePeriodUs = 500.0f;
    gCursorPositions[0] = 500;
    ZoomTimeWindow(1);
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 1e6);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 5e8 - 5e5);
    EXPECT_EQ(gCursorPositions[0], 500);
}

TEST_F(ReviewWindow, ZoomBetweenTheTimeCursors) {
    ZoomBetweenTimeCursors();
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 1e8);
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 1e8);
    // Closer than 10 samples: 10 samples.
    gReviewWindowStart = 0;
    gReviewWindowLength = 1e9;
    gCursorPositions[1] = 101;
    ZoomBetweenTimeCursors();
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 1e7);
    // A run without samples keeps the cursors' span.
    gAcqSampleCount = 0;
    gReviewWindowLength = 1e9;
    ZoomBetweenTimeCursors();
    EXPECT_DOUBLE_EQ(gReviewWindowLength, 1e6);
}

TEST_F(ReviewWindow, ScrollBySteps) {
    gTimePerColumn = 1000.0f;
    gTraceViewWidth = 1000;
    gTimePerDivision = 100000.0f;
    gReviewWindowLength = 1e8;
    gScrollStep = 3;
    ScrollReviewWindow(2);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 2e8);
    gScrollStep = 1;  // ten divisions a screen
    ScrollReviewWindow(-1);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 1.9e8);
    ScrollReviewWindow(-30000);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 0);
    // A step count of nothing (no period) scrolls a page, never divides by 0.
    gScrollStep = 0;
    gSamplePeriodUs = 0.0f;
    ScrollReviewWindow(1);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 1e8);
    gTimePerDivision = 0.0f;
    gScrollStep = 2;
    ScrollReviewWindow(100);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 9e8) << "kept inside the record";
    // Outside the memory view nothing moves.
    gMemoryViewOn = 0;
    ScrollReviewWindow(-1);
    EXPECT_DOUBLE_EQ(gReviewWindowStart, 9e8);
}

TEST_F(ReviewWindow, ChannelZoomToTheLevelCursors) {
    gActiveChannel = 7;
    gScaleBottom[7] = 0.0f;
    gScaleTop[7] = 10.0f;
    gSetup.positionEcran[7] = 0;
    gCursorAxisSwap = 0;
    ZoomChannelToCursors();
    EXPECT_NEAR(gSetup.range[7], 3.33f, 1e-4);
    EXPECT_NEAR(gSetup.zeroPosition[7], 5.005f, 1e-4);
    // Cursors on top of each other change nothing.
    gCursorPositions[3] = gCursorPositions[2];
    gSetup.range[7] = 1.0f;
    ZoomChannelToCursors();
    EXPECT_EQ(gSetup.range[7], 1.0f);
    // The X channel between the time cursors, positions as they are.
    ZoomXChannelToCursors();
    EXPECT_NEAR(gSetup.range[7], 1.0f, 1e-4);
    EXPECT_NEAR(gSetup.zeroPosition[7], 1.5f, 1e-4);
}

}  // namespace
