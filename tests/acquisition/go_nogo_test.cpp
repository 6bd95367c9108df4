// The template (GO/NO-GO) test: the band built from a reference trace, the
// default funnel and its file, and runs compared with the band.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "acquisition/memory_blocks.h"
#include "acquisition/sample_fifo.h"
#include "acquisition/template_test.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/ui_command.h"
#include "display/display_pages.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "support/captured_main_window.h"
#include "support/temp_root.h"
#include "ui/shell/ui_action_queue.h"

namespace {

// The code under test works on globals shared with the whole test program, so each test starts
// from one known configuration: a 1,000-point trace, both tolerances at 1, a band from 1 to 99
// percent, and channel 0. Only gSetup is put back afterwards; a test that alters another global
// not set here has to restore it itself.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        std::memset(&gSetup, 0, sizeof gSetup);
        // Created only when absent, so a mutex made by an earlier test is kept.
        if (!gUiActionMutex) gUiActionMutex = OsCreateMutex();
        gTraceLength = 1000;
        gTemplateTimeTolerance = 1;
        gTemplateAmplitudeTolerance = 1;
        gTemplateStartPercent = 1;
        gTemplateEndPercent = 99;
        gTemplateChannel = 0;
        gTemplatePhase = 0;
        gTemplateFailed = 0;
        gTemplateIndex = 0;
        gTraceHold = 0;
        // Channel 0 reads its raw words unchanged in the 16-bit scale.
        gCodeScale[0] = 1.0f;
        gCodeOffset[0] = 0.0f;
        gRecordedCodeScale[0] = 1.0f;
        gRecordedCodeOffset[0] = 0.0f;
        gScaleBottom[0] = 0.0f;
        gScaleTop[0] = 65536.0f;
        gGoNoGoTemplate = GoNoGoTemplate{};
    }
    void TearDown() override { gSetup = setup_; }

    // Writes column 0 of every ring row and leaves the other channels alone. The parameter is a
    // plain function pointer, so the lambdas passed in must not capture.
    static void FillChannel0(uint16_t (*value)(int row)) {
        for (int r = 0; r < kTraceRingRows; ++r) gTraceRing[r][0] = value(r);
    }
    SetupRecord setup_{};
};

// On a ramp rising 10 per row, the minimum of a window lies at its first point and the maximum at
// its last, so the limits reveal both window ends. For point 500 the lower limit is 20000 + 4910 -
// 655 = 24255 and the upper one 20000 + 5100 + 655 = 25755. The 655 is 1 percent of 65536,
// truncated.
TEST_F(TemplateTest, BandSpansTheAmplitudeToleranceOverTheTimeWindow) {
    FillChannel0([](int r) { return static_cast<uint16_t>(20000 + 10 * r); });
    // The expected limits are in raw words, which holds only while rescaling leaves them
    // unchanged.
    ASSERT_EQ(RescaleRawValue(0, 20000, 1), 20000);
    ComputeTemplateEnvelope();
    // A start at 1 percent leaves out the points below 10, and an end at 99 percent leaves out 991
    // and beyond. Both limits of such a point carry the mark.
    for (int i : {0, 9, 991, 999}) {
        EXPECT_EQ(gGoNoGoTemplate.LowerLimit[i], kPointNotTested) << i;
        EXPECT_EQ(gGoNoGoTemplate.UpperLimit[i], kPointNotTested) << i;
    }
    // Point j's band covers the reference points j - 9 .. j + 10, +- 655.
    for (int j : {10, 500, 989}) {
        EXPECT_EQ(gGoNoGoTemplate.LowerLimit[j], 20000 + 10 * (j - 9) - 655) << j;
        EXPECT_EQ(gGoNoGoTemplate.UpperLimit[j], 20000 + 10 * (j + 10) + 655) << j;
    }
}

