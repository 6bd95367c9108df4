// The host window's close reaches only what start-up registered: nothing
// before (the window goes on), the registered shutdown after.
#include <gtest/gtest.h>

#include "runtime/power.h"
#include "ui/shell/close_hook.h"

namespace {

int gCloses = 0;

void CountClose() { ++gCloses; }

class CloseHookTest : public ::testing::Test {
protected:
    void SetUp() override { gCloses = 0; }
    // The program's other tests close through the runtime's shutdown.
    void TearDown() override { RegisterInstrumentClose(ShutDownInstrument); }
};

TEST_F(CloseHookTest, ACloseBeforeRegistrationDoesNothing) {
    RegisterInstrumentClose(nullptr);
    CloseInstrument();
    EXPECT_EQ(gCloses, 0);
}

TEST_F(CloseHookTest, EachCloseReachesTheRegisteredShutdown) {
    RegisterInstrumentClose(CountClose);
    CloseInstrument();
    CloseInstrument();
    EXPECT_EQ(gCloses, 2);
    RegisterInstrumentClose(nullptr);
    CloseInstrument();
    EXPECT_EQ(gCloses, 2);
}

}  // namespace
