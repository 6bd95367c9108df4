/*
 * Checks how incoming frames become rows of the trace ring: which value of a column a row keeps,
 * and when a row is due. A simulated frame raises the frame count and calls BufferTraceSample,
 * which follows either the display time base or the period of a run; the tests count rows by how
 * far the write index moves. Columns are first opened from the current source by a reset, and
 * after that each one starts with a value left by the column before. All of this state is global,
 * so the fixture sets it up afresh, and tests with several cases repeat that per case.
 */
#include "acquisition/trace_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "acquisition/frame_records.h"
#include "acquisition/run_control.h"
#include "acquisition/sample_fifo.h"
#include "core/setup_record.h"

namespace {

// Display speed indexes: 20 ms, 50 ms, 100 ms and 1 s a division.
constexpr int kSpeed20ms = 23;
// A row is a hundredth of a division, here 500 µs, and a frame is 1 ms. The speeds thus give rows
// shorter than, equal to and longer than a frame.
constexpr int kSpeed50ms = 24;
constexpr int kSpeed100ms = 25;
constexpr int kSpeed1s = 28;
constexpr uint8_t kRunning = 2;

class TraceRing : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&gSetup, 0, sizeof gSetup);
        memset(gRawFrame, 0, sizeof gRawFrame);
        memset(gTraceRing, 0, sizeof gTraceRing);
        gAcquisitionState = 0;
        gLiveTraceRun = 0;
        gChartRunAcquisition = 0;
        gMemoryViewOn = 0;
        gTraceClockMode = 0;
        gTraceRowRequest = 0;
        gTraceSourceFixed = 0;
        gTraceSource = gRawFrame;
        gTraceRingWrapped = 0;
        gDisplaySpeedIndex = kSpeed100ms;
        gSamplePeriodUs = 1000.0f;
        ResetTraceLength();
        // This comes last because it opens the columns from gTraceSource, which must already point
        // at the cleared frame. It also releases gTraceHold, which is not set above.
        ResetTraceBuffer();
    }
    void TearDown() override { gAcquisitionState = 0; }

    // One frame through the chain's first member, as the hardware tick runs it.
    static void Frame() {
        gTraceFrameCount = gTraceFrameCount + 1;
        BufferTraceSample();
    }
    // Rows the frame stored.
    static int RowsOfFrame() {
        const int before = gTraceRingWriteIndex;
        Frame();
        // Adding the ring size keeps the difference positive across a wrap: from 998 to 2 gives 4
        // rows. It holds as long as a frame stores fewer than 1,000 rows.
        return (gTraceRingWriteIndex - before + kTraceRingRows) % kTraceRingRows;
    }
};

struct PeakCase {
    std::vector<uint16_t> values;  // the first one opens the column
    uint16_t stored;
    uint16_t nextColumn;  // min and max that open the next column
};

TEST_F(TraceRing, RowKeepsTheExtremeThatCameFirstAndTheLastOpensTheNextColumn) {
    const PeakCase cases[] = {
        {{10, 50, 5}, 50, 5},
        {{10, 5, 50}, 5, 50},
        {{77}, 77, 77},
        {{10, 10, 50, 50}, 10, 50},
        {{30, 20, 20, 40, 10}, 40, 10},
    };
    for (const PeakCase& c : cases) {
        gRawFrame[7] = c.values[0];
        ResetTracePeaks(gRawFrame);
        for (size_t i = 1; i < c.values.size(); ++i) TrackTracePeak(c.values[i], 7);
        // In {30, 20, 20, 40, 10} the minimum of 20 gives way to 10 only after 40 was reached. The
        // maximum therefore came first: 40 is stored and 10 opens the next column.
        EXPECT_EQ(TakeTracePeak(7), c.stored) << c.values.size() << " values from " << c.values[0];
        EXPECT_EQ(gColumnMin[7], c.nextColumn);
        EXPECT_EQ(gColumnMax[7], c.nextColumn);
    }
}

