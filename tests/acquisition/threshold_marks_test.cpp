// Threshold levels against the displayed range of a channel.
#include <gtest/gtest.h>

#include <vector>

#include "acquisition/run_control.h"
#include "acquisition/threshold_marks.h"
#include "acquisition/trigger_conditions.h"
#include "core/channel_scale.h"
#include "acquisition/trace_column.h"
#include "acquisition/trace_view.h"
#include "core/legacy_drawing.h"
#include "core/setup_record.h"
#include "display/trace_bitmaps.h"
#include "display/trace_renderer.h"
#include "tests/ui/chart/chart_screen_setup.h"

namespace {

constexpr int kChannel = 3;

struct Case {
    const char* name;
    float bottom, top, s1, s2;
    uint8_t analysisMode;
    uint8_t memoryView;
    // Expected codes are (level - bottom) / (top - bottom) * 65,536: -5 on a scale of -10 to 10
    // gives 5 / 20 * 65,536 = 16,384. A level on or beyond an edge, or a scale without a span,
    // gives kNoThreshold.
    uint16_t raw1, raw2;
};

TEST(ThresholdMarks, LevelsInsideTheRangeOnly) {
    const Case cases[] = {
        {"middle and a quarter", -10, 10, 0, -5, 0, 0, 32768, 16384},
        {"on the edges: none", -10, 10, -10, 10, 0, 0, kNoThreshold, kNoThreshold},
        {"outside: none", 0, 100, 150, -1, 0, 0, kNoThreshold, kNoThreshold},
        {"empty range: none", 5, 5, 5, 5, 0, 0, kNoThreshold, kNoThreshold},
        {"analysis mode: none", -10, 10, 0, 5, 1, 0, kNoThreshold, kNoThreshold},
        {"analysis mode in memory view", -10, 10, 0, 5, 1, 1, 32768, 49152},
    };
    // The EXPECT checks do not end the test, so the setup is restored even after a mismatch. An
    // ASSERT in the loop would leave the changed setup to later tests.
    const SetupRecord saved = gSetup;
    for (const Case& c : cases) {
        gScaleBottom[kChannel] = c.bottom;
        gScaleTop[kChannel] = c.top;
        SetSetupThreshold(gSetup, kChannel, 0, c.s1);
        SetSetupThreshold(gSetup, kChannel, 1, c.s2);
        gSetup.AnalysisMode = c.analysisMode;
        gMemoryViewOn = c.memoryView;
        UpdateChannelThresholdMarks(kChannel);
        EXPECT_EQ(gThresholdsRaw[kChannel][0], c.raw1) << c.name;
        EXPECT_EQ(gThresholdsRaw[kChannel][1], c.raw2) << c.name;
        // The code is kept for a line that is switched off; only an enabled line gets a row.
        EXPECT_EQ(gThresholdRows[kChannel][0], kNoThreshold) << "line not enabled: " << c.name;
    }
    gSetup = saved;
    gMemoryViewOn = 0;
}

TEST(ThresholdMarks, TheLogicWordAndNumbersPastTheTableHaveNone) {
    // The planted 1 shows that the update clears the logic word's entry instead of just skipping
    // it.
    gThresholdsRaw[244][0] = 1;
    UpdateChannelThresholdMarks(244);
    EXPECT_EQ(gThresholdsRaw[244][0], kNoThreshold);
    UpdateChannelThresholdMarks(245);  // nothing written past the table
    UpdateChannelThresholdMarks(-1);
}

TEST(ThresholdMarks, LineRowsInTheChannelsBandWhereTheViewShowsThem) {
    struct Case {
        const char* name;
        uint8_t view, moreY, inView, enabled, xChannel;
        uint16_t row;
    };
    // S1 at the middle of the range, the channel in band 2 of 2 over 400 rows.
    const Case cases[] = {
        {"chart, shown channel", 0, 0, 1, 1, 0, 300},
        {"chart, line not enabled", 0, 0, 1, 0, 0, kNoThreshold},
        {"chart, channel not shown", 0, 0, 0, 1, 0, kNoThreshold},
        {"XY, several Y channels", 1, 1, 1, 1, 0, 300},
        {"XY, one Y channel: the X channel only", 1, 0, 1, 1, 0, kNoThreshold},
        {"XY, one Y channel, the X channel", 1, 0, 0, 1, kChannel, 300},
    };
    const SetupRecord saved = gSetup;
    gPlotHeight = 400;
    // The channel in the lower of two screens, rows 201..398: its middle is row 300.
    const ChartScreenSetup screens({kChannel - 1, kChannel}, 2, 400.0f);
    gScaleBottom[kChannel] = -10;
    gScaleTop[kChannel] = 10;
    SetSetupThreshold(gSetup, kChannel, 0, 0);
    // 20 lies above the top of 10, so S2 gets no row although its line is enabled in each case.
    SetSetupThreshold(gSetup, kChannel, 1, 20);
    // This is not the tested channel, so a row below cannot come from kChannel being the cursor's
    // channel.
    gSetup.CursorChannel = 1;
    for (const Case& c : cases) {
        gSetup.DisplayView = c.view;
        gSetup.MoreYChannels = c.moreY;
        gSetup.XChannel = c.xChannel;
        // The set is emptied for each case, or a channel added earlier would stay in it. The last
        // case leaves kChannel out and still expects row 300: with one Y channel, XChannel decides
        // and not the set.
        gDisplayChannelSet = ChannelSet{};
        if (c.inView) ChannelSetAdd(&gDisplayChannelSet, kChannel);
        SetupThresholdEnable(gSetup, kChannel, 0) = c.enabled;
        SetupThresholdEnable(gSetup, kChannel, 1) = 1;
        UpdateChannelThresholdMarks(kChannel);
        // The code does not follow the view: it stays at 32,768 even where the line has no row.
        EXPECT_EQ(gThresholdsRaw[kChannel][0], 32768) << c.name;
        EXPECT_EQ(gThresholdRows[kChannel][0], c.row) << c.name;
        EXPECT_EQ(gThresholdRows[kChannel][1], kNoThreshold) << "outside the range: " << c.name;
    }
    gSetup = saved;
    gPlotHeight = kMaxPlotHeight;
}

TEST(ThresholdMarks, AnnotationFlagOnlyInPanelMode) {
    const uint8_t mode = gSetup.EditionPanelMode;
    gSetup.EditionPanelMode = 0;
    // The flag starts set so that clearing it in mode 0 can be seen; the second call then has to
    // set it again.
    gTraceAnnotationFlag = 1;
    UpdateAnnotationFlag();
    EXPECT_EQ(gTraceAnnotationFlag, 0);
    gSetup.EditionPanelMode = 2;
    UpdateAnnotationFlag();
    EXPECT_EQ(gTraceAnnotationFlag, 1);
    gSetup.EditionPanelMode = mode;
}

TEST(ThresholdMarks, XyThresholdLinesAreDottedColumnsInsideTheBitmap) {
    const SetupRecord saved = gSetup;
    // The renderer gets a bare pointer into this vector, so the pointer is reset before the vector
    // goes out of scope.
    std::vector<uint32_t> shown(1024 * 600, 0);
    gTraceShowBitmap = shown.data();
    gTraceBitmapStride = 1024;
    gTraceBitmapHeight = 600;
    gPlotWidth = 1024;
    gPlotHeight = 600;
    gSetup.DisplayView = 1;
    gSetup.CursorChannel = kChannel;
    gSetup.color[kChannel] = 0x0000FF;   // red
    gScaleBottom[kChannel] = 0;
    gScaleTop[kChannel] = 4;
    SetSetupThreshold(gSetup, kChannel, 0, 1);   // a quarter: column 256
    // 4 of 4 would map to column 1,024, one past the last column of the bitmap.
    SetSetupThreshold(gSetup, kChannel, 1, 4);   // on the top: no line
    SetupThresholdEnable(gSetup, kChannel, 0) = 1;
    SetupThresholdEnable(gSetup, kChannel, 1) = 1;
    DrawChannelTraces();
    int lit = 0;
    for (int row = 0; row < 600; ++row) {
        for (int column = 0; column < 1024; ++column) {
            if (shown[row * 1024 + column] == 0) continue;
            ++lit;
            EXPECT_EQ(column, 256);
            EXPECT_EQ(row % 2, 0);
            // The setup holds red in its low byte, while the bitmap has it in bits 16 to 23 below
            // an opaque alpha byte, so 0x0000FF is drawn as 0xFFFF0000.
            EXPECT_EQ(shown[row * 1024 + column], 0xFFFF0000u);
        }
    }
    // The loop checks only lit pixels and would pass on an empty bitmap. The count closes that
    // gap: every second one of 600 rows is 300.
    EXPECT_EQ(lit, 300);
    gTraceShowBitmap = nullptr;
    gSetup = saved;
}

}  // namespace