// 0xFFF0 + 655 is 66175, which would wrap to 639 in 16 bits. The upper limit is held at 0xFFFE
// instead, so a tested point is not mistaken for an untested one.
TEST_F(TemplateTest, AFlatReferenceNearTheTopNeverReachesTheNotTestedMark) {
    FillChannel0([](int) { return static_cast<uint16_t>(0xFFF0); });
    ASSERT_EQ(RescaleRawValue(0, 0xFFF0, 1), 0xFFF0);
    ComputeTemplateEnvelope();
    EXPECT_EQ(gGoNoGoTemplate.UpperLimit[500], 0xFFFE);
    EXPECT_EQ(gGoNoGoTemplate.LowerLimit[500], 0xFFF0 - 655);
}

TEST_F(TemplateTest, WithoutAFileTheFunnelStandsAndAnEmptyFileIsLeft) {
    TempRoot root;
    LoadGoNoGoFile();
    EXPECT_EQ(gGoNoGoTemplate.LowerLimit[0], 0x7E00);
    EXPECT_EQ(gGoNoGoTemplate.UpperLimit[999], 0x8200 + 999);
    // The loaded flag is set even though no file was found, so it does not tell whether the band
    // came from a file.
    EXPECT_EQ(gTemplateLoaded, 1);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/FlashDisk/GONOGO.bin"));
    EXPECT_EQ(std::filesystem::file_size(root.path() + "/FlashDisk/GONOGO.bin"), 0u);
}

TEST_F(TemplateTest, TheFileIsWrittenWholeAndAFailedSaveKeepsThePreviousOne) {
    TempRoot root;
    gGoNoGoTemplate.LowerLimit[3] = 1234;
    ASSERT_EQ(SaveGoNoGoFile(), 0u);
    EXPECT_EQ(std::filesystem::file_size(root.path() + "/FlashDisk/GONOGO.bin"), 8000u);
    // The replacement cannot be written: the saved band stays.
    std::filesystem::create_directories(root.path() + "/FlashDisk/GONOGO.bin.tmp/x");
    // The non-empty directory occupies the temporary name the save needs. 999 differs from the
    // saved 1234, so the value loaded later tells which save reached the file.
    gGoNoGoTemplate.LowerLimit[3] = 999;
    EXPECT_NE(SaveGoNoGoFile(), 0u);
    // Clears the band in memory, so that 1234 can only come back from the file.
    gGoNoGoTemplate = GoNoGoTemplate{};
    LoadGoNoGoFile();
    EXPECT_EQ(gGoNoGoTemplate.LowerLimit[3], 1234);
}

// With gSetup zeroed no channel is displayed or recorded, so the extremes keep the starting values
// of an empty search: maximum 0 and minimum 0xFFFF. Even the widest band, 0 to 0xFFFE, excludes
// that minimum, and the point fails.
TEST_F(TemplateTest, NothingComparedMeansEveryTestedPointFails) {
    for (int i = 0; i < kTemplatePoints; ++i) {
        gGoNoGoTemplate.LowerLimit[i] = 0;
        gGoNoGoTemplate.UpperLimit[i] = 0xFFFE;
    }
    gTemplatePhase = 2;
    gTemplateIndex = 10;
    TemplateComparePoint(10);
    EXPECT_EQ(gGoNoGoTemplate.RowMax[10], 0);
    EXPECT_EQ(gGoNoGoTemplate.RowMin[10], 0xFFFF);
    EXPECT_EQ(gTemplateFailed, 1);
    EXPECT_EQ(gTemplateIndex, 11);
}

