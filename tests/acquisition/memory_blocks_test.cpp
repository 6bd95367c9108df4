// Memory blocks and the review of stored runs: runs stored by the run engine
// into blocks of the acquisition memory, selected, clamped and loaded back
// into the trace ring, and descriptors that bring anything at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "acquisition/acq_memory.h"
#include "acquisition/acquisition_states.h"
#include "acquisition/acquisition_tick.h"
#include "acquisition/memory_blocks.h"
#include "acquisition/run_control.h"
#include "acquisition/review_flags.h"
#include "acquisition/run_programming.h"
#include "acquisition/trace_ring.h"
#include "core/channel_scale.h"
#include "core/setup_record.h"
#include "display/display_pages.h"
#include "display/trace_column.h"
#include "display/trace_view.h"
#include "core/setting_actions.h"
#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"
#include "core/instrument_locks.h"
#include "power_analysis/epa_setup.h"
#include "storage/end_of_recording.h"
#include "storage/recording_calls.h"

namespace {

constexpr uint32_t kMemoryWords = 1024;
constexpr int32_t kSoftwareSpeed = 20;

class MemoryBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        setup_ = gSetup;
        std::memset(&gSetup, 0, sizeof gSetup);
        gSetup.AcquisitionModeOn = 1;
        gSetup.SamplingSpeedIndex = kSoftwareSpeed;
        ChannelSetAdd(&gSetup.RecordedChannels, 0);
        gAcqMemoryWords = kMemoryWords;
        AllocateAcqStatusRecord();
        AllocateAcqMemoryWindow();
        gAcquisitionState = kAcqIdle;
        gBlockCountCode = 0;
        gCurrentBlock = 255;
        gAllBlocksUsed = 0;
        gLastBlockIndex = 0;
        gShownBlockCount = 0;
        gReadSource = 0;
        gReferenceMode = 0;
        gBlockTable = BlockTable{};
        gTraceLength = 1000;
        gReviewScale = 1e9;
        gReviewWindowStart = 0;
        gReviewWindowLength = 1e9;
        gReviewLoadState = 0;
        gReviewLoaded = 0;
        gReviewHalted = 0;
        gCurrentScreen = kTraceScreen;
        gTraceRingWriteIndex = 0;
    }
    void TearDown() override {
        gSetup = setup_;
        gAcquisitionState = kAcqIdle;
        gReadSource = 0;
        SetRecordingWordReader(RecordingSourceWord);
    }

    // One memory run through the run engine: its block, its set-up, the
    // samples stored by the tick's store step, its end filed in the table.
    static void StoreRun(uint16_t first, int samples) {
        ClampSpeedIndex(kSoftwareSpeed);
        AdvanceMemoryBlock();
        SetUpAcquisitionRun(1);
        gTriggerPosition = gAcqWritePosition;
        for (int s = 0; s < samples; ++s) {
            gOutputSample[0] = static_cast<uint16_t>(first + s);
            StoreSampleToMemory();
        }
        gAcquisitionState = kAcqIdle;
        FinishMemoryRecording();
        FileRunBlock();
    }

    SetupRecord setup_{};
};

TEST_F(MemoryBlocksTest, SixRunsInFourBlocksMapOldestToNewest) {
    gSetup.MemoryBlocks = 2;
    for (int run = 0; run < 6; ++run) StoreRun(static_cast<uint16_t>(100 * (run + 1)), 10);
    EXPECT_EQ(gAllBlocksUsed, 1);
    EXPECT_EQ(gCurrentBlock, 1);
    EXPECT_EQ(gLastBlockIndex, 3);
    EXPECT_EQ(gBlockTable.Mark, kBlockMarkRun);
    // Logical 0 is the oldest run kept (run 3 in physical block 2), logical
    // 3 the newest (run 6 in physical block 1).
    const struct { uint8_t logical; uint8_t physical; uint16_t first; } cases[] = {
        {0, 2, 300}, {1, 3, 400}, {2, 0, 500}, {3, 1, 600}};
    for (const auto& c : cases) {
        gShownBlockCount = c.logical;
        SelectMemoryBlock(0);
        EXPECT_EQ(gViewBlock, c.physical) << int(c.logical);
        EXPECT_EQ(gBlockNumberShown, c.logical + 1);
        EXPECT_EQ(gWordsPerSample, 1);
        gReviewLoaded = 0;
        RebuildReviewTrace(0);
        EXPECT_EQ(gTraceRing[0][0], c.first) << int(c.logical);
        EXPECT_EQ(gTraceRing[1][0], c.first) << "one sample a row: 256 samples over 1,000 rows";
        EXPECT_EQ(gTraceRing[4][0], c.first + 1);
    }
}

