// The runs' and the printouts' call up into the menus reaches only what
// start-up registered: nothing before, the registered refresh after.
#include <gtest/gtest.h>

#include "acquisition/menu_refresh_hook.h"
#include "menus/menu_model.h"

namespace {

int gRefreshes = 0;

void CountRefresh() { ++gRefreshes; }

class MenuRefreshHookTest : public ::testing::Test {
protected:
    void SetUp() override { gRefreshes = 0; }
    // The program's other tests refresh the menus' own screen.
    void TearDown() override { RegisterMenuRefresh(RefreshMenuScreen); }
};

TEST_F(MenuRefreshHookTest, ARequestBeforeRegistrationDoesNothing) {
    RegisterMenuRefresh(nullptr);
    RequestMenuRefresh();
    EXPECT_EQ(gRefreshes, 0);
}

TEST_F(MenuRefreshHookTest, EachRequestReachesTheRegisteredRefresh) {
    RegisterMenuRefresh(CountRefresh);
    RequestMenuRefresh();
    RequestMenuRefresh();
    EXPECT_EQ(gRefreshes, 2);
    RegisterMenuRefresh(nullptr);
    RequestMenuRefresh();
    EXPECT_EQ(gRefreshes, 2);
}

}  // namespace
