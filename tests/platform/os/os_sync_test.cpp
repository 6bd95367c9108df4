#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/os/os_sync.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t ElapsedMs(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(OsEvent, TimedWaitTimesOutAfterAboutItsTime) {
    OsEvent* event = OsCreateEvent(false, false);
    const auto start = Clock::now();
    EXPECT_EQ(OsWaitForEvent(event, 50), kOsWaitTimeout);
    const int64_t elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 500);
    OsDestroyEvent(event);
}

TEST(OsEvent, SignalledWaitReturnsAtOnce) {
    OsEvent* event = OsCreateEvent(false, true);
    const auto start = Clock::now();
    EXPECT_EQ(OsWaitForEvent(event, 5000), kOsWaitSignaled);
    EXPECT_LT(ElapsedMs(start), 1000);
    OsDestroyEvent(event);
}

TEST(OsEvent, AutoResetLetsOneWaitThroughPerSignal) {
    OsEvent* event = OsCreateEvent(false, false);
    OsSetEvent(event);
    OsSetEvent(event);  // signals before a wait merge into one
    EXPECT_EQ(OsWaitForEvent(event, 0), kOsWaitSignaled);
    EXPECT_EQ(OsWaitForEvent(event, 0), kOsWaitTimeout);
    OsDestroyEvent(event);
}

TEST(OsEvent, ManualResetStaysSignalledUntilReset) {
    OsEvent* event = OsCreateEvent(true, false);
    OsSetEvent(event);
    EXPECT_EQ(OsWaitForEvent(event, 0), kOsWaitSignaled);
    EXPECT_EQ(OsWaitForEvent(event, 0), kOsWaitSignaled);
    OsResetEvent(event);
    EXPECT_EQ(OsWaitForEvent(event, 0), kOsWaitTimeout);
    OsDestroyEvent(event);
}

TEST(OsEvent, SignalFromAnotherThreadWakesTheWaiter) {
    OsEvent* event = OsCreateEvent(false, false);
    const auto start = Clock::now();
    std::thread signaller([event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        OsSetEvent(event);
    });
    EXPECT_EQ(OsWaitForEvent(event, 5000), kOsWaitSignaled);
    EXPECT_LT(ElapsedMs(start), 2000);
    signaller.join();
    OsDestroyEvent(event);
}

constexpr int64_t kPeriodMs = 5;

int64_t MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// An auto-reset event with a periodic timer bound to it, both ended with the test.
class BoundEvent {
public:
    explicit BoundEvent(uint32_t periodMs)
        : event_(OsCreateEvent(false, false)), timer_(OsStartPeriodicTimer(event_, periodMs)) {}
    ~BoundEvent() {
        OsStopPeriodicTimer(timer_);
        OsDestroyEvent(event_);
    }
    BoundEvent(const BoundEvent&) = delete;
    BoundEvent& operator=(const BoundEvent&) = delete;
    OsEvent* event() const { return event_; }
    bool bound() const { return timer_ != nullptr; }

private:
    OsEvent* event_;
    OsPeriodicTimer* timer_;
};

// Fixed instants: the n-th signal cannot come before n periods after the
// start, and a waiter that is on time is served within a generous deadline.
TEST(OsPeriodicTimer, SetsItsEventAtEveryInstantAndNeverEarlier) {
    const auto start = Clock::now();
    BoundEvent bound(kPeriodMs);
    ASSERT_TRUE(bound.bound());
    OsEvent* tick = bound.event();
    constexpr int kSignals = 40;
    for (int n = 1; n <= kSignals; ++n) {
        ASSERT_EQ(OsWaitForEvent(tick, 1000), kOsWaitSignaled) << "signal " << n;
        OsResetEvent(tick);
        const auto at = Clock::now();
        ASSERT_GE(at - start, std::chrono::milliseconds(n * kPeriodMs)) << "signal " << n << " came early";
        // 200 ms of instants: a wait that ends only by its time-out is far behind.
        ASSERT_LT(at - start, std::chrono::seconds(5)) << "signal " << n << " came late";
    }
}

