// The acquisition's calls up into the tick reach only what start-up
// registered: nothing before, the registered functions after.
#include <gtest/gtest.h>

#include "acquisition/tick_hook.h"
#include "runtime/hardware_tick.h"

namespace {

int gFrames = 0;
int gPasses = 0;

void CountFrame() { ++gFrames; }
void CountPass() { ++gPasses; }

class TickHookTest : public ::testing::Test {
protected:
    void SetUp() override { gFrames = gPasses = 0; }
    // The program's other tests run with the tick's own handlers.
    void TearDown() override { RegisterTickHandlers(); }
};

TEST_F(TickHookTest, CallsBeforeRegistrationDoNothing) {
    RegisterTickHooks(nullptr, nullptr);
    OnAcquisitionFrame();
    RequestMainLoopPass();
    EXPECT_EQ(gFrames, 0);
    EXPECT_EQ(gPasses, 0);
}

TEST_F(TickHookTest, EachCallReachesItsRegisteredFunctionOnly) {
    RegisterTickHooks(CountFrame, CountPass);
    OnAcquisitionFrame();
    OnAcquisitionFrame();
    RequestMainLoopPass();
    EXPECT_EQ(gFrames, 2);
    EXPECT_EQ(gPasses, 1);
}

TEST_F(TickHookTest, ARegistrationOfNothingStopsTheCalls) {
    RegisterTickHooks(CountFrame, CountPass);
    RegisterTickHooks(nullptr, nullptr);
    OnAcquisitionFrame();
    RequestMainLoopPass();
    EXPECT_EQ(gFrames, 0);
    EXPECT_EQ(gPasses, 0);
}

}  // namespace
