// The menus' call up into the command link reaches only what start-up
// registered: nothing before, the link's return to local after.
#include <gtest/gtest.h>

#include "menus/local_mode_hook.h"
#include "remote/remote_interpreter.h"

namespace {

int gGiveBacks = 0;

void CountGiveBack() { ++gGiveBacks; }

class LocalModeHookTest : public ::testing::Test {
protected:
    void SetUp() override { gGiveBacks = 0; }
    // The program's other tests give the link back through the link itself.
    void TearDown() override { RegisterLocalModeReturn(ReturnToLocal); }
};

TEST_F(LocalModeHookTest, AReturnBeforeRegistrationDoesNothing) {
    RegisterLocalModeReturn(nullptr);
    ReturnLinkToLocal();
    EXPECT_EQ(gGiveBacks, 0);
}

TEST_F(LocalModeHookTest, EachReturnReachesTheRegisteredLink) {
    RegisterLocalModeReturn(CountGiveBack);
    ReturnLinkToLocal();
    ReturnLinkToLocal();
    EXPECT_EQ(gGiveBacks, 2);
    RegisterLocalModeReturn(nullptr);
    ReturnLinkToLocal();
    EXPECT_EQ(gGiveBacks, 2);
}

}  // namespace
