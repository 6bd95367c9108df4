// A setup change's recolouring reaches only what start-up registered:
// nothing before, the registered recolouring after.
#include <gtest/gtest.h>

#include "core/recolour_hook.h"
#include "ui/shell/shared_brushes.h"

namespace {

int gRecolours = 0;

void CountRecolour() { ++gRecolours; }

class RecolourHookTest : public ::testing::Test {
protected:
    void SetUp() override { gRecolours = 0; }
    // The program's other tests recolour the user interface's brushes.
    void TearDown() override { RegisterBrushRecolour(UpdateSharedBrushColours); }
};

TEST_F(RecolourHookTest, ARecolourBeforeRegistrationDoesNothing) {
    RegisterBrushRecolour(nullptr);
    RecolourSharedBrushes();
    EXPECT_EQ(gRecolours, 0);
}

TEST_F(RecolourHookTest, EachRecolourReachesTheRegisteredFunctionUntilItIsTakenAway) {
    RegisterBrushRecolour(CountRecolour);
    RecolourSharedBrushes();
    RecolourSharedBrushes();
    EXPECT_EQ(gRecolours, 2);
    RegisterBrushRecolour(nullptr);
    RecolourSharedBrushes();
    EXPECT_EQ(gRecolours, 2);
}

}  // namespace