// A run of n channels and the logic inputs, stored by the tick's store step
// and read back by the review: every channel's samples come back in their
// own column, and the logic word only where the run stored it (not beside
// exactly 16 channels).
TEST_F(MemoryBlocksTest, EveryChannelReadsBackBesideTheLogicWordOrWithoutIt) {
    struct Case {
        int channels;
        uint8_t wordsPerSample;
        bool logicStored;
    };
    for (const Case& c : {Case{15, 16, true}, Case{16, 16, false}, Case{17, 18, true}}) {
        SetUp();
        gSetup.RecordedChannels = ChannelSet{};
        for (int channel = 0; channel < c.channels; ++channel) ChannelSetAdd(&gSetup.RecordedChannels, 10 + channel);
        gSetup.LogicEnabled = 1;
        gSetup.LogicChannelCount = 4;
        ClampSpeedIndex(kSoftwareSpeed);
        AdvanceMemoryBlock();
        SetUpAcquisitionRun(1);
        ASSERT_EQ(gWordsPerSample, c.wordsPerSample) << c.channels;
        const int samples = static_cast<int>(kMemoryWords / c.wordsPerSample);
        for (int s = 0; s < samples; ++s) {
            for (int channel = 0; channel < c.channels; ++channel) {
                gOutputSample[10 + channel] = static_cast<uint16_t>(1000 * channel + s);
            }
            gOutputLogicWord = static_cast<uint16_t>(0xA000 + s);
            StoreSampleToMemory();
        }
        gAcquisitionState = kAcqIdle;
        FinishMemoryRecording();
        FileRunBlock();
        // The next run's setup leaves the stored one as it was recorded.
        gSetup.LogicEnabled = 0;
        SelectMemoryBlock(0);
        EXPECT_EQ(gWordsPerSample, c.wordsPerSample) << c.channels;
        RebuildReviewTrace(0);
        for (int row : {0, 500, 990}) {
            const int s = static_cast<int>(static_cast<int64_t>(samples) * row / 1000);
            for (int channel = 0; channel < c.channels; ++channel) {
                ASSERT_EQ(gTraceRing[row][10 + channel], 1000 * channel + s) << c.channels << " channels, row " << row;
            }
            if (c.logicStored) {
                EXPECT_EQ(gTraceRing[row][kLogicWordChannel], 0xA000 + s) << c.channels;
            }
        }
        TearDown();
    }
}

// The trigger's time from the start of the window shown, and the grid's
// phases from it: the trace grid is drawn relative to the trigger.
TEST_F(MemoryBlocksTest, TheGridPhasesAreTheTriggersTimeIntoTheWindow) {
    struct Case {
        double start, length;   // of the window, per cent of the run
        int trigger;            // sample
        double triggerSamples;  // into the window, in samples of the run
    };
    const Case cases[] = {{0, 100, 300, 300}, {0, 100, 1000, 1000}, {25, 50, 700, 700 - 256}};
    for (const Case& c : cases) {
        StoreRun(0, 1024);
        gBlockTable.Blocks[0].TriggerPosition = static_cast<uint64_t>(c.trigger);
        gReviewWindowStart = c.start / 100 * gReviewScale;
        gReviewWindowLength = c.length / 100 * gReviewScale;
        SelectMemoryBlock(0);
        const double period = DescriptorPeriodUs(gAcqDescriptor);
        ASSERT_GT(period, 0.0);
        const double expected = c.triggerSamples * period;
        EXPECT_NEAR(gTriggerTimeInWindow, expected, expected * 1e-5) << c.trigger;
        const double division = gTimePerDivision;
        const double quarter = gTimeQuarterDivision;
        ASSERT_GT(division, 0.0);
        EXPECT_NEAR(gGridPhaseDivision, std::fmod(expected, division), division * 1e-4) << c.trigger;
        EXPECT_NEAR(gGridPhaseSub, std::fmod(expected, quarter), quarter * 1e-3) << c.trigger;
        SetUp();
    }
}

