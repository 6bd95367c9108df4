// The display controls: the time base clamps and the time per sample, the
// freeze with its unrolled ring, the source selection and the rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "acquisition/acq_descriptor.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/run_control.h"
#include "acquisition/sweep_capture.h"
#include "acquisition/trace_ring.h"
#include "core/channel_set.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/display_controls.h"
#include "display/display_pages.h"
#include "display/trace_bitmaps.h"
#include "display/trace_column.h"
#include "display/trace_renderer.h"
#include "display/trace_view.h"
#include "core/setting_actions.h"

namespace {

// Drives the display's control functions through the globals they share and checks the working
// time base index, sample period, ring, colours and screen state they leave. The setup holds a
// stored index, the rebuild functions load it into the working index, and applying the time base
// clamps that index and derives the period and the axis from it. Freezing puts the ring in time
// order, and resuming starts it from row 0. The fixture saves the setup, clears it and resets the
// view before each test, then restores it afterwards, because these globals outlive a test. The
// last tests rebuild over stained bitmaps and from two threads at once.
class DisplayControls : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        memset(&gSetup, 0, sizeof gSetup);
        InitLegacyScreen();
        AllocateTraceBitmaps();
        gTraceLength = kTraceRingRows;
        gAcquisitionState = kAcqIdle;
        gChartRunState = 0;
        gMemoryViewOn = 0;
        gTraceClockMode = 0;
        // The hold is flipped by ToggleDisplayHold, so a test that freezes the screen needs it to
        // start at 0.
        gTraceHold = 0;
        gSweepMode = 0;
        gAnalysisTraceSource = 0;
        ResetTraceView();
    }
    // The modes are cleared and the setup put back before ResetTraceView, so the view is reset
    // against the restored state. Index 25 and 1000 us are a matching pair: that index gives that
    // period.
    void TearDown() override {
        gTraceHold = 0;
        gMemoryViewOn = 0;
        gSweepMode = 0;
        gAnalysisTraceSource = 0;
        gSetup = setup_;
        ResetTraceView();
        gDisplaySpeedIndex = 25;
        gSamplePeriodUs = 1000.0f;
    }
    SetupRecord setup_;
};

// The working index before the call, the analysis mode, and the index the clamp must leave.
struct ClampCase {
    int32_t stored;
    uint8_t analysis;
    int32_t expected;
};

TEST_F(DisplayControls, WorkingIndexIsBroughtIntoRange) {
    // The lower limit is 25, or 23 in analysis mode, and the upper is 38. An index somewhat too
    // large, such as 40 or 68, drops to 38, but 69 and 70 fall back to the lower limit, as do -3
    // and 20. With analysis on, 24 is already in range and stays.
    const ClampCase cases[] = {
        {70, 0, 25}, {70, 1, 23}, {69, 0, 25}, {68, 0, 38}, {40, 0, 38}, {38, 0, 38},
        {20, 0, 25}, {20, 1, 23}, {24, 1, 24}, {25, 0, 25}, {-3, 0, 25},
    };
    for (const ClampCase& c : cases) {
        gSetup.AnalysisMode = c.analysis;
        gDisplaySpeedIndex = c.stored;
        ApplyDisplayTimeBase();
        EXPECT_EQ(gDisplaySpeedIndex.load(), c.expected) << c.stored << " analysis " << int(c.analysis);
    }
}

TEST_F(DisplayControls, SamplePeriodIsATenthOfTheScreenPerSample) {
    // The ring has 1000 rows, so 1000 us per sample makes a 1 s screen with 100 ms to each tenth.
    // Index 28 gives 10000 us, a 10 s screen.
    const struct {
        int32_t index;
        float us;
    } cases[] = {{25, 1000.0f}, {28, 10000.0f}};
    for (const auto& c : cases) {
        gDisplaySpeedIndex = c.index;
        ApplyDisplayTimeBase();
        EXPECT_FLOAT_EQ(gSamplePeriodUs.load(), c.us) << c.index;
    }
    // A trace driven by the chart counts one millisecond a row.
    gTraceClockMode = 1;
    // The same index gave 10000 us a moment ago, so 1000 here shows that the clock mode overrides
    // the index.
    gDisplaySpeedIndex = 28;
    ApplyDisplayTimeBase();
    EXPECT_FLOAT_EQ(gSamplePeriodUs.load(), 1000.0f);
}

