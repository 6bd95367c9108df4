/*
 * Checks that the board keeps a target for each of its eight clocks and one scaling state, and
 * that a reset clears them all. A clock number out of range is ignored when written and reads as
 * 0.
 */
#include <gtest/gtest.h>

#include "platform/board/board.h"

namespace {

constexpr int kClockCount = 8;

// A different target for every clock, so that a mix-up shows.
uint32_t Target(int clock) { return 1000u * uint32_t(clock + 1); }

class BoardClockTest : public ::testing::Test {
protected:
    void SetUp() override { BoardReset(); }
    void TearDown() override { BoardReset(); }
};

TEST_F(BoardClockTest, ClockTargetsAreRecordedPerClock) {
    BoardSetClockScalingState(2);
    for (int clock = 0; clock < kClockCount; ++clock) BoardSetClockTarget(clock, Target(clock));
    BoardSetClockTarget(8, 99);   // no such clock
    BoardSetClockTarget(-1, 99);
    EXPECT_EQ(BoardClockScalingState(), 2);
    // Read only after all the writes, including the two refused ones, so a write that landed on
    // another clock would show.
    for (int clock = 0; clock < kClockCount; ++clock) {
        EXPECT_EQ(BoardClockTarget(clock), Target(clock)) << clock;
    }
    EXPECT_EQ(BoardClockTarget(8), 0u);
    EXPECT_EQ(BoardClockTarget(-1), 0u);

    BoardReset();
    EXPECT_EQ(BoardClockScalingState(), 0);
    for (int clock = 0; clock < kClockCount; ++clock) {
        EXPECT_EQ(BoardClockTarget(clock), 0u) << clock;
    }
}

}  // namespace
