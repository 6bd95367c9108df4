// The frame envelope, the display row, the XY plotting step, the in-use
// toggle and the trace code of power-analysis items.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "core/channel_scale.h"
#include "acquisition/frame_envelope.h"
#include "acquisition/module_bus.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/trace_ring.h"
#include "core/module_record.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "power_analysis/epa_items.h"
#include "storage/recording_calls.h"

namespace {

// One recorded drawing call. A dot is stored with both ends equal, so the tests can read x1 and y1
// as the plotted position whether the plot drew dots or lines.
struct Point { int x0, y0, x1, y1; };
std::vector<Point> gPoints;

// Lines and dots go into the same list in the order they are drawn, and the colour is dropped. The
// column segment hook stays null because these tests look only at XY plotting.
const TraceDrawingHooks kRecorder = {
    nullptr,
    [](int x0, int y0, int x1, int y1, uint32_t) { gPoints.push_back({x0, y0, x1, y1}); },
    [](int x, int y, uint32_t) { gPoints.push_back({x, y, x, y}); },
};

class TraceViewTest : public ::testing::Test {
protected:
    // The setup and raw frame are copied aside before the tests write to them. The setup is then
    // zeroed, so a test has to name every channel, view and option that it needs.
    void SetUp() override {
        setup_ = gSetup;
        memset(&gSetup, 0, sizeof(gSetup));
        memcpy(frame_, gRawFrame, sizeof(frame_));
        gPoints.clear();
        SetTraceDrawingForTest(&kRecorder);
        gModuleCount = 1;
        InitDisplayPages();   // module A's page shown: channels 0..19 first
    }
    void TearDown() override {
        SetTraceDrawingForTest(nullptr);
        gSetup = setup_;
        memcpy(gRawFrame, frame_, sizeof(frame_));
        gPaperRunning = 0;
        gEnvelopeMode = 1;
        gXyPlotRunning = 1;  // on, as at start-up
        ResetXyPoints();
    }
    SetupRecord setup_;
    uint16_t frame_[kRawFrameWords];
};

// The reset takes the current frame as both extremes, here 100. Code 300 then raises the maximum,
// and 200 lies between the extremes and moves neither. The rising flag therefore still says 1
// although the last step went down; only the new minimum of 50 turns it to 0.
TEST_F(TraceViewTest, PlainEnvelopeKeepsTheExtremes) {
    gAnalogChannelLimit = 204;
    gPaperRunning = 1;
    gEnvelopeMode = 1;
    gRawFrame[5] = 100;
    ResetFrameEnvelope();
    for (uint16_t code : {300, 200}) {
        gRawFrame[5] = code;
        TrackFrameEnvelope();
    }
    EXPECT_EQ(gEnvelopeMax[5], 300);
    EXPECT_EQ(gEnvelopeMin[5], 100);
    EXPECT_EQ(gEnvelopeRising[5], 1);
    gRawFrame[5] = 50;
    TrackFrameEnvelope();
    EXPECT_EQ(gEnvelopeMin[5], 50);
    EXPECT_EQ(gEnvelopeRising[5], 0);
}

// With a hysteresis of 10 around the starting code 100, a move to 105 is ignored. A move to 111 is
// 11 codes away, so it sets the maximum and counts one event. The logic word goes from 0x00F0 to
// 0x00F3, and the changed bits are their exclusive or, 0x0003.
TEST_F(TraceViewTest, HysteresisEnvelopeAndLogicChanges) {
    gAnalogChannelLimit = 204;
    gPaperRunning = 1;
    gEnvelopeMode = 2;
    const uint8_t hysteresis = gPeakHysteresis;
    gPeakHysteresis = 10;
    gRawFrame[7] = 100;
    gRawFrame[kTraceLogicWord] = 0x00F0;
    ResetFrameEnvelope();
    gEnvelopeEvents[7] = 0;
    gRawFrame[7] = 105;
    TrackFrameEnvelope();
    EXPECT_EQ(gEnvelopeMax[7], 100);
    EXPECT_EQ(gEnvelopeEvents[7], 0);
    gRawFrame[7] = 111;
    gRawFrame[kTraceLogicWord] = 0x00F3;
    TrackFrameEnvelope();
    EXPECT_EQ(gEnvelopeMax[7], 111);
    EXPECT_EQ(gEnvelopeEvents[7], 1);
    EXPECT_EQ(gLogicChanges, 0x0003);
    gPaperRunning = 0;
    gRawFrame[7] = 500;
    TrackFrameEnvelope();
    EXPECT_EQ(gEnvelopeMax[7], 111) << "nothing tracked while the paper stands";
    gPeakHysteresis = hysteresis;
}

// Only channel 2 is in the display set, so channel 3 must carry the no-value mark while the logic
// word is passed through unchanged. The remembered row holds the raw ring code, 1234, and not the
// display code.
TEST_F(TraceViewTest, DisplayRowKeepsNoValueForUndrawnChannelsAndRemembersTheRow) {
    gDisplayChannelSet = ChannelSet{};
    ChannelSetAdd(&gDisplayChannelSet, 2);
    gTraceRing[9][2] = 1234;
    gTraceRing[9][kTraceLogicWord] = 0x0A0A;
    BuildDisplayRow(0, 9);
    EXPECT_EQ(gReviewFrame[3], kNoDisplayCode);
    EXPECT_NE(gReviewFrame[2], kNoDisplayCode) << "a drawn code is never the no-value mark";
    EXPECT_EQ(gReviewFrame[kTraceLogicWord], 0x0A0A);
    EXPECT_EQ(gLastDisplayedRowIndex, 9);
    EXPECT_EQ(gLastDisplayedRow[2], 1234);
    // kTraceRingRows is the first index outside the ring. The output row is still blanked, so old
    // codes cannot be drawn again, but the last displayed row stays 9.
    BuildDisplayRow(0, kTraceRingRows);   // past the ring: nothing read
    EXPECT_EQ(gReviewFrame[2], kNoDisplayCode);
    EXPECT_EQ(gLastDisplayedRowIndex, 9);
}

// CursorChannel picks channel 0 as X, and the other three recorded channels each give a point.
// Rows count downwards: on 600 rows, code 32768 lands on 300 and 65535 on 0. Code 0 would scale to
// row 600, one past the plot, so 599 is expected.
TEST_F(TraceViewTest, XyPointsStayInsideThePlot) {
    gPlotWidth = 1024;
    gPlotHeight = 600;
    gSetup.CursorChannel = 0;
    for (int c : {0, 1, 2, 3}) ChannelSetAdd(&gSetup.RecordedChannels, c);
    struct Case { uint16_t value; int row; };
    const Case cases[] = {{0, 599}, {65535, 0}, {32768, 300}};
    gReviewFrame[0] = 65535;   // X at the right edge
    for (int i = 0; i < 3; ++i) gReviewFrame[1 + i] = cases[i].value;
    PlotXyPoints();
    ASSERT_EQ(gPoints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gPoints[i].y1, cases[i].row) << cases[i].value;
        EXPECT_EQ(gPoints[i].x1, 1023);
    }
    // The plot remembers one X shared by all the traces and one Y per channel. The line mode below
    // starts from these values.
    EXPECT_EQ(gXyLastX, 1023);
    EXPECT_EQ(gXyLastY[1], 599);
    gPoints.clear();
    // The first line belongs to channel 1, which was last at column 1023 and row 599. With X now
    // at code 0, it must run from there to column 0.
    gSetup.CursorOption = 1;   // lines from the previous points
    gReviewFrame[0] = 0;
    PlotXyPoints();
    ASSERT_EQ(gPoints.size(), 3u);
    EXPECT_EQ(gPoints[0].x0, 1023);
    EXPECT_EQ(gPoints[0].y0, 599);
    EXPECT_EQ(gPoints[0].x1, 0);
}