TEST_F(TraceRing, AnalysisModeComparesTheCodesAsSigned) {
    struct {
        uint8_t analysisMode;
        // 0x8000 is 32,768 unsigned, above 0x7FFF, but -32,768 signed, below it, so the two
        // extremes change places.
        uint16_t max, min;
    } const cases[] = {{0, 0x8000, 0x7FFF}, {1, 0x7FFF, 0x8000}};
    for (const auto& c : cases) {
        gSetup.AnalysisMode = c.analysisMode;
        gRawFrame[3] = 0x7FFF;
        ResetTracePeaks(gRawFrame);
        TrackTracePeak(0x8000, 3);
        EXPECT_EQ(gColumnMax[3], c.max) << "analysis mode " << int(c.analysisMode);
        EXPECT_EQ(gColumnMin[3], c.min) << "analysis mode " << int(c.analysisMode);
    }
}

TEST_F(TraceRing, LogicPulseShorterThanAColumnIsShownForOneRow) {
    gRawFrame[kTraceLogicWord] = 0x0100;
    ResetTracePeaks(gRawFrame);
    TrackTraceLogicWord(0x0101);
    TrackTraceLogicWord(0x0100);
    // The word ends the column as it began, so a comparison of the two ends alone would lose the
    // pulse.
    EXPECT_EQ(TakeTraceLogicChanges(), 0x0101) << "bit 0 pulsed inside the column";
    TrackTraceLogicWord(0x0100);
    EXPECT_EQ(TakeTraceLogicChanges(), 0x0100) << "and is back to 0 in the next row";
}

TEST_F(TraceRing, ThousandthRowWrapsTheWriteIndex) {
    for (int row = 0; row < kTraceRingRows - 1; ++row) StoreTraceRow();
    EXPECT_EQ(gTraceRingWriteIndex, kTraceRingRows - 1);
    EXPECT_EQ(gTraceRingWrapped, 0);
    StoreTraceRow();
    EXPECT_EQ(gTraceRingWriteIndex, 0);
    EXPECT_EQ(gTraceRingWrapped, 1);
}

// What a row must hold, worked out from the column's values alone: the
// extreme reached first (a value equal to the opening one is no new
// extreme), the other one opening the next column.
std::vector<uint16_t> ExpectedRows(uint16_t opening, const std::vector<std::vector<uint16_t>>& columns) {
    std::vector<uint16_t> rows;
    uint16_t carry = opening;
    for (const std::vector<uint16_t>& column : columns) {
        // The carried value takes part as index 0, so a row can still show an extreme left over
        // from the column before.
        std::vector<uint16_t> seq{carry};
        seq.insert(seq.end(), column.begin(), column.end());
        size_t firstMax = 0, firstMin = 0;
        // Strict comparisons keep the first of equal values. A flat column leaves both indexes at
        // 0, and either branch below then gives the same value.
        for (size_t i = 1; i < seq.size(); ++i) {
            if (seq[i] > seq[firstMax]) firstMax = i;
            if (seq[i] < seq[firstMin]) firstMin = i;
        }
        // With 10 carried into {50, 5}, the maximum is at index 1 and the minimum at 2, so 50 is
        // stored and 5 carried on.
        rows.push_back(firstMax > firstMin ? seq[firstMin] : seq[firstMax]);
        carry = firstMax > firstMin ? seq[firstMax] : seq[firstMin];
    }
    return rows;
}

uint16_t Signal(int frame, int channel) {
    const double period = channel == 0 ? 37.3 : 11.0;
    // The result stays between 10,000 and 50,000, so the cast loses nothing. Neither period
    // divides evenly into ten-frame columns, so the extremes fall at changing places in them.
    return static_cast<uint16_t>(lround(30000 + 20000 * sin(2 * M_PI * frame / period + channel)));
}

