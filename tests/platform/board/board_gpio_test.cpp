/*
 * Checks the simulated GPIO pins: direction, levels, alternate function, pad setting, write count
 * and edge interrupts. A pin has two sources for its level: BoardWritePin sets the latch that an
 * output reads back, and BoardSetInputLevel sets the outside level that an input reads. A change
 * of the outside level can signal an OsEvent attached to the pin. The board keeps using that event
 * until it is detached or the board is reset, so the tests do one or the other before destroying
 * it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/board/board.h"
#include "platform/os/os_sync.h"

namespace {

class BoardGpioTest : public ::testing::Test {
protected:
    void SetUp() override { BoardReset(); }
    void TearDown() override { BoardReset(); }
};

TEST_F(BoardGpioTest, ResetBringsEveryPinToItsPowerOnState) {
    // Each of these pins is moved away from its power-on state in direction, function and pad
    // setting. Pin 2, checked below, is left alone and shows that untouched pins look the same
    // after a reset.
    for (int pin : {1, kPinPowerKey, kPinPowerHold, kPinModelInput, 200}) {
        BoardSetPinAlternateFunction(pin, 3, kGpioOutput);
        BoardSetPadSetting(pin, 7);
        BoardWritePin(pin, 1);
    }
    BoardSetInputLevel(1, 0);
    BoardReset();
    for (int pin : {1, 2, kPinPowerKey, kPinPowerHold, kPinModelInput, 200}) {
        SCOPED_TRACE(pin);
        EXPECT_EQ(BoardPinDirection(pin), kGpioInput);
        EXPECT_EQ(BoardReadPin(pin), 1);
        EXPECT_EQ(BoardPinAlternateFunction(pin), 0);
        EXPECT_EQ(BoardPadSetting(pin), 0);
        EXPECT_EQ(BoardPinWriteCount(pin), 0u);
    }
}

TEST_F(BoardGpioTest, PinsOutsideTheModuleAreIgnored) {
    // 0 and 201 lie directly beside the valid range of 1 to 200, where an index that is off by one
    // would land on a neighbour.
    for (int pin : {-1, 0, 201, 1000}) {
        SCOPED_TRACE(pin);
        BoardSetPinAlternateFunction(pin, 3, kGpioOutput);
        BoardSetPadSetting(pin, 7);
        BoardWritePin(pin, 1);
        EXPECT_FALSE(BoardSetInputLevel(pin, 0));
        // A pin that does not exist reads 0, whereas a real input at rest reads 1.
        EXPECT_EQ(BoardReadPin(pin), 0);
        EXPECT_EQ(BoardPinDirection(pin), kGpioInput);
        EXPECT_EQ(BoardPinAlternateFunction(pin), 0);
        EXPECT_EQ(BoardPadSetting(pin), 0);
        EXPECT_EQ(BoardPinWriteCount(pin), 0u);
    }
    // Nothing spilled over onto the last or first real pin.
    EXPECT_EQ(BoardPinDirection(200), kGpioInput);
    EXPECT_EQ(BoardPinDirection(1), kGpioInput);
}

TEST_F(BoardGpioTest, AnInputReadsTheLevelSetFromOutside) {
    BoardWritePin(kPinModelInput, 0);  // the program cannot drive an input
    EXPECT_EQ(BoardReadPin(kPinModelInput), 1);
    EXPECT_TRUE(BoardSetInputLevel(kPinModelInput, 0));
    EXPECT_EQ(BoardReadPin(kPinModelInput), 0);
    EXPECT_TRUE(BoardSetInputLevel(kPinModelInput, 1));
    EXPECT_EQ(BoardReadPin(kPinModelInput), 1);
    // Writes to an input are not counted, so the count tells how often an output really changed.
    EXPECT_EQ(BoardPinWriteCount(kPinModelInput), 0u);
}

TEST_F(BoardGpioTest, TheOutsideCannotDriveAnOutput) {
    BoardSetPinDirection(kPinPowerHold, kGpioOutput);
    BoardWritePin(kPinPowerHold, 1);
    EXPECT_FALSE(BoardSetInputLevel(kPinPowerHold, 0));
    EXPECT_EQ(BoardReadPin(kPinPowerHold), 1);
    // The 0 refused above must not have been stored for later either: if it had been, the pin
    // would read 0 as soon as it is an input again.
    BoardSetPinDirection(kPinPowerHold, kGpioInput);
    EXPECT_EQ(BoardReadPin(kPinPowerHold), 1);  // the pull-up, not the latch
    EXPECT_TRUE(BoardSetInputLevel(kPinPowerHold, 0));
    EXPECT_EQ(BoardReadPin(kPinPowerHold), 0);
}

TEST_F(BoardGpioTest, AlternateFunctionSetsTheDirectionToo) {
    BoardSetPinAlternateFunction(12, 2, kGpioOutput);
    EXPECT_EQ(BoardPinAlternateFunction(12), 2);
    EXPECT_EQ(BoardPinDirection(12), kGpioOutput);
    BoardSetPadSetting(12, 0x1F);
    EXPECT_EQ(BoardPadSetting(12), 0x1F);
}

// The writes are replayed in order on an output whose latch starts low. For {5, 1, 0} the 5 raises
// it (one change), the 1 leaves it high, and the 0 lowers it (two changes).
struct WriteCase {
    std::vector<int> levels;
    uint32_t changes;
    int finalLevel;
};

TEST_F(BoardGpioTest, WriteCountCountsLevelChangesOnly) {
    const WriteCase cases[] = {
        {{}, 0, 0},                // the latch comes out of reset low
        {{0}, 0, 0},
        {{1, 0}, 2, 0},            // the power-hold pulse
        {{1, 1, 1}, 1, 1},
        {{1, 0, 1, 0}, 4, 0},
        {{5, 1, 0}, 2, 0},         // any non-zero level is high
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        // Brings both the latch and the count back to zero, so that a case does not start from the
        // final level of the one before.
        BoardReset();
        BoardSetPinDirection(kPinPowerHold, kGpioOutput);
        for (int level : c.levels) BoardWritePin(kPinPowerHold, level);
        EXPECT_EQ(BoardPinWriteCount(kPinPowerHold), c.changes);
        EXPECT_EQ(BoardReadPin(kPinPowerHold), c.finalLevel);
    }
}

struct EdgeCase {
    PinEdge edge;
    int from;
    int to;
    bool fires;
};

TEST_F(BoardGpioTest, InterruptFiresOnTheMatchingEdgeOnly) {
    const EdgeCase cases[] = {
        {kEdgeFalling, 1, 0, true},  {kEdgeFalling, 0, 1, false}, {kEdgeFalling, 1, 1, false},
        {kEdgeRising, 0, 1, true},   {kEdgeRising, 1, 0, false},  {kEdgeRising, 0, 0, false},
        {kEdgeBoth, 1, 0, true},     {kEdgeBoth, 0, 1, true},     {kEdgeBoth, 1, 1, false},
    };
    // Created unset, and a successful wait uses the signal up, so one event can serve all cases.
    OsEvent* event = OsCreateEvent(false, false);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edge " << c.edge << " " << c.from << "->" << c.to);
        BoardReset();
        // The starting level is set before the interrupt is attached, so that this step cannot
        // signal the event itself. The reset above has already dropped the attachment of the
        // previous case.
        BoardSetInputLevel(kPinPowerKey, c.from);
        OsResetEvent(event);
        ASSERT_TRUE(BoardAttachPinInterrupt(kPinPowerKey, c.edge, event));
        BoardSetInputLevel(kPinPowerKey, c.to);
        OsWaitResult expected = c.fires ? kOsWaitSignaled : kOsWaitTimeout;
        // A signal that is due ends the wait early, so its limit can be generous. A quiet case
        // always waits its full time, hence the short 20 ms.
        EXPECT_EQ(OsWaitForEvent(event, c.fires ? 1000 : 20), expected);
    }
    // The last case is still attached, and the board must let go of the event before it is
    // destroyed.
    BoardReset();
    OsDestroyEvent(event);
}

TEST_F(BoardGpioTest, NoInterruptAfterDetachOrReset) {
    OsEvent* event = OsCreateEvent(false, false);
    ASSERT_TRUE(BoardAttachPinInterrupt(kPinPowerKey, kEdgeBoth, event));
    BoardDetachPinInterrupt(kPinPowerKey);
    // The pin goes from 1 to 0, an edge that kEdgeBoth would report if the interrupt were still
    // attached.
    BoardSetInputLevel(kPinPowerKey, 0);
    EXPECT_EQ(OsWaitForEvent(event, 20), kOsWaitTimeout);

    ASSERT_TRUE(BoardAttachPinInterrupt(kPinPowerKey, kEdgeBoth, event));
    BoardReset();  // back at level 1 with no interrupt attached
    BoardSetInputLevel(kPinPowerKey, 0);
    EXPECT_EQ(OsWaitForEvent(event, 20), kOsWaitTimeout);
    OsDestroyEvent(event);
}

TEST_F(BoardGpioTest, AttachRefusesBadPinOrNoEvent) {
    OsEvent* event = OsCreateEvent(false, false);
    EXPECT_FALSE(BoardAttachPinInterrupt(256, kEdgeFalling, event));
    EXPECT_FALSE(BoardAttachPinInterrupt(-1, kEdgeFalling, event));
    EXPECT_FALSE(BoardAttachPinInterrupt(kPinPowerKey, kEdgeFalling, nullptr));
    OsDestroyEvent(event);
}

TEST_F(BoardGpioTest, InterruptWakesAWaiterFromAnotherThread) {
    OsEvent* event = OsCreateEvent(false, false);
    ASSERT_TRUE(BoardAttachPinInterrupt(kPinPowerKey, kEdgeFalling, event));
    // It does not matter whether the edge comes before or after the wait begins, because the event
    // stays signaled until a wait takes it.
    std::thread outside([] { BoardSetInputLevel(kPinPowerKey, 0); });
    EXPECT_EQ(OsWaitForEvent(event, 2000), kOsWaitSignaled);
    // The join comes before the board is reset and the event destroyed, so the other thread is no
    // longer using either.
    outside.join();
    EXPECT_EQ(BoardReadPin(kPinPowerKey), 0);
    BoardReset();
    OsDestroyEvent(event);
}

}  // namespace