// The chart page opens with RestartDisplay, whose layout runs before the
// time base is applied: the columns' time must follow the period applied
// after it, not the one the memory view left (a tenth of a microsecond).
TEST_F(DisplayControls, TheTimeAxisFollowsTheAppliedPeriod) {
    // Divisions are in microseconds and are a tenth of the screen: 1000 us x 1000 rows / 10 =
    // 100000 for index 25.
    const struct {
        uint32_t index;
        double division;
    } cases[] = {{25, 100000.0}, {28, 1000000.0}};
    for (const auto& c : cases) {
        // A stale period on purpose: were the axis left as the layout computed it, the screen
        // would span about 102 us instead of 1 s.
        gSamplePeriodUs = 0.1024f;
        gSetup.DisplayTimeBaseIndex = c.index;
        RestartDisplay();
        ApplyDisplayTimeBase();
        const double screen = static_cast<double>(gSamplePeriodUs.load()) * gTraceLength;
        // The time per column is the screen's duration spread over the plot width, accepted within
        // a thousandth.
        EXPECT_NEAR(gTimePerColumn, screen / gPlotWidth, 1e-3 * screen / gPlotWidth) << c.index;
        EXPECT_DOUBLE_EQ(gTimePerDivision, c.division) << c.index;
    }
}

TEST_F(DisplayControls, TheSettingStoresTheClampedIndex) {
    gDisplaySpeedIndex = 40;
    // This path goes from the working index to the setup: 40 is clamped to 38 and the clamped
    // value is what gets stored. InitDisplayTimeBase below goes the other way.
    ApplyDisplayTimeBaseSetting();
    EXPECT_EQ(gSetup.DisplayTimeBaseIndex, 38u);
    // The rebuild takes the setup's index again.
    gSetup.DisplayTimeBaseIndex = 27;
    InitDisplayTimeBase();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 27);
}

TEST_F(DisplayControls, InitRaisesAShortIndexOnlyWhileARunIsOn) {
    // 22 is below both lower limits. It passes untouched with no run, is raised to 25 once a run
    // is armed and to 23 when analysis is on as well. The run state stays 2 to the end, so the
    // last step shows that the memory view takes precedence over it.
    gSetup.DisplayTimeBaseIndex = 22;
    InitDisplayTimeBase();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 22);
    gChartRunState = 2;  // armed
    InitDisplayTimeBase();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 25);
    gSetup.AnalysisMode = 1;
    InitDisplayTimeBase();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 23);
    // The stored view keeps the setup's index.
    gMemoryViewOn = 1;
    InitDisplayTimeBase();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 22);
}

TEST_F(DisplayControls, UnrollPutsTheOldestRowFirst) {
    for (int r = 0; r < kTraceRingRows; ++r) {
        // Each word encodes its row and place, so after the move a value tells which old row it
        // came from and whether the whole row moved with it.
        for (int w = 0; w < kTraceRowWords; ++w) gTraceRing[r][w] = static_cast<uint16_t>(r * 7 + w);
    }
    // Row 300 is the newest, so the oldest is 301. New row n takes old row (n + 301) % 1000: 0
    // takes 301, 698 takes 999, 699 takes 0 and 999 takes 300.
    SetTraceRingWriteIndex(300);
    gTraceRingWrapped = 1;
    UnrollDisplayRing();
    EXPECT_EQ(gTraceRing[0][0], 301 * 7);
    EXPECT_EQ(gTraceRing[0][244], 301 * 7 + 244);
    EXPECT_EQ(gTraceRing[999][0], 300 * 7);
    EXPECT_EQ(gTraceRing[698][0], 999 * 7);
    EXPECT_EQ(gTraceRing[699][5], 0 * 7 + 5);
    // Once the rows are in order the ring no longer counts as wrapped and its newest row is the
    // last, 999. A second unroll under the old flag and index would rotate the rows again.
    EXPECT_EQ(gTraceRingWrapped.load(), 0);
    EXPECT_EQ(LoadTraceRingPosition().writeIndex, 999);
}