TEST_F(TraceRing, RowsHoldEachColumnsExtremesAtTwoDisplayTimeBases) {
    struct {
        int speedIndex;
        int framesPerRow;
    } const cases[] = {{kSpeed100ms, 1}, {kSpeed1s, 10}};
    const int kChannels[] = {0, 203};
    for (const auto& c : cases) {
        SetUp();
        gDisplaySpeedIndex = c.speedIndex;
        for (int channel : kChannels) gRawFrame[channel] = Signal(0, channel);
        // A second reset is needed once the values of frame 0 are in place; otherwise the columns
        // would open with the zeros from SetUp.
        ResetTraceBuffer();
        // 600 frames store at most 600 rows, fewer than the ring holds, so ring row n is also
        // expected row n.
        constexpr int kFrames = 600;
        // A row is stored at frame 1, then every framesPerRow frames; its
        // column ends with the frame that stores it.
        std::vector<std::vector<std::vector<uint16_t>>> columns(2, std::vector<std::vector<uint16_t>>(1));
        for (int frame = 1; frame <= kFrames; ++frame) {
            const bool rowDue = (frame - 1) % c.framesPerRow == 0;
            for (int k = 0; k < 2; ++k) {
                gRawFrame[kChannels[k]] = Signal(frame, kChannels[k]);
                columns[k].back().push_back(gRawFrame[kChannels[k]]);
                if (rowDue) columns[k].emplace_back();
            }
            ASSERT_EQ(RowsOfFrame(), rowDue ? 1 : 0) << "speed " << c.speedIndex << " frame " << frame;
        }
        for (int k = 0; k < 2; ++k) {
            // The last column is still open.
            columns[k].pop_back();
            const std::vector<uint16_t> expected = ExpectedRows(Signal(0, kChannels[k]), columns[k]);
            ASSERT_EQ(static_cast<int>(expected.size()), gTraceRingWriteIndex);
            for (size_t row = 0; row < expected.size(); ++row) {
                ASSERT_EQ(gTraceRing[row][kChannels[k]], expected[row])
                    << "speed " << c.speedIndex << " channel " << kChannels[k] << " row " << row;
            }
        }
    }
}

TEST_F(TraceRing, RowsShorterThanAFrameAreStoredTogether) {
    gDisplaySpeedIndex = kSpeed20ms;  // 200 µs a row
    EXPECT_EQ(RowsOfFrame(), 4) << "three in the doubling at 200, 400 and 800 µs, one after";
    // The next row is due at 2.6, so frame 2 stores nothing and frame 3 stores the next group.
    EXPECT_FLOAT_EQ(static_cast<float>(gTraceNextRowDue), 1 + 1.6f);
    EXPECT_EQ(RowsOfFrame(), 0);
    EXPECT_EQ(RowsOfFrame(), 4);
}

TEST_F(TraceRing, TimeBaseHoldsAfterDaysWithoutAReset) {
    gDisplaySpeedIndex = kSpeed1s;
    // The next row is still due at 0, far behind this count, yet missed rows are not made up: 30
    // frames store one row each at the first, eleventh and twenty-first. A 32-bit float moves in
    // steps of 256 at this size, too coarse to time rows ten frames apart.
    gTraceFrameCount = 3000000000u;  // 35 days of frames
    int rows = 0;
    for (int frame = 0; frame < 30; ++frame) rows += RowsOfFrame();
    EXPECT_EQ(rows, 3);
}

TEST_F(TraceRing, HalfMillisecondRowsAverageFiveHundredMicroseconds) {
    gDisplaySpeedIndex = kSpeed50ms;
    int rows = 0;
    for (int frame = 0; frame < 100; ++frame) rows += RowsOfFrame();
    EXPECT_EQ(rows, 200);
}

