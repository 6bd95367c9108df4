/*
 * Checks the simulated converter behind the battery input: a voltage is set in millivolts, read
 * back as a raw count, and turned into a voltage again with the channel's scale. Each test starts
 * and ends with a board reset, because the board's state is shared by the whole program.
 */
#include <gtest/gtest.h>

#include "platform/board/board.h"

namespace {

constexpr int kBatteryChannel = 2;

class BoardAdcTest : public ::testing::Test {
protected:
    void SetUp() override { BoardReset(); }
    void TearDown() override { BoardReset(); }
};

TEST_F(BoardAdcTest, BatteryChannelReadsThroughTheDivider) {
    struct Case {
        uint32_t millivolts;
        int raw;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {3700, 3700}, {12000, 12000}, {65535, 65535},
        {65536, 65535}, {4294967295u, 65535},  // the converter saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millivolts);
        BoardSetBatteryMillivolts(c.millivolts);
        EXPECT_EQ(BoardBatteryMillivolts(), c.millivolts);
        EXPECT_EQ(BoardAdcRead(kBatteryChannel), c.raw);
    }
}

// 11340 counts of 100 microvolts are 1134000 microvolts at the input; times 10 for the divider and
// over 1000, that is 11340 millivolts.
TEST_F(BoardAdcTest, CountTimesScaleTimesDividerGivesTheBattery) {
    BoardSetBatteryMillivolts(11340);
    uint64_t count = uint64_t(BoardAdcRead(kBatteryChannel));
    uint64_t inputMicrovolts = count * BoardAdcScaleMicrovolts(kBatteryChannel);
    EXPECT_EQ(inputMicrovolts * 10 / 1000, 11340u);
}

TEST_F(BoardAdcTest, ResetGivesTheDefaultBattery) {
    BoardSetBatteryMillivolts(3000);
    BoardReset();
    EXPECT_EQ(BoardBatteryMillivolts(), 12000u);
    EXPECT_EQ(BoardAdcRead(kBatteryChannel), 12000);
}

TEST_F(BoardAdcTest, OnlyTheBatteryChannelExists) {
    EXPECT_EQ(BoardAdcScaleMicrovolts(kBatteryChannel), 100u);
    // For a channel that does not exist, a read gives -1 and the scale is 0, so 0 counts stays a
    // valid reading.
    for (int channel : {-1, 0, 1, 3, 7, 100}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(BoardAdcRead(channel), -1);
        EXPECT_EQ(BoardAdcScaleMicrovolts(channel), 0u);
    }
}

}  // namespace