TEST_F(DisplayControls, FreezingAWrappedRingUnrollsItAndResumingRunsLive) {
    for (int r = 0; r < kTraceRingRows; ++r) gTraceRing[r][0] = static_cast<uint16_t>(r);
    SetTraceRingWriteIndex(300);
    gTraceRingWrapped = 1;
    gSamplePeriodUs = 1000.0f;
    ToggleDisplayHold();
    EXPECT_EQ(gTraceHold.load(), 1);
    EXPECT_EQ(gTraceRing[0][0], 301);
    EXPECT_EQ(gTraceRing[999][0], 300);
    // With no run the frozen screen is the stored acquisition.
    EXPECT_EQ(gAcqDescriptor.RunFlag, 1);
    // The descriptor now covers the whole ring, 1000 samples at the period set above, so the
    // frozen picture can be looked at like a stored run.
    EXPECT_EQ(gAcqDescriptor.EndPosition, 1000u);
    EXPECT_FLOAT_EQ(gAcqDescriptor.SamplePeriodUs, 1000.0f);
    ToggleDisplayHold();
    EXPECT_EQ(gTraceHold.load(), 0);
    // Going live starts writing at row 0 again instead of carrying on from the unrolled end.
    EXPECT_EQ(LoadTraceRingPosition().writeIndex, 0);
}

TEST_F(DisplayControls, FreezingAnUnwrappedRingLeavesItsRows) {
    for (int r = 0; r < kTraceRingRows; ++r) gTraceRing[r][0] = static_cast<uint16_t>(r);
    SetTraceRingWriteIndex(300);
    // Without a wrap the rows up to the write index are already oldest first, and rotating them
    // would put rows from beyond the index in front.
    gTraceRingWrapped = 0;
    ToggleDisplayHold();
    EXPECT_EQ(gTraceRing[0][0], 0);
    EXPECT_EQ(gTraceRing[300][0], 300);
}

TEST_F(DisplayControls, SourceSelectionAndColours) {
    // Channel 3 gets the same colour as the background, which would make its trace invisible. The
    // raw getter still returns it, while the drawing getter swaps in the grid colour.
    gSetup.color[3] = 0x00FF00;
    gSetup.BackgroundColour = 0x00FF00;
    gSetup.GridColour = 0x808080;
    gSetup.AnalysisItemColour[2] = 0x123456;
    SelectDisplaySource();
    EXPECT_EQ(gAnalysisTraceSource.load(), 0);
    EXPECT_EQ(GetRawTraceColour(3), 0x00FF00u);
    EXPECT_EQ(GetTraceColour(3), 0x808080u);  // the background colour shows as grid
    // Analysis outside the stored view: channel colours, index raised to 23.
    gSetup.AnalysisMode = 1;
    // Selecting the source also clamps the working index: 20 is under the analysis minimum of 23.
    gDisplaySpeedIndex = 20;
    SelectDisplaySource();
    EXPECT_EQ(gAnalysisTraceSource.load(), 0);
    EXPECT_EQ(gDisplaySpeedIndex.load(), 23);
    // The stored view of an analysis draws item colours, items from 1.
    gMemoryViewOn = 1;
    SelectDisplaySource();
    EXPECT_EQ(gAnalysisTraceSource.load(), 1);
    // Items count from 1, so trace 3 reads colour entry 2. Traces 0 and 61 have no item behind
    // them and get the grid colour.
    EXPECT_EQ(GetRawTraceColour(3), 0x123456u);
    EXPECT_EQ(GetRawTraceColour(0), 0x808080u);
    EXPECT_EQ(GetRawTraceColour(61), 0x808080u);
}