TEST_F(TraceRing, RunTimeBaseKeepsItsScheduleAndCatchesUpAtMostElevenRows) {
    gAcquisitionState = kRunning;
    gSamplePeriodUs = 2000.0f;
    gTraceFrameCount = 40;  // the first row of the run restarts the count
    EXPECT_EQ(RowsOfFrame(), 1);
    EXPECT_EQ(gTraceFrameCount, 0u);
    EXPECT_EQ(gTraceRowCount, 1u);
    const int expected[] = {0, 1, 0, 1, 0, 1};
    // Row n of the run is due at frame 2n, so frames 2, 4 and 6 store one each.
    for (int rows : expected) EXPECT_EQ(RowsOfFrame(), rows);
    gTraceFrameCount = gTraceFrameCount + 30;  // a stall
    // The count goes from 6 to 36 and this frame makes it 37. The rows due at 8 to 36 are 15, of
    // which eleven are stored now.
    EXPECT_EQ(RowsOfFrame(), kTraceCatchUpRows);
    // Four rows are left over and frame 38 makes one more due. Frame 39 then has none and frame 40
    // has one.
    EXPECT_EQ(RowsOfFrame(), 5) << "the rest of the 16 rows the stall made due";
    EXPECT_EQ(RowsOfFrame(), 0);
    EXPECT_EQ(RowsOfFrame(), 1);
}

TEST_F(TraceRing, RunShownLiveFollowsTheDisplayTimeBase) {
    struct {
        uint8_t liveTrace, chartAcquisition;
        int rows;  // in ten frames
    } const cases[] = {
        {0, 0, 5},  // the run's own 2 ms rows
        {1, 0, 1},  // one row a screen's hundredth at 1 s a division
        {0, 1, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        gAcquisitionState = kRunning;
        gSamplePeriodUs = 2000.0f;
        gDisplaySpeedIndex = kSpeed1s;
        gLiveTraceRun = c.liveTrace;
        gChartRunAcquisition = c.chartAcquisition;
        int rows = 0;
        // On the run's own time base the first frame stores a row and restarts the count; the nine
        // after it pass 2, 4, 6 and 8, five rows in all. On the display time base the second row
        // is due only ten frames after the first.
        for (int frame = 0; frame < 10; ++frame) rows += RowsOfFrame();
        EXPECT_EQ(rows, c.rows) << int(c.liveTrace) << int(c.chartAcquisition);
    }
}

TEST_F(TraceRing, DisplayTimeBaseGates) {
    struct {
        uint8_t hold, memoryView, memoryMode, clockMode;
        bool request;
        int rows;
    } const cases[] = {
        {0, 0, 0, 0, false, 1},
        {1, 0, 0, 0, false, 0},  // held
        {0, 1, 1, 0, false, 0},  // the memory view of a memory run
        {0, 1, 0, 0, false, 1},
        {0, 0, 0, 1, false, 0},  // rows only on request
        {0, 0, 0, 1, true, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        // The hold has to be set after SetUp, whose buffer reset would clear it.
        gTraceHold = c.hold;
        gMemoryViewOn = c.memoryView;
        gSetup.AcquisitionModeOn = c.memoryMode;
        gTraceClockMode = c.clockMode;
        if (c.request) RequestTraceRow();
        EXPECT_EQ(RowsOfFrame(), c.rows) << int(c.hold) << int(c.memoryView) << int(c.memoryMode)
                                         << int(c.clockMode) << c.request;
    }
}

TEST_F(TraceRing, ResetTraceBufferRestartsTheRingFromTheSource) {
    for (int frame = 0; frame < 5; ++frame) Frame();
    gRawFrame[9] = 1234;
    gRawFrame[kTraceLogicWord] = 0x0F0F;
    // The hold is set, and the frames above have moved the index and the count, so the zeros
    // expected below can only come from the reset.
    gTraceHold = 1;
    ResetTraceBuffer();
    EXPECT_EQ(gTraceRingWriteIndex, 0);
    EXPECT_EQ(gTraceFrameCount, 0u);
    EXPECT_EQ(gTraceNextRowDue, 0.0);
    EXPECT_EQ(gTraceHold, 0);
    EXPECT_EQ(gColumnMin[9], 1234);
    EXPECT_EQ(gColumnMax[9], 1234);
    EXPECT_EQ(gColumnLogic, 0x0F0F);
}

}  // namespace
