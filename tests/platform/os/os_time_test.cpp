/*
 * Checks that sleeping moves the tick counter on by at least the time slept.
 */
#include <gtest/gtest.h>

#include "platform/os/os_time.h"

namespace {

TEST(OsTime, TickCountFollowsSleeps) {
    const uint32_t before = OsGetTickCount();
    OsSleep(30);
    // Unsigned subtraction stays right even if the counter wraps between the readings.
    const uint32_t elapsed = OsGetTickCount() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 1000u);
}

}  // namespace
