/*
 * Derives the tick count, uptime and high-resolution counter from one monotonic clock, which
 * setting the wall clock does not move, and sleeps through signal interruptions.
 */
#include "platform/os/os_time.h"

#include <ctime>

#include <atomic>

namespace {

uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

const uint64_t kProcessStartNs = MonotonicNs();

}  // namespace

// The cast keeps the low 32 bits, so the unsigned difference of two counts stays right across one
// wrap.
uint32_t OsGetTickCount() { return static_cast<uint32_t>(MonotonicNs() / 1000000ull); }

uint64_t OsUptimeMs() { return (MonotonicNs() - kProcessStartNs) / 1000000ull; }

namespace {
constexpr uint64_t kPerformanceFrequency = 1000000000ull;
std::atomic<uint64_t> gPerformanceAdvanceNs{0};
}  // namespace

uint64_t OsQueryPerformanceCounter() { return MonotonicNs() + gPerformanceAdvanceNs.load(); }

uint64_t OsQueryPerformanceFrequency() { return kPerformanceFrequency; }

void OsAdvancePerformanceCounter(uint64_t seconds) { gPerformanceAdvanceNs += seconds * kPerformanceFrequency; }

void OsSleep(uint32_t ms) {
    timespec span{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the remaining time in `span`, so the loop sleeps just the
    // rest.
    while (nanosleep(&span, &span) != 0) {
    }
}