// Both names must refer to one variable, which is why the addresses are compared. The plot is then
// run through the page's name alone, with the switch off and on.
TEST_F(TraceViewTest, TheXyPagesSwitchRunsThePlot) {
    EXPECT_EQ(&gXyTraceOn, &gXyPlotRunning);
    gSetup.DisplayView = 1;
    gPlotWidth = 1024;
    gPlotHeight = 600;
    ChannelSetAdd(&gSetup.RecordedChannels, 1);
    gXyTraceOn = 0;
    UpdateXyPlot();
    EXPECT_TRUE(gPoints.empty()) << "switched off";
    gXyTraceOn = 1;
    UpdateXyPlot();
    EXPECT_FALSE(gPoints.empty());
}

// Outside analysis the index is the channel itself. In analysis with network type 2, item 0 stands
// for channel 3 and item 1 for channel 7. Toggling twice must set the bit and clear it again.
TEST_F(TraceViewTest, InUseToggleMapsAnalysisItems) {
    struct Case { uint8_t analysis, network, index; int channel; };
    const Case cases[] = {{0, 0, 12, 12}, {1, 2, 0, 3}, {1, 2, 1, 7}};
    for (const Case& c : cases) {
        gSetup.AnalysisMode = c.analysis;
        gSetup.NetworkType = c.network;
        gSetup.RecordedChannels = ChannelSet{};
        ToggleChannelInUse(c.index, 0);
        EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, c.channel), 1) << int{c.index};
        ToggleChannelInUse(c.index, 0);
        EXPECT_EQ(ChannelSetHasBit(gSetup.RecordedChannels, c.channel), 0) << int{c.index};
    }
}