TEST_F(DisplayControls, ShownReadoutCount) {
    gSetup.ReadoutCount = 3;
    SetShownReadoutCount();
    EXPECT_EQ(gShownReadoutCount.load(), 3);
    // The count drops to 0 for view 1 and for an analysis outside the memory view, while the setup
    // keeps its 3. It returns as soon as the stored view is on.
    gSetup.DisplayView = 1;
    SetShownReadoutCount();
    EXPECT_EQ(gShownReadoutCount.load(), 0);
    gSetup.DisplayView = 0;
    gSetup.AnalysisMode = 1;
    SetShownReadoutCount();
    EXPECT_EQ(gShownReadoutCount.load(), 0);
    gMemoryViewOn = 1;
    SetShownReadoutCount();
    EXPECT_EQ(gShownReadoutCount.load(), 3);
}

TEST_F(DisplayControls, RestartPutsBackARememberedKindAndShowsTheTraceScreen) {
    gSetup.DisplayView = 2;
    // The remembered kind replaces the current view 2 with view 0 and is then cleared, so the next
    // restart does not apply it again.
    gDisplayKindMemory = 1;  // F(t)
    gSetup.DisplayTimeBaseIndex = 28;
    gMenuScreen = 0;
    RestartDisplay();
    EXPECT_EQ(gSetup.DisplayView, 0);
    EXPECT_EQ(gDisplayKindMemory, 0);
    EXPECT_EQ(gMenuScreen, 11);
    EXPECT_EQ(gDisplaySpeedIndex.load(), 28);
    // The rebuilding mark must be down again when the call returns.
    EXPECT_EQ(gDisplayRebuilding.load(), 0);
}

TEST_F(DisplayControls, RefreshDoesNothingInTheStoredView) {
    gMemoryViewOn = 1;
    gMenuScreen = 0;
    // Screen 0 is a marker here: it stays while the stored view is on and becomes 11, the trace
    // screen, when the refresh really runs.
    RefreshDisplay();
    EXPECT_EQ(gMenuScreen, 0);
    gMemoryViewOn = 0;
    RefreshDisplay();
    EXPECT_EQ(gMenuScreen, 11);
}

TEST_F(DisplayControls, KindsSetTheXyFlag) {
    SelectXyDisplay();
    EXPECT_EQ(gSetup.DisplayView, 1);
    EXPECT_EQ(gSetup.DisplayKind, 1);
    gSetup.DisplayView = 0;
    // DisplayKind follows from DisplayView, so after the view is changed by hand it is out of date
    // until this call.
    ApplyDisplayKind();
    EXPECT_EQ(gSetup.DisplayKind, 0);
}

TEST_F(DisplayControls, StoredTraceScreenHoldsTheRecordedChannels) {
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 5);
    // The fixture does not clear the descriptor, so channels left by an earlier test are removed
    // first. The setup lists channels 0 and 5, the run just 5.
    memset(&gAcqDescriptor.RecordedChannels, 0, sizeof gAcqDescriptor.RecordedChannels);
    gAcqDescriptor.RecordedChannels.Words[0] = 1u << 5;
    gSetup.DisplayView = 2;
    gSetup.ReadoutCount = 2;
    ShowStoredTraceScreen();
    EXPECT_EQ(gTraceHold.load(), 1);
    EXPECT_EQ(gSetup.DisplayView, 0);
    EXPECT_EQ(gShownReadoutCount.load(), 2);
    EXPECT_EQ(LoadTraceRingPosition().writeIndex, 0);
    // Only what the stored run recorded is drawn.
    EXPECT_EQ(ChannelSetHasBit(gDisplayChannelSet, 5), 1);
    EXPECT_EQ(ChannelSetHasBit(gDisplayChannelSet, 0), 0);
}

// The second way in starts from a fresh view: the old sweep and the
// working index out of range are gone before the screen is shown again.
TEST_F(DisplayControls, StoredTraceScreenAfterResetStartsFromAFreshView) {
    gAcqDescriptor.RecordedChannels.Words[0] = 1u;
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    SetTraceRingWriteIndex(300);
    gTraceRingWrapped = 1;
    // Out of range, so a fresh view has to clamp it to 25, which also brings the period to 1000
    // us.
    gDisplaySpeedIndex = 70;
    gSweepCaptured = 1;
    gTraceHold = 0;
    gMenuUiState = 0;
    ShowStoredTraceScreenAfterReset();
    EXPECT_EQ(gDisplaySpeedIndex.load(), 25);
    EXPECT_FLOAT_EQ(gSamplePeriodUs.load(), 1000.0f);
    EXPECT_EQ(gSweepCaptured.load(), 0);
    EXPECT_EQ(gTraceHold.load(), 1);
    EXPECT_EQ(gTraceRingWrapped.load(), 0);
    EXPECT_EQ(LoadTraceRingPosition().writeIndex, 0);
    EXPECT_EQ(gMenuUiState, 8);
    EXPECT_EQ(ChannelSetHasBit(gDisplayChannelSet, 0), 1);
    // TearDown leaves this global alone, so the test puts it back itself.
    gMenuUiState = 0;
}