// Storing a row is enough to have it compared here: StoreTraceRow moves the template index from 0
// to 1 by itself. The word 50000 lies far above the upper limit of 100.
TEST_F(TemplateTest, ARepeatRunComparesEveryStoredRow) {
    ChannelSetAdd(&gSetup.DisplayedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    for (int i = 0; i < kTemplatePoints; ++i) gGoNoGoTemplate.UpperLimit[i] = 100;
    static uint16_t frame[kTraceRowWords] = {};
    frame[0] = 50000;
    gTraceSource = frame;
    ResetTracePeaks(frame);
    gTraceRingWriteIndex = 0;
    gTemplateRepeat = 1;
    gTemplatePhase = 2;
    StoreTraceRow();
    EXPECT_EQ(gTemplateFailed, 1);
    EXPECT_EQ(gTemplateIndex, 1);
    gTemplateRepeat = 0;  // outside a template run no row is compared
    StoreTraceRow();
    EXPECT_EQ(gTemplateIndex, 1);
    // Later tests expect the trace to be fed from the usual frame, not from this test's buffer.
    gTraceSource = gRawFrame;
}

// Entering the template view opens the trace screen on the stored run,
// 1,000 points long and positioned at its last point.
TEST_F(TemplateTest, EnteringTheTemplateViewStartsFromAnEmptySet) {
    // Every value set up here differs from the one expected after entry, so none of the checks can
    // pass on a value left untouched.
    ChannelSetAdd(&gTemplateDisplaySet, 7);
    gTemplateChannel = 7;
    gTraceLength = 500;
    gTraceHold = 0;
    gMenuScreen = 0;
    EnterGoNoGoMode();
    // Carries out what the entry queued for the user interface, so the checks see the finished
    // state.
    RunUiActions();
    EXPECT_EQ(gMenuScreen, 11) << "the trace screen";
    EXPECT_EQ(gTraceHold, 1) << "on the stored run";
    EXPECT_EQ(gTraceLength, 1000u);
    EXPECT_EQ(gTraceRingWriteIndex, 999);
    EXPECT_EQ(LoadTraceRingPosition().writeIndex, 999) << "the published position agrees";
    EXPECT_EQ(gTemplateChannel, 0);
    EXPECT_EQ(ChannelSetHasBit(gTemplateDisplaySet, 7), 0);
}

TEST_F(TemplateTest, TemplateChannelsAreToggledAndChecked) {
    // The result is 2 when no channel is selected, 1 when a selected channel is not recorded, and
    // 0 when the selection can be used.
    EXPECT_EQ(TemplateChannelsNotRecorded(), 2);
    ToggleTemplateChannel(3);
    EXPECT_EQ(TemplateChannelsNotRecorded(), 1);
    ChannelSetAdd(&gSetup.RecordedChannels, 3);
    EXPECT_EQ(TemplateChannelsNotRecorded(), 0);
    ToggleTemplateChannel(3);
    EXPECT_EQ(TemplateChannelsNotRecorded(), 2);
    // Toggling a channel number that does not exist selects nothing; otherwise the result would
    // change from 2 to 1.
    ToggleTemplateChannel(250);
    EXPECT_EQ(TemplateChannelsNotRecorded(), 2);
}

TEST_F(TemplateTest, OutsideASingleComparisonTheRunEnds) {
    // The phase is still 0 from SetUp, and the result is 1 with repeat off as well as on.
    gTemplateRepeat = 0;
    EXPECT_EQ(CompareWithGoNoGoTemplate(), 1);
    gTemplateRepeat = 1;
    EXPECT_EQ(CompareWithGoNoGoTemplate(), 1);
}

TEST_F(TemplateTest, APointPastTheBandIsNeverCompared) {
    ChannelSetAdd(&gSetup.DisplayedChannels, 0);
    ChannelSetAdd(&gSetup.RecordedChannels, 0);
    gTraceRing[5][0] = 100;
    // Indices on both sides of 0 to 999. The row is not judged, yet the index still advances by
    // one, so a negative index works its way up to the band.
    for (int32_t index : {-3, 1000, 5000}) {
        gTemplatePhase = 2;
        gTemplateFailed = 0;
        gTemplateIndex = index;
        TemplateComparePoint(5);
        EXPECT_EQ(gTemplateFailed, 0) << index;
        EXPECT_EQ(gTemplateIndex, index + 1);
    }
}

// The rows before the trigger are judged against the band's first 5 x p
// points, each against its own row.
struct PreTriggerCase {
    // Zero or a negative percentage means there are no rows before the trigger to judge.
    int8_t percent;
    int32_t index;       // gTemplateIndex afterwards
    uint8_t failed;
};

class PreTriggerTest : public TemplateTest, public ::testing::WithParamInterface<PreTriggerCase> {};

TEST_P(PreTriggerTest, ComparesTheSamePointsAsTheBand) {
    const PreTriggerCase& c = GetParam();
    // Every row's extremes lie at its own point's value; only point 150 is
    // out: a misaligned comparison fails elsewhere or misses it.
    for (int i = 0; i < kTemplatePoints; ++i) {
        gGoNoGoTemplate.LowerLimit[i] = static_cast<uint16_t>(1000 + i);
        // Equal limits make the band a single value that differs from point to point, so a shift
        // by even one row fails.
        gGoNoGoTemplate.UpperLimit[i] = static_cast<uint16_t>(1000 + i);
    }
    gTraceRingWriteIndex = 400;  // the trigger row
    // Five points per percent: 30 percent gives points 0 to 149 and just misses point 150, while
    // 31 percent gives 155 points and includes it.
    const int p = c.percent > 0 ? c.percent * 5 : 0;
    for (int i = 0; i < p; ++i) {
        // The p rows end just before the trigger row. With p = 155, point 0 is row 245 and point
        // 150 is row 395.
        const int row = 400 - p + i;
        gGoNoGoTemplate.RowMax[row] = static_cast<uint16_t>(1000 + i);
        gGoNoGoTemplate.RowMin[row] = static_cast<uint16_t>(1000 + i);
    }
    // With p at 150 or less, point 150 would fall on the trigger row or after it, outside the rows
    // judged here.
    if (p > 150) gGoNoGoTemplate.RowMax[400 - p + 150] = 5000;
    gSetup.PreTriggerPercent = c.percent;
    // A single step in phase 1 judges all the rows before the trigger and moves on to phase 2,
    // with the index at the next band point.
    gTemplatePhase = 1;
    TemplateCheckStep();
    EXPECT_EQ(gTemplatePhase, 2);
    EXPECT_EQ(gTemplateIndex, c.index);
    EXPECT_EQ(gTemplateFailed, c.failed);
}

INSTANTIATE_TEST_SUITE_P(Table, PreTriggerTest,
                         ::testing::Values(PreTriggerCase{10, 50, 0}, PreTriggerCase{30, 150, 0},
                                           PreTriggerCase{31, 155, 1}, PreTriggerCase{60, 300, 1},
                                           PreTriggerCase{-20, 0, 0}, PreTriggerCase{0, 0, 0}));

// Without a run recorded since start the template cannot be rebuilt: the
// user is told so and the band stays as it was.
TEST_F(TemplateTest, WithoutARecordedRunTheRebuildSaysSoAndKeepsTheBand) {
    CapturedMainWindow window;
    const uint32_t mark = gBlockTable.Mark;
    // A zero mark stands for no recorded run. The old value is put back at the end because the
    // block table is shared.
    gBlockTable.Mark = 0;
    gGoNoGoTemplate.UpperLimit[5] = 1234;
    UpdateGoNoGoTemplateIfLoaded();
    EXPECT_EQ(window.Count(kWmUser, kUiCommandErrorText), 1);
    EXPECT_EQ(gGoNoGoTemplate.UpperLimit[5], 1234);
    gBlockTable.Mark = mark;
}

// Values out of range do not all go to the nearest bound: a start of 100 becomes 99 but 250
// becomes 1, and a time tolerance of 201 becomes 1 while an amplitude of 60 is held at 50. The
// build writes the corrected values back to the globals.
TEST_F(TemplateTest, TolerancesAreBroughtIntoTheirRanges) {
    TempRoot root;
    // The names ending in an underscore are the values expected after the build.
    const struct { uint8_t time, amplitude, start, end; uint8_t time_, amplitude_, start_, end_; } cases[] = {
        {1, 1, 100, 150, 1, 1, 99, 100},
        {201, 60, 250, 99, 1, 50, 1, 99},
    };
    for (const auto& c : cases) {
        gTemplateTimeTolerance = c.time;
        gTemplateAmplitudeTolerance = c.amplitude;
        gTemplateStartPercent = c.start;
        gTemplateEndPercent = c.end;
        BuildGoNoGoTemplate();
        EXPECT_EQ(gTemplateTimeTolerance, c.time_);
        EXPECT_EQ(gTemplateAmplitudeTolerance, c.amplitude_);
        EXPECT_EQ(gTemplateStartPercent, c.start_);
        EXPECT_EQ(gTemplateEndPercent, c.end_);
    }
}

}  // namespace