TEST_F(MemoryBlocksTest, ABlockNumberPastTheRunsIsClamped) {
    gSetup.MemoryBlocks = 3;
    StoreRun(10, 5);
    StoreRun(20, 5);
    EXPECT_EQ(gLastBlockIndex, 1);
    SelectBlockForReview(5);
    EXPECT_EQ(gShownBlockCount, 1);
    EXPECT_EQ(gBlockNumberShown, 2);
    EXPECT_EQ(gViewBlock, 1);
    SelectBlockForReview(0);
    EXPECT_EQ(gBlockNumberShown, 1);
}

TEST_F(MemoryBlocksTest, AReferenceBlockIsNotOverwritten) {
    gSetup.MemoryBlocks = 1;
    StoreRun(1, 5);
    StoreRun(2, 5);
    gReferenceMode = 1;
    gReferenceBlockNumber = 1;
    ComputeReferenceBlock();
    EXPECT_EQ(gReferenceBlock, 0);
    gReferenceCountdown = 1;
    StoreRun(3, 5);  // would take block 0, the reference: it takes block 1
    EXPECT_EQ(gCurrentBlock, 1);
    const uint64_t kept = gBlockTable.Blocks[0].EndPosition;
    EXPECT_EQ(kept, 5u);
}

TEST_F(MemoryBlocksTest, ASmallWindowEndsTheStepMachineAtOnce) {
    StoreRun(7, 900);
    SelectMemoryBlock(0);
    gReviewWindowLength = gReviewScale * 800.0 / 1024.0;  // 800 samples
    RequestReviewLoad();
    StepReviewLoad();
    EXPECT_EQ(gReviewLoadState, 0);
    EXPECT_EQ(gReviewLoaded, 1);
}

TEST_F(MemoryBlocksTest, ALinearBlockEndsTheQuickLoadAtItsLastSample) {
    StoreRun(1, 300);
    SelectMemoryBlock(0);
    EXPECT_EQ(gStoredLast, 300u);
    RebuildReviewTrace(0);
    // Row 293 reads sample trunc(1,024 x 293 / 1,000) = 300, past the run.
    EXPECT_EQ(gTraceRingWriteIndex, 293);
    EXPECT_EQ(gTraceRing[292][0], 1 + 299);
}

TEST_F(MemoryBlocksTest, AWrappedBlockIsReadFromItsOldestSample) {
    StoreRun(0, 1030);  // 1,024 samples a block: the first six overwritten
    EXPECT_EQ(gBlockTable.Blocks[0].MemoryState, 1);
    SelectMemoryBlock(0);
    EXPECT_EQ(gStoredFirst, 6u);
    RebuildReviewTrace(0);
    EXPECT_EQ(gTraceRing[0][0], 6);
    EXPECT_EQ(gTraceRing[999][0], 6 + 1022);
}

// 25,000,000 samples of two words in a stand-in recording source: every
// word tells its row, so that what each step reads is visible.
uint16_t RowOfWord(uint8_t, uint64_t index) { return static_cast<uint16_t>(index / 50000); }