// The hold is released only when the run is live and the view is not 1. The other two cases each
// break one of these conditions and must keep the hold.
TEST_F(TraceViewTest, RedrawReleasesTheHoldOfALiveRunOutsideXy) {
    struct Case { uint8_t live, view, held; };
    const Case cases[] = {{1, 0, 0}, {1, 1, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        gLiveTraceRun = c.live;
        gSetup.DisplayView = c.view;
        gTraceHold = 1;
        RedrawTraceView();
        EXPECT_EQ(gTraceHold, c.held) << int{c.live} << int{c.view};
    }
    gLiveTraceRun = 0;
    gTraceHold = 0;
}

// The window of 0 to 100 is spread over 65536 codes, so 50 gives 32768. The value 100 would give
// 65536, which no longer fits in 16 bits; it and anything above stop at 65534. Values below the
// window give 0.
TEST_F(TraceViewTest, AnalysisItemCodesNeverReachTheNoValueMark) {
    gEpaItemScale[0] = 1.0f;
    gEpaItemBottom[0] = 0.0f;
    gEpaItemTop[0] = 100.0f;
    gSetup.ItemWindowLow[0] = 0.0f;
    gSetup.ItemWindowHigh[0] = 10000.0f;
    struct Case { int16_t value; uint16_t code; };
    const Case cases[] = {{50, 32768}, {0, 0}, {200, 65534}, {100, 65534}, {-10, 0}};
    for (const Case& c : cases) EXPECT_EQ(EpaValueToTraceCode(c.value, 0), c.code) << c.value;
    // Ordered comparisons with NaN are false, so a range clamp alone need not catch it. Both a NaN
    // scale and the first item index past the table must give code 0.
    gEpaItemScale[0] = NAN;
    EXPECT_EQ(EpaValueToTraceCode(50, 0), 0);
    EXPECT_EQ(EpaValueToTraceCode(50, kAnalysisItemSlots), 0);
    gEpaItemScale[0] = 0.0f;
}

// A stored run of 2500 samples of A1 (X) and A2, read from a record file:
// A1 rises with the sample number, A2 falls.
constexpr uint64_t kStoredSamples = 2500;
// Words are interleaved two to a sample, with even indexes for A1 and odd ones for A2. The largest
// sample, 2499 * 20 = 49980, fits in 16 bits, so neither ramp wraps.
uint16_t StoredWord(uint8_t, uint64_t index) {
    const uint16_t sample = static_cast<uint16_t>(index / 2 * 20);
    return index % 2 == 0 ? sample : static_cast<uint16_t>(65535 - sample);
}

TEST_F(TraceViewTest, AStoredRunIsPlottedAThousandSamplesAStepWithItsProgress) {
    gAnalogChannelLimit = 204;
    gPlotWidth = 1000;
    gPlotHeight = 500;
    gSetup.DisplayView = 1;
    gSetup.CursorChannel = 0;
    for (int c : {0, 1}) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        // The recorded codes are the display codes.
        gRecordedCodeOffset[c] = 0.0f;
        gRecordedCodeScale[c] = 1.0f;
        gScaleBottom[c] = 0.0f;
        gScaleTop[c] = 65536.0f;
    }
    const AcqDescriptor descriptor = gAcqDescriptor;
    memcpy(gAcqDescriptor.RecordedChannels.Words, gSetup.RecordedChannels.Words, sizeof gAcqDescriptor.RecordedChannels.Words);
    gAcqDescriptor.LogicRecorded = 0;
    SetRecordingWordReader(StoredWord);
    gReadSource = 2;
    gWordsPerSample = 2;
    gAcqStartPosition = 0;
    // Positions count words, not samples: 2500 samples of two channels end at 5000. The sample
    // count set below stays at 2500.
    gAcqEndPosition = gStoredLast = 2 * kStoredSamples;
    gStoredFirst = 0;
    gAcqSampleCount = kStoredSamples;
    gReviewScale = 1000.0;
    gReviewWindowStart = 0.0;
    gReviewWindowLength = 1000.0;
    gAcquisitionState = kAcqIdle;

    gMemoryViewOn = 0;
    // The request is made once, while the memory view is off. It stays pending, and the steps
    // below serve it after the view is switched on.
    RequestReviewLoad();
    DrawChannelPositionMarks();
    EXPECT_TRUE(gPoints.empty()) << "no stored run shown: nothing plotted";
    gMemoryViewOn = 1;
    // Each call plots up to 1000 samples. After 1000 of 2500 the progress is 40 percent, and after
    // 2000 it is 80. The last 500 samples end the plot, which is reported as 101 and not 100.
    const uint8_t percents[] = {40, 80, 101};
    const size_t points[] = {1000, 2000, 2500};
    for (int step = 0; step < 3; ++step) {
        DrawChannelPositionMarks();
        EXPECT_EQ(gPoints.size(), points[step]) << "step " << step;
        EXPECT_EQ(gComputingPercent, percents[step]) << "step " << step;
        // No live point comes between the stored ones.
        if (step == 0) UpdateXyPlot();
        EXPECT_EQ(gPoints.size(), points[step]) << "step " << step;
    }
    EXPECT_EQ(gReviewLoadState, 0) << "the plot has ended";
    // Sample 1000: A1 = 20000 of 65536 across, A2 = 45535 from the bottom.
    ASSERT_GE(gPoints.size(), 1001u);
    // Worked out, this is column 305 and row 152. Both divisions truncate, and the row is measured
    // from the top, hence the 65536 minus the code.
    EXPECT_EQ(gPoints[1000].x1, 1000 * 20000 / 65536);
    EXPECT_EQ(gPoints[1000].y1, 500 * (65536 - 45535) / 65536);
    DrawChannelPositionMarks();
    EXPECT_EQ(gPoints.size(), 2500u) << "an ended plot adds nothing";

    SetRecordingWordReader(RecordingSourceWord);
    gMemoryViewOn = 0;
    gReadSource = 0;
    gAcqDescriptor = descriptor;
    gWordsPerSample = 1;
    gComputingPercent = 0;
}

}  // namespace