// The time-out and a periodic instant end a wait, whichever comes first.
TEST(OsPeriodicTimer, OwnTimeOutEndsAWaitBeforeALaterInstant) {
    BoundEvent bound(60000);
    const auto start = Clock::now();
    EXPECT_EQ(OsWaitForEvent(bound.event(), 30), kOsWaitTimeout);
    const int64_t elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 30);
    EXPECT_LT(elapsed, 5000);
}

// A thread asleep until the next instant still wakes when another sets the event.
TEST(OsPeriodicTimer, SetFromAnotherThreadWakesAWaiterBeforeTheInstant) {
    BoundEvent bound(60000);
    OsEvent* tick = bound.event();
    const auto start = Clock::now();
    std::thread signaller([tick] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        OsSetEvent(tick);
    });
    EXPECT_EQ(OsWaitForEvent(tick, kOsInfinite), kOsWaitSignaled);
    EXPECT_LT(ElapsedMs(start), 5000);
    signaller.join();
}

// A thread already waiting when the timer starts gets its first instant.
TEST(OsPeriodicTimer, StartWakesAWaiterThatWaitsForEver) {
    OsEvent* tick = OsCreateEvent(false, false);
    std::atomic<bool> signalled{false};
    const auto start = Clock::now();
    // Long enough to be seen as for ever; its end would count the instant.
    std::thread waiter([&] { signalled = OsWaitForEvent(tick, 10000) == kOsWaitSignaled; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    OsPeriodicTimer* timer = OsStartPeriodicTimer(tick, kPeriodMs);
    waiter.join();
    EXPECT_TRUE(signalled.load());
    EXPECT_LT(ElapsedMs(start), 5000);
    OsStopPeriodicTimer(timer);
    OsDestroyEvent(tick);
}

TEST(OsPeriodicTimer, StopEndsTheSignals) {
    OsEvent* tick = OsCreateEvent(false, false);
    OsPeriodicTimer* timer = OsStartPeriodicTimer(tick, kPeriodMs);
    ASSERT_EQ(OsWaitForEvent(tick, 1000), kOsWaitSignaled);
    OsStopPeriodicTimer(timer);
    OsResetEvent(tick);
    const auto start = Clock::now();
    EXPECT_EQ(OsWaitForEvent(tick, 50), kOsWaitTimeout);
    EXPECT_GE(ElapsedMs(start), 50);
    // The event may be bound again once its timer stopped.
    timer = OsStartPeriodicTimer(tick, kPeriodMs);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(OsStartPeriodicTimer(tick, kPeriodMs), nullptr) << "one timer per event";
    EXPECT_EQ(OsWaitForEvent(tick, 1000), kOsWaitSignaled);
    OsStopPeriodicTimer(timer);
    OsDestroyEvent(tick);
}

// A waiter that comes back late gets the instants it missed one wait after
// another, never more than have come; after more than ten periods late it
// gets a single signal and the instants restart a period from then.
struct LateWaiter {
    const char* name;
    int64_t lateMs;
};

class OsPeriodicTimerLate : public ::testing::TestWithParam<LateWaiter> {};

TEST_P(OsPeriodicTimerLate, CatchesUpWithoutABurstBeyondTenPeriods) {
    const auto start = Clock::now();
    BoundEvent bound(kPeriodMs);
    OsEvent* tick = bound.event();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().lateMs));
    const auto back = Clock::now();
    int atOnce = 0;
    while (atOnce < 100 && OsWaitForEvent(tick, 0) == kOsWaitSignaled) ++atOnce;
    const auto drained = Clock::now();
    // The first instant is a period after the start, the lateness of the
    // first signal is below what the clock shows here.
    const int64_t lateAtMost = MsBetween(start, drained) - kPeriodMs;
    const int64_t lateAtLeast = MsBetween(start, back) - kPeriodMs;
    EXPECT_GE(atOnce, 1);
    EXPECT_LE(atOnce, MsBetween(start, drained) / kPeriodMs + 1) << "more signals than instants";
    EXPECT_LE(atOnce, 11) << "a burst beyond ten periods";
    if (lateAtMost <= 10 * kPeriodMs) {
        EXPECT_GE(atOnce, lateAtLeast / kPeriodMs) << "missed instants not given";
    }
    if (lateAtLeast > 10 * kPeriodMs) {
        // One signal, then one a period at most while the drain ran.
        EXPECT_LE(atOnce, 1 + MsBetween(back, drained) / kPeriodMs) << "a burst after a long stall";
        // The instants restart from the late wait, not from the old grid.
        EXPECT_EQ(OsWaitForEvent(tick, 1000), kOsWaitSignaled);
        EXPECT_GE(Clock::now() - back, std::chrono::milliseconds(kPeriodMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Lateness, OsPeriodicTimerLate,
                         ::testing::Values(LateWaiter{"FourPeriods", 22}, LateWaiter{"TwentyPeriods", 100}),
                         [](const ::testing::TestParamInfo<LateWaiter>& info) { return info.param.name; });

TEST(OsMutex, OwnerMayTakeItAgainAndMustReleaseAsOften) {
    OsMutex* mutex = OsCreateMutex();
    ASSERT_EQ(OsWaitForMutex(mutex, 0), kOsWaitSignaled);
    ASSERT_EQ(OsWaitForMutex(mutex, 0), kOsWaitSignaled);
    EXPECT_TRUE(OsReleaseMutex(mutex));

    std::atomic<uint32_t> otherResult{kOsWaitFailed};
    std::thread([&] { otherResult = OsWaitForMutex(mutex, 20); }).join();
    EXPECT_EQ(otherResult.load(), kOsWaitTimeout) << "still held once";

    EXPECT_TRUE(OsReleaseMutex(mutex));
    EXPECT_FALSE(OsReleaseMutex(mutex)) << "not owned any more";
    std::thread([&] {
        otherResult = OsWaitForMutex(mutex, 20);
        if (otherResult == kOsWaitSignaled) OsReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(otherResult.load(), kOsWaitSignaled);
    OsDestroyMutex(mutex);
}

TEST(OsMutex, TimedWaitOnAHeldMutexTimesOutAfterAboutItsTime) {
    OsMutex* mutex = OsCreateMutex();
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        OsWaitForMutex(mutex, kOsInfinite);
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OsReleaseMutex(mutex);
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    EXPECT_EQ(OsWaitForMutex(mutex, 60), kOsWaitTimeout);
    const int64_t elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 60);
    EXPECT_LT(elapsed, 600);
    EXPECT_FALSE(OsReleaseMutex(mutex)) << "a thread that timed out does not own it";
    done = true;
    holder.join();
    EXPECT_EQ(OsWaitForMutex(mutex, 1000), kOsWaitSignaled);
    OsReleaseMutex(mutex);
    OsDestroyMutex(mutex);
}

TEST(OsMutex, WaiterGetsItAsSoonAsReleased) {
    OsMutex* mutex = OsCreateMutex();
    ASSERT_EQ(OsWaitForMutex(mutex, 0), kOsWaitSignaled);
    std::atomic<uint32_t> result{kOsWaitFailed};
    std::thread waiter([&] {
        result = OsWaitForMutex(mutex, 5000);
        if (result == kOsWaitSignaled) OsReleaseMutex(mutex);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    OsReleaseMutex(mutex);
    waiter.join();
    EXPECT_EQ(result.load(), kOsWaitSignaled);
    EXPECT_LT(ElapsedMs(start), 1000);
    OsDestroyMutex(mutex);
}

TEST(OsCriticalSection, TryEnterFailsWhileAnotherThreadHoldsIt) {
    OsCriticalSection* section = OsCreateCriticalSection();
    OsEnterCriticalSection(section);
    EXPECT_TRUE(OsTryEnterCriticalSection(section)) << "the holder may enter again";
    OsLeaveCriticalSection(section);
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = OsTryEnterCriticalSection(section); }).join();
    EXPECT_FALSE(otherGotIt);
    OsLeaveCriticalSection(section);
    std::thread([&] {
        otherGotIt = OsTryEnterCriticalSection(section);
        if (otherGotIt) OsLeaveCriticalSection(section);
    }).join();
    EXPECT_TRUE(otherGotIt);
    OsDestroyCriticalSection(section);
}

}  // namespace
