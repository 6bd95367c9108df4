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
