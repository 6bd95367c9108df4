#include <gtest/gtest.h>

#include <atomic>

#include "platform/os/os_sync.h"
#include "platform/os/os_time.h"

namespace {

TEST(OsTime, TickCountFollowsSleeps) {
    const uint32_t before = OsGetTickCount();
    OsSleep(30);
    const uint32_t elapsed = OsGetTickCount() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 1000u);
}

void SignalEvent(void* context) { OsSetEvent(static_cast<OsEvent*>(context)); }

void Count(void* context) { ++*static_cast<std::atomic<int>*>(context); }

// The hardware tick waits for its event at most 12 ms; with the periodic
// timer running every wait must be served by the timer, well inside that.
TEST(OsPeriodicTimer, SignalsItsEventEveryPeriod) {
    OsEvent* tick = OsCreateEvent(false, false);
    OsPeriodicTimer* timer = OsStartPeriodicTimer("TestTimer", 5, SignalEvent, tick);
    ASSERT_NE(timer, nullptr);
    int signalled = 0;
    for (int i = 0; i < 20; ++i) {
        if (OsWaitForEvent(tick, 200) == kOsWaitSignaled) ++signalled;
    }
    EXPECT_EQ(signalled, 20);
    OsStopPeriodicTimer(timer);
    OsDestroyEvent(tick);
}

TEST(OsPeriodicTimer, KeepsItsRateAndStops) {
    std::atomic<int> calls{0};
    OsPeriodicTimer* timer = OsStartPeriodicTimer("TestTimer", 5, Count, &calls);
    ASSERT_NE(timer, nullptr);
    const uint64_t start = OsUptimeMs();
    OsSleep(200);
    OsStopPeriodicTimer(timer);
    const uint64_t elapsed = OsUptimeMs() - start;
    const int counted = calls.load();
    // Fixed instants: about one call per 5 ms, with a wide band for a loaded machine.
    EXPECT_GE(counted, static_cast<int>(elapsed / 5) / 2);
    EXPECT_LE(counted, static_cast<int>(elapsed / 5) + 2);
    OsSleep(20);
    EXPECT_EQ(calls.load(), counted) << "no call after the timer stopped";
}

}  // namespace