class ReviewStepsTest : public MemoryBlocksTest {
protected:
    void SetUp() override {
        MemoryBlocksTest::SetUp();
        SetRecordingWordReader(RowOfWord);
        gReadSource = 1;
        gLoadedFileDescriptor = AcqDescriptor{};
        gLoadedFileDescriptor.RecordedChannels.Words[0] = 0x3;
        gLoadedFileDescriptor.EndPosition = 50000000;
        gAcqSampleCount = 25000000;
        SelectMemoryBlock(0);
        ResetTraceBuffer();
        RequestReviewLoad();
        StepReviewLoad();
    }
};

TEST_F(ReviewStepsTest, ADeclinedLoadHaltsTheStepsUntilAnotherBlockIsChosen) {
    ASSERT_EQ(gReviewLoadState, 4);
    gReviewHalted = 1;
    StepReviewLoad();
    StepReviewLoad();
    EXPECT_EQ(gReviewLoadState, 0) << "the load is dropped";
    EXPECT_EQ(gReviewWordsLoaded, 0u);
    RequestReviewLoad();
    StepReviewLoad();
    EXPECT_EQ(gReviewLoadState, 0) << "and a new request does not start";
    // The same block again keeps the halt; another one lifts it.
    SelectBlockForReview(1);
    EXPECT_EQ(gReviewHalted, 1);
    gLastBlockIndex = 1;
    SelectBlockForReview(2);
    EXPECT_EQ(gReviewHalted, 0);
    RequestReviewLoad();
    StepReviewLoad();
    EXPECT_NE(gReviewLoadState, 0) << "the load runs again";
}

TEST_F(ReviewStepsTest, EachStepReadsAtMostItsBoundAndARowTakesFourSteps) {
    ASSERT_EQ(gWordsPerSample, 2);
    ASSERT_EQ(gReviewSpanWords, 50000000u);
    ASSERT_EQ(gReviewLoadState, 4);
    StepReviewLoad();  // the first chunk seeds the column
    EXPECT_EQ(gReviewLoadState, 5);
    EXPECT_EQ(gReviewWordsLoaded, 0u);
    for (int row = 0; row < 3; ++row) {
        const uint64_t words[] = {16000, 16000, 16000, 2000};
        for (int step = 0; step < 4; ++step) {
            const uint64_t before = gReviewWordsLoaded;
            StepReviewLoad();
            EXPECT_EQ(gReviewWordsLoaded - before, words[step]) << row << "/" << step;
            EXPECT_EQ(gReviewRowsLoaded, step < 3 ? row : row + 1) << row << "/" << step;
        }
    }
    EXPECT_EQ(gTraceRingWriteIndex, 3);
    // A row keeps the extreme that came first in its column, which opens
    // at the value the row before ended with.
    EXPECT_EQ(gTraceRing[2][1], 1);
}

TEST_F(ReviewStepsTest, ThePartialResultIsRedrawnAtMostEveryTwoSeconds) {
    const uint32_t now = OsGetTickCount();
    gReviewStartTick = now;
    StepReviewLoad();
    StepReviewLoad();
    EXPECT_EQ(gReviewStartTick, now);
    gReviewStartTick = now - kReviewRedrawMs - 1;
    StepReviewLoad();
    EXPECT_NE(gReviewStartTick, now - kReviewRedrawMs - 1);
    EXPECT_LE(gReviewStartTick - now, 1000u);
}

TEST_F(ReviewStepsTest, LeavingTheTraceScreenStopsAfterTheChunk) {
    StepReviewLoad();
    gCurrentScreen = 3;
    StepReviewLoad();
    EXPECT_EQ(gReviewLoadState, 0);
}

// A descriptor from a file or a stored block may bring anything: the review
// stays inside the block and its numbers stay finite.
struct BadDescriptor {
    const char* name;
    uint64_t end;
    uint64_t trigger;
    float period;
    uint8_t memoryState;
    uint32_t channels;
};

class BadDescriptorTest : public MemoryBlocksTest, public ::testing::WithParamInterface<BadDescriptor> {};