// The page timer's thread and the main thread rebuild and freeze together.
// A rebuild keeps nothing of the picture before it: a live chart starts
// blank, a held one shows the ring's rows redrawn and no pixel of the
// stained screen it was rebuilt over.
TEST_F(DisplayControls, ARebuildKeepsNothingOfThePictureBeforeIt) {
    for (int c = 0; c < 4; ++c) {
        ChannelSetAdd(&gSetup.RecordedChannels, c);
        // The colours are non-zero and differ from both stains, so a drawn pixel can be told from
        // a blank one and from a leftover.
        gSetup.color[c] = 0x203040u * static_cast<uint32_t>(c + 1);
        gSetup.thickness[c] = 2;
    }
    RestartDisplay();
    ApplyDisplayTimeBase();
    for (int row = 0; row < 60; ++row) {
        // StoreTraceRow moves the ring on, so the write index is read again for each row before
        // the samples go in. The cast lets large sums wrap within 16 bits.
        const int w = LoadTraceRingPosition().writeIndex % kTraceRingRows;
        for (int c = 0; c < kTraceLogicWord; ++c) gTraceRing[w][c] = static_cast<uint16_t>(row * 997 + c * 263);
        StoreTraceRow();
    }
    constexpr uint32_t kDrawStain = 0xFFABCDEFu;
    constexpr uint32_t kShowStain = 0xFF123456u;
    const size_t pixels = static_cast<size_t>(gTraceBitmapStride) * gTraceBitmapHeight;
    struct Case {
        uint8_t hold;
        bool redrawn;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        // Each bitmap is filled completely with its own stain, so a pixel the rebuild failed to
        // touch still carries it and is counted.
        std::fill(gTraceDrawBitmap, gTraceDrawBitmap + pixels, kDrawStain);
        std::fill(gTraceShowBitmap, gTraceShowBitmap + pixels, kShowStain);
        gTraceHold = c.hold;
        RebuildDisplay();
        // The pointers are read after the rebuild, so the counts use the bitmaps the globals name
        // at that moment.
        const uint32_t* draw = gTraceDrawBitmap;
        const uint32_t* show = gTraceShowBitmap;
        EXPECT_EQ(std::count(draw, draw + pixels, kDrawStain), 0) << "hold " << int{c.hold};
        EXPECT_EQ(std::count(show, show + pixels, kShowStain), 0) << "hold " << int{c.hold};
        // A blank pixel is 0. The live chart must leave just those in the draw bitmap, while the
        // held one must show at least one redrawn pixel.
        const bool drawnOn = std::any_of(draw, draw + pixels, [](uint32_t p) { return p != 0; });
        EXPECT_EQ(drawnOn, c.redrawn) << "hold " << int{c.hold};
    }
}

// The interleaving differs from run to run, so the test asks for an end without deadlock and an
// index within the normal limits of 25 to 38, not for one exact state.
TEST_F(DisplayControls, TwoThreadsRebuildAndToggleTogether) {
    std::thread other([] {
        for (int i = 0; i < 50; ++i) {
            ToggleDisplayHold();
            ApplyDisplayTimeBaseSetting();
        }
    });
    for (int i = 0; i < 50; ++i) {
        RestartDisplay();
        UpdateScrollingTrace();
    }
    // Joined first, so that no thread is still changing the index while it is checked.
    other.join();
    EXPECT_GE(gDisplaySpeedIndex.load(), 25);
    EXPECT_LE(gDisplaySpeedIndex.load(), 38);
}

}  // namespace