TEST_P(BadDescriptorTest, ReviewStaysInsideTheBlock) {
    const BadDescriptor& c = GetParam();
    gSetup.MemoryBlocks = 2;
    gBlockCountCode = 2;
    gBlockTable.Mark = kBlockMarkRun;
    AcqDescriptor& d = gBlockTable.Blocks[1];
    d.EndPosition = c.end;
    d.TriggerPosition = c.trigger;
    d.SamplePeriodUs = c.period;
    d.MemoryState = c.memoryState;
    memset(d.RecordedChannels.Words, 0, sizeof d.RecordedChannels.Words);
    d.RecordedChannels.Words[0] = c.channels;
    d.RecordedChannels.Words[6] = c.channels;  // up to channel 223
    d.RawFactor[0] = std::numeric_limits<float>::quiet_NaN();
    d.range[1] = std::numeric_limits<float>::infinity();
    gCurrentBlock = 1;
    gLastBlockIndex = 1;
    gShownBlockCount = 1;
    SelectMemoryBlock(1);
    EXPECT_GE(gStoredFirst, gAcqStartPosition);
    EXPECT_LT(gStoredFirst, gAcqEndPosition + 1);
    EXPECT_GE(gStoredLast, gAcqStartPosition);
    EXPECT_LE(gStoredLast, gAcqEndPosition);
    EXPECT_TRUE(std::isfinite(gSamplePeriodUs));
    EXPECT_TRUE(std::isfinite(gTriggerTimeInWindow));
    EXPECT_TRUE(std::isfinite(gCodeScale[0]));
    RebuildReviewTrace(0);
    RequestReviewLoad();
    for (int step = 0; step < 50 && gReviewLoadState != 0; ++step) StepReviewLoad();
    EXPECT_LT(gTraceRingWriteIndex, kTraceRingRows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadDescriptorTest,
    ::testing::Values(BadDescriptor{"EndFarPastTheBlock", UINT64_MAX, UINT64_MAX, 1000.0f, 0, 1},
                      BadDescriptor{"EndBeforeTheBlock", 3, 0, 1000.0f, 1, 1},
                      BadDescriptor{"PeriodNotANumber", 300, 0, std::numeric_limits<float>::quiet_NaN(), 1, 3},
                      BadDescriptor{"PeriodInfinite", 300, 0, std::numeric_limits<float>::infinity(), 0, 3},
                      BadDescriptor{"PeriodNegative", 300, 0, -5.0f, 0, 3},
                      BadDescriptor{"PeriodPastTheFloats", 300, 0, 3.0e38f, 0, 1},
                      BadDescriptor{"AnyMemoryState", 400, 12, 1.0f, 200, 0xFFFFFFFF},
                      BadDescriptor{"NothingRecorded", 280, 0, 1.0f, 1, 0}),
    [](const ::testing::TestParamInfo<BadDescriptor>& info) { return info.param.name; });

TEST_F(MemoryBlocksTest, TheEndOfABlockFilesItAndRequestsItsReview) {
    gSetup.MemoryBlocks = 1;
    ClampSpeedIndex(kSoftwareSpeed);
    AdvanceMemoryBlock();
    AdvanceMemoryBlock();  // block 1: words 512 .. 1,023
    SetUpAcquisitionRun(1);
    for (int s = 0; s < 400; ++s) {
        gOutputSample[0] = static_cast<uint16_t>(s);
        StoreSampleToMemory();
    }
    gTriggerPosition = 612;
    gAcquisitionState = kAcqPostTrigger;
    gReviewWindowStart = 3e8;
    gReviewLoadState = 0;
    FinalizeAcquisitionBlock();
    const uint64_t end = gBlockTable.Blocks[1].EndPosition;
    const uint64_t trigger = gBlockTable.Blocks[1].TriggerPosition;
    EXPECT_EQ(end, 512u + 400u);
    EXPECT_EQ(trigger, 612u);
    EXPECT_EQ(gReviewWindowStart, 0.0);
    EXPECT_EQ(gReviewLoadState, 0) << "fewer samples than rows: the quick load shows them";
    for (int s = 400; s < 1200; ++s) StoreSampleToMemory();  // the block wraps
    EXPECT_EQ(gBlockTable.Blocks[1].MemoryState, 1);
    FinalizeAcquisitionBlock();
    EXPECT_EQ(gReviewLoadState, 1);
}

TEST_F(MemoryBlocksTest, TheAnalysisBlockCheckNeedsItsMark) {
    gBlockTable.Mark = kBlockMarkRun;
    EXPECT_EQ(CompareEpaBlockSetup(), 2);
    gBlockTable.Mark = kBlockMarkAnalysis;
    gViewBlock = 3;
    gBlockTable.Blocks[3].EndPosition = 77;
    EXPECT_EQ(CompareEpaBlockSetup(), 0);
    const uint64_t end = gAcqDescriptor.EndPosition;
    EXPECT_EQ(end, 77u);
}

TEST_F(MemoryBlocksTest, ClampedWindowStaysInsideTheScale) {
    const struct { double start; double length; double start_; double length_; } cases[] = {
        {-5.0, 1e8, 0.0, 1e8},
        {2e9, 10.0, 1e9 - 1.0, 1.0},
        {5e8, 9e8, 5e8, 5e8},
        {std::nan(""), std::nan(""), 0.0, 1e9},
    };
    for (const auto& c : cases) {
        gReviewWindowStart = c.start;
        gReviewWindowLength = c.length;
        ClampReviewWindow();
        EXPECT_DOUBLE_EQ(gReviewWindowStart, c.start_);
        EXPECT_DOUBLE_EQ(gReviewWindowLength, c.length_);
    }
}

// The acquisition key during a run whose trace is shown live switches to
// the memory view: the trace screen on the F(t) kind, the run's own data,
// only the channels the run stores, and the run's block (not the one viewed
// before) loaded into the ring with the progressive load asked for. A file run has no block to show: its
// screen and ring are left alone.
TEST_F(MemoryBlocksTest, TheMemoryViewShowsTheRunsBlockOnTheTraceScreen) {
    OsMutex* const saved = gDataMutex;
    if (!gDataMutex) gDataMutex = OsCreateMutex();
    gSetup.MemoryBlocks = 1;
    StoreRun(100, 200);
    StoreRun(500, 200);
    // Set up since, but not in the stored run.
    ChannelSetAdd(&gSetup.RecordedChannels, 3);
    struct Case {
        uint8_t toFile;
        bool shown;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        gSetup.RecordToFile = c.toFile;
        gSetup.DisplayView = 2;
        gMenuScreen = 0;
        gShowingLiveData = 0;
        gReviewLoadState = 0;
        gReviewLoaded = 0;
        gDisplayChannelSet = ChannelSet{};
        ChannelSetAdd(&gDisplayChannelSet, 7);
        std::memset(gTraceRing, 0, sizeof gTraceRing);
        // The older run was the one viewed before.
        gViewBlock = 0;
        SwitchToMemoryMode();
        EXPECT_EQ(gSetup.DisplayView, 0) << int(c.toFile);
        EXPECT_EQ(gShowingLiveData, 1) << int(c.toFile);
        EXPECT_EQ(gMenuScreen == kTraceScreen, c.shown) << int(c.toFile);
        EXPECT_EQ(gTraceRing[0][0] == 500, c.shown) << int(c.toFile);
        EXPECT_EQ(gReviewLoadState == 1, c.shown) << int(c.toFile);
        EXPECT_EQ(ChannelSetHasBit(gDisplayChannelSet, 0), c.shown) << "the stored channel";
        EXPECT_NE(ChannelSetHasBit(gDisplayChannelSet, 7), c.shown) << "a channel the run does not store";
        EXPECT_FALSE(ChannelSetHasBit(gDisplayChannelSet, 3)) << int(c.toFile);
    }
    gMenuScreen = 0;
    if (saved != gDataMutex) OsDestroyMutex(gDataMutex);
    gDataMutex = saved;
}

}  // namespace
